// The right-hand pane's body inside the frame the main layout gives it: the
// header ("Details" or "Preview") and what is selected: the details pane's
// contents, or the preview pane's (the selected item's information for now;
// the previews of each kind of file draw above it).

#include <imgui.h>

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/dialogs/side_pane_header.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "native/status_bar/status_bar_texts.h"
#include "native/theme/focus_indicator.h"

namespace quillmere::native {

void NativeQuillmereApp::show_side_pane_body(float min_width, float width) {
  (void)min_width;
  (void)width;
  const bool details = right_pane.right_pane_shows_details;
  const bool focus_requested = keyboard_focus.focus_request == NativeFocusRegion::PreviewOrDetailsPane;
  if (focus_requested) keyboard_focus.focus_request.reset();
  if (focus_requested) ImGui::SetKeyboardFocusHere();
  const NativeSidePaneHeaderResponse header =
      show_native_side_pane_header(native_text(details ? "view.details" : "view.preview"));
  // The header's own buttons lie over its right end.
  ImGui::SetItemAllowOverlap();
  const std::optional<FileEntry> preview_entry = details ? std::nullopt : preview_selected_entry();
  if (preview_entry) show_preview_header_controls(*preview_entry, header.min, header.max);
  if (header.clicked) keyboard_focus.focus_region = NativeFocusRegion::PreviewOrDetailsPane;
  if (focus_requested ||
      (keyboard_focus.focus_region == NativeFocusRegion::PreviewOrDetailsPane && ImGui::IsItemFocused())) {
    paint_native_focus_indicator(*ImGui::GetWindowDrawList(),
                                 NativeRect{header.min.x, header.min.y, header.max.x, header.max.y}, true);
  }
  if (details) {
    show_details_pane_contents();
    return;
  }
  take_preview_reads();
  if (state.selected_paths.empty()) {
    show_preview_empty_selection_message();
    return;
  }
  if (preview_entry) {
    // The preview, then the item's information under it.
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::BeginChild("native_preview_content", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    show_entry_preview_thumbnail(*preview_entry);
    show_preview_file_information(*preview_entry);
    ImGui::EndChild();
    return;
  }
  ImGui::Dummy(ImVec2(0, 7));
  ImGui::PushTextWrapPos(0);
  if (state.selected_paths.empty()) {
    ImGui::TextUnformatted(native_text("common.no_selected_item").c_str());
  } else if (state.selected_paths.size() == 1) {
    const std::filesystem::path& path = state.selected_paths.front();
    if (const std::optional<FileEntry> entry = selected_entry()) {
      ImGui::BeginChild("native_preview_information_scroll", ImVec2(0, 0), false);
      show_preview_file_information(*entry);
      ImGui::EndChild();
    } else {
      ImGui::TextUnformatted(native_path_title(path).c_str());
      ImGui::TextDisabled("%s", native_path_display_text(path).c_str());
    }
  } else {
    const std::string count = native_status_bar_count_text(state.selected_paths, state.entries, 0);
    ImGui::TextUnformatted(count.c_str());
    ImGui::TextDisabled("%s", native_path_display_text(state.current_path).c_str());
  }
  ImGui::PopTextWrapPos();
}

}  // namespace quillmere::native
