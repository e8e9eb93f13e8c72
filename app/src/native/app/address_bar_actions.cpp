// The address bar's operations on the window: its breadcrumbs, entering and
// leaving editing, the typed address (which only ever navigates: nothing
// typed is run or opened), and the drop-down list of places. The list is
// built when it opens and again on each of its keys, never every frame.

#include <cstdlib>

#include "native/address_search/address_bar.h"
#include "native/app/native_quillmere_app.h"
#include "native/app/startup.h"
#include "native/commands/input_filters.h"
#include "native/context_menu/copy_as_path.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/navigation_pane/navigation_section_entries.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

std::vector<BreadcrumbSegment> NativeQuillmereApp::current_breadcrumb_segments() const {
  return native_current_breadcrumb_segments(location_kind, state.current_path);
}

// Fills the field from the current folder, so a caller with a text of its own must put it in
// address_text after this call, as take_resting_address_field_requests does.
void NativeQuillmereApp::start_address_editing() {
  address_bar.show_path(state.current_path);
  address_bar.address_list_selection = 0;
  address_bar.address_editing = true;
  // Used up by the next drawing of the field, which takes the keyboard once and resets the flag.
  address_bar.address_focus_requested = true;
  address_bar.address_list_open = false;
  status.status_message = native_text("status.address_bar_focused");
}

void NativeQuillmereApp::cancel_address_editing() { address_bar.cancel_editing(state.current_path); }

void NativeQuillmereApp::expand_address_breadcrumb_path() {
  address_bar.address_list_selection = 0;
  address_bar.clear_flags();
  // Set after clear_flags so that the clearing cannot undo it. While it is on,
  // show_breadcrumb_address_bar lays the segments out with unlimited width.
  address_bar.address_overflow_expanded = true;
  status.show_status(native_text("status.address_path_expanded"));
}

// The editing state changes only after the navigation succeeded. On an error the field stays open
// with its text, and the caller decides what follows; finish_address_bar_edit shows the error and
// cancels.
Status NativeQuillmereApp::submit_address_path(std::string_view typed) {
  Result<fs::path> folder = native_address_submission_folder(typed);
  if (!folder) return std::unexpected(folder.error());
  // The folder the operating system read for a relative text, kept absolute
  // so that history, recent folders and breadcrumbs name it fully.
  std::error_code error;
  fs::path target = folder->is_absolute() ? *folder : fs::absolute(*folder, error);
  // When no absolute form can be made, navigation still gets the relative path. For an absolute
  // folder fs::absolute is not called and error stays clear.
  if (error) target = *folder;
  if (Status moved = navigate_to_with_history(target); !moved) return moved;
  address_bar.address_editing = false;
  address_bar.address_focus_requested = false;
  address_bar.address_list_open = false;
  address_bar.address_list_selection = 0;
  status.status_message = native_text("status.address_opened");
  return {};
}

// Runs on each frame in which the field is drawn and does nothing until the field loses the focus,
// so Enter counts only together with that loss. A confirmation from assistive technology passes
// true for both.
void NativeQuillmereApp::finish_address_bar_edit(bool lost_focus, bool enter_pressed) {
  if (!lost_focus) return;
  if (enter_pressed) {
    // A copy, since submit_address_path takes only a view and changes address_bar while it works.
    const std::string typed = address_bar.address_text;
    if (Status submitted = submit_address_path(typed); !submitted) {
      status.error_message = submitted.error().display_text();
      cancel_address_editing();
    }
    return;
  }
  // With the list open the click that took the focus may be on a row.
  if (!address_bar.address_list_open) cancel_address_editing();
}

void NativeQuillmereApp::click_breadcrumb_segment(const BreadcrumbSegment& segment,
                                                  const NativeClipboardTextWriter& write_clipboard, NativeInstant now) {
  const std::vector<BreadcrumbSegment> segments = current_breadcrumb_segments();
  // A click on the segment of the current location copies its path; a click on another segment
  // navigates there. With no segments there is no last one to compare, so the click navigates.
  if (!segments.empty() && paths_equal(segment.path, segments.back().path)) {
    // The current location: its folder's path goes to the clipboard.
    const std::filesystem::path current[] = {state.current_path};
    Result<std::string> text = native_copy_as_path_text(current);
    // A failure to build the text is carried into written, so one check covers both steps. The use
    // of *text further down relies on the early return.
    Status written = text ? write_clipboard(*text) : Status(std::unexpected(text.error()));
    if (!written) {
      status.error_message = written.error().display_text();
      return;
    }
    status.show_status(format_item_count(1, "status.action.path_copied"));
    status.toast = std::pair(copy_as_path_toast_message(*text), now);
    return;
  }
  // Copied before navigating, so the target does not depend on where segment lives while the
  // window's state changes.
  const fs::path target = segment.path;
  if (Status moved = navigate_to_with_history(target); !moved) {
    status.error_message = moved.error().display_text();
    return;
  }
  status.status_message = native_text("status.breadcrumb_opened");
}

void NativeQuillmereApp::show_address_bar_list() {
  address_bar.show_path(state.current_path);
  address_bar.address_editing = true;
  address_bar.address_focus_requested = true;
  address_bar.address_list_open = true;
  address_bar.address_list_selection = 0;
  // Built here because the panel draws this stored list and shows nothing while it is empty.
  address_bar.address_list_items = address_bar_list_items();
  status.show_status(native_text("status.address_bar_list_opened"));
}

std::vector<NativeAddressBarListItem> NativeQuillmereApp::address_bar_list_items() const {
  NativeAddressBarListSources sources;
  sources.current_folder = state.current_path;
  sources.back = history.back;
  sources.forward = history.forward;
  std::optional<fs::path> home;
  // Without HOME, home stays empty; a path must not be built from a null pointer.
  if (const char* value = std::getenv("HOME"); value != nullptr) home = fs::path(value);
  NativeFolderTestCache folders;  // asked afresh each time the list is built
  for (const NativeFavoriteFolderEntry& entry :
       native_favorite_folder_entries(home, fs::path("/Applications"), folders, now())) {
    sources.favorites.push_back(entry.path);
  }
  sources.quick_access_pins = folder_lists.quick_access_pins;
  return native_address_bar_list_items(sources);
}

// Rebuilds the list before moving, so the step is worked out from the current number of rows. With
// no row to move to, the selection returns to 0. The row is returned by value because the next
// rebuild replaces the stored list.
std::optional<NativeAddressBarListItem> NativeQuillmereApp::move_address_bar_list_selection(bool down) {
  address_bar.address_list_items = address_bar_list_items();
  const std::vector<NativeAddressBarListItem>& items = address_bar.address_list_items;
  const std::optional<std::size_t> moved =
      native_moved_address_bar_list_selection(address_bar.address_list_selection, items.size(), down);
  if (!moved) {
    address_bar.address_list_selection = 0;
    return std::nullopt;
  }
  address_bar.address_list_selection = *moved;
  const NativeAddressBarListItem& item = items[*moved];
  status.status_message = native_format_text("status.address_list_selection", {{"label", item.label}});
  return item;
}

Status NativeQuillmereApp::open_selected_address_bar_list_item() {
  address_bar.address_list_items = address_bar_list_items();
  const std::vector<NativeAddressBarListItem>& items = address_bar.address_list_items;
  // Nothing to open counts as success: the list closes and the address stays in editing. This also
  // keeps size() - 1 below from wrapping round at zero.
  if (items.empty()) {
    address_bar.address_list_open = false;
    address_bar.address_list_selection = 0;
    return {};
  }
  // The rebuilt list may be shorter than the one the selection was made in: selection 4 with three
  // rows left opens row 2, the last.
  const NativeAddressBarListItem item = items[std::min(address_bar.address_list_selection, items.size() - 1)];
  return open_address_bar_list_item(item);
}

// The list closes before the navigation and stays closed if that fails, while editing ends only on
// success. The caller shows the error.
Status NativeQuillmereApp::open_address_bar_list_item(const NativeAddressBarListItem& item) {
  const NativeAddressBarListItem row = item;  // the list it came from is about to change
  address_bar.address_list_open = false;
  address_bar.address_list_selection = 0;
  address_bar.address_list_items.clear();
  if (Status moved = navigate_to_with_history(row.path); !moved) return moved;
  address_bar.address_editing = false;
  address_bar.address_focus_requested = false;
  status.status_message = native_format_text("status.address_opened_from_list", {{"label", row.label}});
  return {};
}

// Handles at most one key in a call, asking for Down, then Up, then Enter. True tells
// take_address_bar_list_keys_before_drawing to keep the key from the address field as well.
bool NativeQuillmereApp::take_address_bar_list_keys(shell::InputEventList& events) {
  if (!address_bar.address_list_open) return false;
  if (native_take_key_test(events, {.key = shell::Key::Down})) {
    move_address_bar_list_selection(true);
    return true;
  }
  if (native_take_key_test(events, {.key = shell::Key::Up})) {
    move_address_bar_list_selection(false);
    return true;
  }
  if (native_take_key_test(events, {.key = shell::Key::Enter})) {
    if (Status opened = open_selected_address_bar_list_item(); !opened) {
      status.error_message = opened.error().display_text();
    }
    // Enter counts as used even when opening failed; otherwise the address field would also act on
    // it and submit its own text.
    return true;
  }
  return false;
}

}  // namespace quillmere::native
