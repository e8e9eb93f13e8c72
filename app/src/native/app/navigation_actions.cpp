// What is done to one folder picked in the navigation pane, and the pins of
// the file list's selection to Quick access.

#include <system_error>

#include "native/app/native_quillmere_app.h"
#include "native/context_menu/copy_as_path.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The folder's metadata, links followed: its error, or InvalidInput with
// `message` when it is not a folder.
Status require_folder(const fs::path& path, const char* message) {
  // A missing path is refused either way, through the error or because the status found is not a
  // directory.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) return std::unexpected(IoError::from_error_code(error));
  if (!fs::is_directory(status)) return fail(ErrorKind::InvalidInput, message);
  return {};
}

// Compares with paths_equal, as the unpin methods do, so that what counts as already pinned here
// is also what an unpin finds.
bool contains(const std::vector<fs::path>& list, const fs::path& path) {
  for (const fs::path& item : list) {
    if (paths_equal(item, path)) return true;
  }
  return false;
}

}  // namespace

// A refused folder or a failed text leaves the status line and the last error message as they
// were.
Result<std::string> NativeQuillmereApp::copy_navigation_folder_as_path(const fs::path& folder) {
  if (Status is_folder = require_folder(folder, "copy path from navigation requires a folder"); !is_folder) {
    return std::unexpected(is_folder.error());
  }
  const fs::path one[] = {folder};
  Result<std::string> text = native_copy_as_path_text(one);
  if (!text) return text;
  status.status_message = format_item_count(1, "status.action.path_copied");
  status.error_message.reset();
  return text;
}

// The create command takes no path, so the picked folder must first become the current one. If
// creating then fails, the pane stays in that folder.
Result<fs::path> NativeQuillmereApp::create_new_folder_from_navigation_folder(const fs::path& folder) {
  if (Status opened = navigate_to_with_history(folder); !opened) return std::unexpected(opened.error());
  if (Status made = create_new_folder_command(); !made) return std::unexpected(made.error());
  // The new folder is the selection, its name field open.
  const fs::path made_path = inline_rename.rename ? inline_rename.rename->path : fs::path();
  status.status_message = native_format_text("status.new_folder_created_in", {{"name", native_path_title(folder)}});
  show_current_status_toast();
  status.error_message.reset();
  return made_path;
}

// Puts one folder on the app's clipboard as a copy, and hands back the pasteboard plan made from
// the same payload.
Result<FinderPasteboardPlan> NativeQuillmereApp::copy_navigation_folder(const fs::path& folder) {
  if (Status is_folder = require_folder(folder, "copy from navigation requires a folder"); !is_folder) {
    return std::unexpected(is_folder.error());
  }
  ClipboardPayload payload{.urls = ClipboardPayload::finder_paths({folder}), .effect = DropEffect::Copy};
  Result<FinderPasteboardPlan> plan = FinderPasteboardPlan::from_payload(payload);
  if (!plan) return plan;
  // The payload is moved only after the plan was built from it; a failed plan leaves the earlier
  // clipboard in place.
  state.clipboard = std::move(payload);
  status.status_message = format_item_count(1, "status.action.ready_to_copy");
  status.error_message.reset();
  return plan;
}

// Deletes nothing itself: it records the folder as awaiting confirmation. A connection is turned
// away before that, so no confirmation is set up for it.
Status NativeQuillmereApp::begin_delete_navigation_folder(const fs::path& folder) {
  if (Status is_folder = require_folder(folder, "delete from navigation requires a folder"); !is_folder) {
    return is_folder;
  }
  if (is_connection(folder)) return refuse_connection(folder);
  file_operation_dialogs.delete_confirmation = NativeDeleteConfirmationState{{folder}, false};
  status.status_message = native_text("status.delete_confirmation_pending");
  status.error_message.reset();
  return {};
}

Status NativeQuillmereApp::add_navigation_folder_to_favorites(const fs::path& folder) {
  if (Status is_folder = require_folder(folder, "add to Favorites requires a folder"); !is_folder) return is_folder;
  // A folder already listed is no error: the list stays as it is, the message says so and the call
  // succeeds.
  const bool already = contains(folder_lists.favorite_folders, folder);
  if (!already) folder_lists.favorite_folders.push_back(folder);
  status.status_message = native_text(already ? "status.favorite_already" : "status.favorite_added_one");
  status.error_message.reset();
  show_current_status_toast();
  navigation_folder_tests.invalidate();
  return {};
}

// Does no folder test, so a pin whose folder has since gone can still be removed.
void NativeQuillmereApp::unpin_quick_access_navigation_entry(const fs::path& folder) {
  const std::size_t removed =
      std::erase_if(folder_lists.quick_access_pins, [&](const fs::path& pin) { return paths_equal(pin, folder); });
  status.status_message = native_text(removed > 0 ? "status.unpinned_one" : "status.unpinned_not");
  status.error_message.reset();
  show_current_status_toast();
}

// Returns how many pins were added. With a file, a pinned folder and a new folder selected the
// result is 1; with pinned folders alone it is 0, still a success.
Result<std::size_t> NativeQuillmereApp::pin_selected_to_quick_access() {
  if (state.selected_paths.empty()) {
    return fail(ErrorKind::InvalidInput, "no selected folder for pin to Quick access command");
  }
  std::size_t pinned = 0;
  bool any_folder = false;
  for (const fs::path& path : std::vector<fs::path>(state.selected_paths)) {
    std::error_code error;
    const fs::file_status status_of = fs::status(path, error);
    if (error) return std::unexpected(IoError::from_error_code(error));
    if (!fs::is_directory(status_of)) continue;
    any_folder = true;
    // Also catches a folder that stands twice in the selection, since the first one is in the list
    // by then.
    if (contains(folder_lists.quick_access_pins, path)) continue;
    folder_lists.quick_access_pins.push_back(path);
    ++pinned;
  }
  if (pinned > 0) navigation_folder_tests.invalidate();
  // Checked after the loop, to tell a selection without folders, an error, from one whose folders
  // were all pinned before.
  if (!any_folder) return fail(ErrorKind::InvalidInput, "pin to Quick access requires a selected folder");
  return pinned;
}

Result<std::size_t> NativeQuillmereApp::unpin_selected_from_quick_access() {
  if (state.selected_paths.empty()) {
    return fail(ErrorKind::InvalidInput, "no selected folder for unpin from Quick access command");
  }
  std::size_t unpinned = 0;
  for (const fs::path& path : state.selected_paths) {
    // Counts selected paths, not erased pins: two equal pins removed for one path add 1.
    if (std::erase_if(folder_lists.quick_access_pins, [&](const fs::path& pin) { return paths_equal(pin, path); }) >
        0) {
      ++unpinned;
    }
  }
  return unpinned;
}

}  // namespace quillmere::native
