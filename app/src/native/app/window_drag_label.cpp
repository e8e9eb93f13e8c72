// The window's drag as the user sees it while it runs: the label that
// follows the pointer inside the content area, in place of the toolkit's
// tooltip, and the drag as the status bar tells it.

#include <imgui.h>

#include <cfloat>

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/item_counts.h"
#include "native/shortcuts_drag/drag_label.h"
#include "native/shortcuts_drag/drop_target_marks.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

std::optional<NativeActiveDrag> NativeQuillmereApp::active_drag() const {
  const NativeDragDropState& drags = clipboard_drag.drags;
  if (drags.drag_payload && native_window_drag_is_carried()) {
    return NativeActiveDrag{drags.drag_payload->effect, drags.drag_payload->paths.size()};
  }
  // A drag carried to other programs offers them a copy only.
  if (drags.dragged_out_payload) return NativeActiveDrag{DropEffect::Copy, drags.dragged_out_payload->paths.size()};
  return std::nullopt;
}

void NativeQuillmereApp::paint_window_drag_label(const ImVec2& content_min, const ImVec2& content_max) {
  const NativeDragDropState& drags = clipboard_drag.drags;
  if (!drags.drag_payload || !native_window_drag_is_carried()) return;
  const ImGuiIO& io = ImGui::GetIO();
  if (!ImGui::IsMousePosValid(&io.MousePos)) return;
  const std::string text = native_active_drag_status_text(drags.drag_payload->effect, drags.drag_payload->paths.size());
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  const ImVec2 text_size = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
  const NativeRect clip{content_min.x, content_min.y, content_max.x, content_max.y};
  const NativeRect box = native_drag_label_rect(io.MousePos, text_size, clip);
  // Over the panes, which are windows of their own drawn after this one.
  ImDrawList& draw = *ImGui::GetForegroundDrawList();
  draw.PushClipRect(content_min, content_max, true);
  const ImVec2 min(box.min_x, box.min_y);
  const ImVec2 max(box.max_x, box.max_y);
  draw.AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_PopupBg), 4);
  draw.AddRect(min, max, native_imgui_color_u32(native_drag_label_outline), 4, ImDrawFlags_None, 1);
  shell::draw_text(draw, font, size, native_drag_label_text_origin(box), ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                   text.data() + text.size());
  draw.PopClipRect();
}

}  // namespace quillmere::native
