// The right-hand pane's body inside the frame the main layout gives it: the
// header ("Details" or "Preview") and what is selected: the details pane's
// contents, or the preview pane's: the selected item's preview above its
// information, or the message of several, of a Git item that is not checked
// out or of an item that has gone.

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "native/app/native_quillmere_app.h"
#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/side_pane_header.h"
#include "native/formatting_files/item_counts.h"
#include "native/layout/resizable_pane.h"
#include "native/layout/side_pane_layout.h"
#include "native/localization/localization.h"
#include "native/status_bar/status_bar_texts.h"
#include "native/theme/focus_indicator.h"

namespace quillmere::native {

// Draws the right-hand pane for one frame: a shared header first, then either the details contents
// or the preview side. Details mode returns early, so the preview reads are taken in preview mode
// only. A single resolved entry goes on to the split method, which stacks thumbnail and
// information around a draggable splitter; the cases left over end in a short wrapped message. The
// two methods share the right pane's state, where the dragged split height is kept from frame to
// frame, and the keyboard focus state, which a header click or a pending request affects.
void NativeQuillmereApp::show_side_pane_body(float min_width, float width) {
  (void)min_width;
  (void)width;
  const bool details = right_pane.right_pane_shows_details;
  const bool focus_requested = keyboard_focus.focus_request == NativeFocusRegion::PreviewOrDetailsPane;
  // Cleared as soon as it is seen, so one request moves the focus once instead of pulling it back
  // every frame.
  if (focus_requested) keyboard_focus.focus_request.reset();
  // ImGui applies this to the next widget submitted, so it has to come before the header is drawn.
  if (focus_requested) ImGui::SetKeyboardFocusHere();
  const NativeSidePaneHeaderResponse header =
      show_native_side_pane_header(native_text(details ? "view.details" : "view.preview"));
  // The header's own buttons lie over its right end.
  ImGui::SetItemAllowOverlap();
  // A Git placeholder is not on the disk: nothing of it is previewed.
  const bool placeholder =
      state.selected_paths.size() == 1 && entry_is_git_checkout_excluded(state.selected_paths.front());
  const std::optional<FileEntry> preview_entry = details || placeholder ? std::nullopt : selected_entry();
  if (preview_entry) show_preview_header_controls(*preview_entry, header.min, header.max);
  if (header.clicked) keyboard_focus.focus_region = NativeFocusRegion::PreviewOrDetailsPane;
  // A fresh request counts as focused at once, without waiting for ImGui to report the header as
  // the focused item.
  if (focus_requested ||
      (keyboard_focus.focus_region == NativeFocusRegion::PreviewOrDetailsPane && ImGui::IsItemFocused())) {
    paint_native_focus_indicator(*ImGui::GetWindowDrawList(),
                                 NativeRect{header.min.x, header.min.y, header.max.x, header.max.y}, true);
    if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
      tree.node(header.id).focused = true;
    }
  }
  if (details) {
    show_details_pane_contents();
    return;
  }
  // Runs before the empty-selection return, so reads are taken even when nothing is selected.
  take_preview_reads();
  const std::size_t selected = state.selected_paths.size();
  if (selected == 0) {
    show_preview_empty_selection_message();
    return;
  }
  if (preview_entry) {
    ImGui::Dummy(ImVec2(0, 4));
    show_preview_details_split_for_entry(*preview_entry);
    return;
  }
  ImGui::Dummy(ImVec2(0, 7));
  // Zero wraps at the right edge of the content region; the pop below must stay paired with it on
  // every branch.
  ImGui::PushTextWrapPos(0);
  if (selected > 1) {
    native_dialog_strong_text(format_item_count(selected, "status.action.selected"));
    native_dialog_text(native_text("preview.one_item_only"));
  } else if (placeholder) {
    native_dialog_text(native_text("preview.git_checkout_excluded_unavailable"));
  } else {
    native_dialog_text(native_text("preview.selected_item_missing"));
  }
  ImGui::PopTextWrapPos();
}

void NativeQuillmereApp::show_preview_details_split_for_entry(const FileEntry& entry) {
  const ImVec2 available = ImGui::GetContentRegionAvail();
  // Without a finite, positive area there is nothing to divide, so both parts are stacked in the
  // pane with no splitter.
  if (!(std::isfinite(available.x) && available.x > 0 && std::isfinite(available.y) && available.y > 0)) {
    show_entry_preview_thumbnail(entry);
    ImGui::Separator();
    show_preview_file_information(entry);
    return;
  }
  // The preview above, the item's information below, a splitter between.
  constexpr float kResizeGrabRadius = 4;
  const float thickness = native_splitter_thickness(kResizeGrabRadius);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  NativePreviewDetailsSplit split =
      native_preview_details_split(available.y, thickness, right_pane.preview_details_split_height);
  // The grab band starts where the preview ends: with the top at 100, a preview of 300 and a
  // thickness of 8, it spans 400 to 408.
  const ImVec2 band_min(top.x, top.y + split.preview_height);
  const ImVec2 band_max(top.x + available.x, band_min.y + thickness);
  const NativeResizablePaneDrag drag =
      apply_native_resizable_pane_drag("preview_details_split", band_min, band_max, true, split.preview_height,
                                       split.min_height, split.max_height, +1);
  // The split is worked out again from the new height, so both areas follow the drag in this same
  // frame.
  if (drag.changed) {
    right_pane.preview_details_split_height = drag.size;
    split = native_preview_details_split(available.y, thickness, right_pane.preview_details_split_height);
  }
  const float preview = split.preview_height;
  // What the preview and splitter leave over: 600 - 8 - 300 gives 292, and never less than zero.
  const float information = std::max(available.y - thickness - preview, 0.0f);
  constexpr ImGuiWindowFlags kScroll = ImGuiWindowFlags_HorizontalScrollbar;

  ImGui::SetCursorScreenPos(top);
  // At least 1, because ImGui reads a child height of 0 as "fill the remaining space".
  ImGui::BeginChild("native_preview_details_split_preview_area", ImVec2(available.x, std::max(preview, 1.0f)));
  ImGui::BeginChild("native_preview_details_split_preview_scroll", ImVec2(0, 0), false, kScroll);
  show_entry_preview_thumbnail(entry);
  ImGui::EndChild();
  ImGui::EndChild();

  // Placed absolutely, so ImGui's item spacing adds no gap beyond the splitter's thickness.
  ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + preview + thickness));
  ImGui::BeginChild("native_preview_details_split_information_area", ImVec2(available.x, std::max(information, 1.0f)));
  ImGui::BeginChild("native_preview_details_split_information_scroll", ImVec2(0, 0), false, kScroll);
  show_preview_file_information(entry);
  ImGui::EndChild();
  ImGui::EndChild();

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Taken from the recomputed preview height, not from the band, which still has the position from
  // before the drag.
  const ImVec2 line_min(top.x, top.y + preview);
  const ImVec2 line_max(top.x + available.x, line_min.y + thickness);
  if (drag.fill_color.a > 0) draw.AddRectFilled(line_min, line_max, native_imgui_color_u32(drag.fill_color));
  const float middle = (line_min.y + line_max.y) / 2;
  draw.AddLine(ImVec2(line_min.x, middle), ImVec2(line_max.x, middle), native_imgui_color_u32(drag.stroke_color),
               drag.stroke_width);
}

}  // namespace quillmere::native
