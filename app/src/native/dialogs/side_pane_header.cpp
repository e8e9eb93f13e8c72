#include "native/dialogs/side_pane_header.h"

#include <cmath>

#include "native/accessibility/accessibility_tree.h"
#include "native/theme/visuals.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

NativeSidePaneHeaderResponse show_native_side_pane_header(const std::string& title) {
  NativeSidePaneHeaderResponse response;
  float width = ImGui::GetContentRegionAvail().x;
  // Written as a negated comparison so that a NaN width is caught too, since every comparison with
  // NaN is false.
  if (!(width > 0) || !std::isfinite(width)) width = 0;
  const ImVec2 size(width, native_side_pane_header_height);
  // The same string in the same id scope as the button below, so both have one id.
  const ImGuiID id = ImGui::GetID("native_side_pane_header");
  response.id = id;
  if (width > 0) {
    response.clicked = ImGui::InvisibleButton("native_side_pane_header", size);
  } else {
    // The toolkit refuses an empty button: the row still takes its height.
    ImGui::Dummy(size);
  }
  response.hovered = ImGui::IsItemHovered();
  response.min = ImGui::GetItemRectMin();
  response.max = ImGui::GetItemRectMax();

  if (ImGui::IsItemVisible() && width > 0) {
    ImFont* font = ImGui::GetFont();
    const float font_size = native_side_pane_header_text_points * native_current_effective_text_scale();
    const ImVec2 text_size = font->CalcTextSizeA(font_size, FLT_MAX, 0, title.c_str());
    // Half of the leftover height goes above the text: a text 14 high starts (24 - 14) / 2 = 5
    // below the top.
    const ImVec2 position(response.min.x + native_side_pane_header_text_indent,
                          response.min.y + (native_side_pane_header_height - text_size.y) / 2);
    const ImVec4 clip(response.min.x, response.min.y, response.max.x, response.max.y);
    shell::draw_text(*ImGui::GetWindowDrawList(), font, font_size, position, ImGui::GetColorU32(ImGuiCol_Text),
                     title.c_str(), nullptr, 0, &clip);
  }

  // Filled even when the row is scrolled out of view or has no width.
  auto& node = native_accessibility_tree().node(id);
  node.role = NativeAccessibilityRole::Button;
  node.label = title;
  node.enabled = true;
  node.actions = {NativeAccessibilityAction::Click};
  return response;
}

}  // namespace quillmere::native
