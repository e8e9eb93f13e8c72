/*
 * Parses the stored visibility flag into an optional first, so refused text returns false and
 * leaves the current visibility untouched.
 */
#include "native/navigation/navigation_pane_state.h"

#include "native/folder_options/folder_options_values.h"

namespace quillmere::native {

bool NativeNavigationPaneState::apply_navigation_pane_visible_storage(std::string_view text) {
  std::optional<bool> shown = native_storage_flag_ignoring_case(text);
  if (!shown) return false;
  navigation_pane_visible = *shown;
  return true;
}

}  // namespace quillmere::native
