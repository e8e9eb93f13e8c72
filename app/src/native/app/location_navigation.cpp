// Opening folders in the window, the location pages, and the background
// listing that brings a folder's details after its quick listing.

#include <system_error>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/directory_listing.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "native/theme/fast_directory_listing.h"
#include "paths/path_parts.h"
#include "platform/window_shell.h"

namespace quillmere::native {

namespace {

constexpr std::size_t kQuickListingThreshold = 64;
constexpr std::size_t kRecentFolderLimit = 10;

}  // namespace

Status NativeQuillmereApp::navigate_to_with_history(const std::filesystem::path& requested) {
  // A copy: the caller's path may live in a list this call changes (recent folders).
  const std::filesystem::path folder = requested;
  Result<std::vector<FileEntry>> quick = native_fast_directory_entries(folder);
  if (!quick) return std::unexpected(quick.error());
  const std::filesystem::path previous = state.current_path;
  const bool was_folder = location_kind == NativeLocationKind::Folder;
  bool details_follow =
      quick->size() >= kQuickListingThreshold || native_should_use_fast_application_folder_listing(folder, *quick);
  if (details_follow) {
    state.navigate_to_entries(folder, std::move(*quick));
  } else if (Status listed = state.navigate_to(folder); !listed) {
    return listed;
  }
  if (was_folder && !paths_equal(previous, folder)) {
    history.back.push_back(previous);
    history.forward.clear();
  }
  location_kind = NativeLocationKind::Folder;
  std::erase_if(recent_folders, [&](const std::filesystem::path& path) { return paths_equal(path, folder); });
  recent_folders.insert(recent_folders.begin(), folder);
  if (recent_folders.size() > kRecentFolderLimit) recent_folders.resize(kRecentFolderLimit);
  sync_address_bar_to_current_path();
  sync_active_tab_to_current_location();
  error_message.reset();
  if (details_follow) {
    start_background_directory_entries_load(folder);
  } else {
    awaited_listing_path.reset();
  }
  return {};
}

void NativeQuillmereApp::start_background_directory_entries_load(const std::filesystem::path& folder) {
  if (awaited_listing_path && paths_equal(*awaited_listing_path, folder)) {
    reload_requested_path = folder;
    status_message = native_text("status.folder_entries_loading");
    return;
  }
  reload_requested_path.reset();
  awaited_listing_path = folder;
  platform::spawn_background_job([sender = listing_sender, folder] {
    sender.send(NativeDirectoryEntriesLoadResult{folder, native_list_directory_entries(folder)});
    // The frame loop would see it within 5 s; show it now.
    platform::request_window_repaint_from_any_thread();
  });
}

void NativeQuillmereApp::show_location_page(NativeLocationKind kind) {
  location_kind = kind;
  state.clear_selection();
  if (kind == NativeLocationKind::Trash) status_message = native_text("status.trash_selected");
  address_bar_text = native_tab_title(kind, state.current_path);
  sync_active_tab_to_current_location();
}

void NativeQuillmereApp::sync_active_tab_to_current_location() {
  for (NativeQuillmereTab& tab : tabs) {
    if (tab.id != active_tab_id) continue;
    tab.location_kind = location_kind;
    tab.path = state.current_path;
    tab.title = native_tab_title(location_kind, state.current_path);
  }
}

void NativeQuillmereApp::sync_address_bar_to_current_path() {
  address_bar_text = native_path_display_text(state.current_path);
}

Status NativeQuillmereApp::restore_recent_folder_start_location_if_allowed(bool initial_path_is_default) {
  if (!initial_path_is_default) return {};
  switch (folder_options_start_location) {
    case NativeFolderOptionsStartLocation::Home:
      show_location_page(NativeLocationKind::Home);
      return {};
    case NativeFolderOptionsStartLocation::ThisPc:
      show_location_page(NativeLocationKind::ThisPc);
      return {};
    case NativeFolderOptionsStartLocation::LastFolder:
      break;
  }
  for (const std::filesystem::path& folder : recent_folders) {
    std::error_code error;
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) continue;
    if (paths_equal(folder, state.current_path) && location_kind == NativeLocationKind::Folder) return {};
    return navigate_to_with_history(folder);
  }
  return {};
}

}  // namespace quillmere::native
