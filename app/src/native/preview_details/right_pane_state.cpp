/*
 * Applies the stored text flags of two panes to one shared pair of fields, since both panes take
 * turns in a single right pane. When both flags are true the one applied last wins, so the order
 * of the calls matters.
 */
#include "native/preview_details/right_pane_state.h"

#include "native/folder_options/folder_options_values.h"

namespace quillmere::native {

namespace {

bool apply_pane_flag(NativeRightPaneState& pane, std::string_view text, bool details) {
  std::optional<bool> shown = native_storage_flag_ignoring_case(text);
  if (!shown) return false;
  if (*shown) {
    pane.right_pane_visible = true;
    // With the details pane showing, "false" for the preview pane changes nothing, yet it still
    // counts as accepted.
    pane.right_pane_shows_details = details;
  } else if (pane.right_pane_visible && pane.right_pane_shows_details == details) {
    pane.right_pane_visible = false;
  }
  return true;
}

}  // namespace

bool NativeRightPaneState::apply_preview_pane_visible_storage(std::string_view text) {
  return apply_pane_flag(*this, text, false);
}

bool NativeRightPaneState::apply_details_pane_visible_storage(std::string_view text) {
  return apply_pane_flag(*this, text, true);
}

}  // namespace quillmere::native
