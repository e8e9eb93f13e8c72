// Moving the window between folders and the virtual locations, with the back
// and forward history, Up and the Open command's policy.
//
//   navigate_to_with_history   quick listing, details in the background
//   navigate_home ... this_pc  virtual locations (no history, no listing)
//   go_back, go_forward, go_up
//   open_selected_path_...     the Open command
//   sync_* helpers, the start-location rule

#include <cerrno>
#include <system_error>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/formatting_files/item_error_text.h"
#include "native/localization/localization.h"
#include "native/navigation/navigation_rules.h"
#include "native/navigation/stored_folder_lists.h"
#include "native/shortcuts_drag/shell_link_reader.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"

namespace quillmere::native {

namespace fs = std::filesystem;

Status NativeQuillmereApp::navigate_to_with_history(const fs::path& requested) {
  // A copy: the caller's path may live in a list this call changes (recent folders).
  const fs::path folder = requested;
  // A folder a sparse checkout left out opens as a virtual folder.
  Result<bool> virtual_folder = navigate_to_git_checkout_excluded_virtual_folder_with_history(folder);
  if (!virtual_folder) return std::unexpected(virtual_folder.error());
  if (*virtual_folder) return {};
  const fs::path previous = state.current_path;
  if (paths_equal(folder, previous)) {
    // The same folder (perhaps under a virtual location): nothing is listed
    // again and the history stays as it is.
    location_kind = NativeLocationKind::Folder;
    folder_lists.remember_recent_folder(folder);
    sync_address_bar_to_current_path();
    sync_active_tab_to_current_location();
    restart_current_folder_watcher();
    return {};
  }
  Result<bool> read_whole = state.navigate_to_fast(folder);
  if (!read_whole) return std::unexpected(read_whole.error());
  folder_lists.remember_recent_folder(folder);
  // Another folder: the last folder's outcome is not its news.
  status.held_outcome.reset();
  start_background_directory_entries_load(folder, !*read_whole);
  location_kind = NativeLocationKind::Folder;
  restart_current_folder_watcher();
  history.back.push_back(previous);
  history.forward.clear();
  sync_address_bar_to_current_path();
  sync_active_tab_to_current_location();
  request_navigation_tree_scroll_to_path(folder);
  status.error_message.reset();
  return {};
}

void NativeQuillmereApp::show_location_page(NativeLocationKind kind) {
  switch (kind) {
    case NativeLocationKind::Home:
      navigate_home();
      return;
    case NativeLocationKind::Gallery:
      navigate_gallery();
      return;
    case NativeLocationKind::ThisPc:
      navigate_this_pc();
      return;
    case NativeLocationKind::Network:
      navigate_network();
      return;
    case NativeLocationKind::Trash:
      navigate_trash();
      return;
    case NativeLocationKind::Folder:
      (void)navigate_to_with_history(state.current_path);
      return;
  }
}

namespace {

const char* virtual_location_status_key(NativeLocationKind kind) {
  switch (kind) {
    case NativeLocationKind::Home:
      return "status.home_selected";
    case NativeLocationKind::Gallery:
      return "status.gallery_selected";
    case NativeLocationKind::Network:
      return "status.network_selected";
    default:
      return "status.this_pc_selected";
  }
}

}  // namespace

namespace {

// The steps every virtual location shares: no history, no listing, the last
// folder stays the folder state's current folder.
void enter_virtual_location(NativeQuillmereApp& app, NativeLocationKind kind) {
  app.location_kind = kind;
  app.clear_current_folder_watcher();
  app.search_box.search_query.clear();
  app.search_box.search_text.clear();
  app.state.clear_selection();
  app.address_bar.address_editing = false;
  app.address_bar.address_focus_requested = false;
  app.sync_address_bar_to_location();
  app.sync_active_tab_to_current_location();
  app.status.show_status(native_text(virtual_location_status_key(kind)));
}

}  // namespace

// Home and Gallery walk again each time they are entered; the last list
// stays shown until the walk reports.
void NativeQuillmereApp::navigate_home() {
  enter_virtual_location(*this, NativeLocationKind::Home);
  refresh_home_entries_snapshot();
}
void NativeQuillmereApp::navigate_gallery() {
  enter_virtual_location(*this, NativeLocationKind::Gallery);
  refresh_gallery_entries_snapshot();
}
void NativeQuillmereApp::navigate_network() { enter_virtual_location(*this, NativeLocationKind::Network); }
void NativeQuillmereApp::navigate_this_pc() { enter_virtual_location(*this, NativeLocationKind::ThisPc); }

namespace {

// Back and Forward: the stacks move before the folder is read and stay moved
// when the read fails.
Status step_through_history(NativeQuillmereApp& app, std::vector<fs::path>& from, std::vector<fs::path>& to,
                            std::string_view empty_message, const char* status_key) {
  Result<fs::path> target = native_take_history_step(from, to, app.state.current_path, empty_message);
  if (!target) return std::unexpected(target.error());
  // A folder the sparse checkout left out is shown again from Git's records.
  if (!app.step_into_git_checkout_excluded_virtual_folder(*target)) {
    // A large folder shows its first part at once, as on the way in, its
    // names and details following from its job; any other is listed now.
    Result<NativeListingPart> part = native_read_quick_listing_part(*target, native_quick_listing_first_part);
    if (part && !part->whole) {
      app.state.replace_current_directory_listing(*target, NativeListedEntries{std::move(part->entries), nullptr});
      app.start_background_directory_entries_load(*target, true);
    } else if (Status listed = app.state.navigate_to(*target); !listed) {
      return listed;
    }
    app.location_kind = NativeLocationKind::Folder;
    app.restart_current_folder_watcher();
    // No listing job follows to apply it: the folder's stored view comes now.
    app.apply_resolved_view_mode_for_current_folder();
  }
  app.sync_address_bar_to_current_path();
  app.sync_active_tab_to_current_location();
  app.status.show_status(native_text(status_key));
  return {};
}

}  // namespace

Status NativeQuillmereApp::go_back() {
  return step_through_history(*this, history.back, history.forward, native_no_back_history_message, "status.back");
}

Status NativeQuillmereApp::go_forward() {
  return step_through_history(*this, history.forward, history.back, native_no_forward_history_message,
                              "status.forward");
}

Status NativeQuillmereApp::go_up() {
  Result<fs::path> parent = native_up_target(state.current_path);
  if (!parent) return std::unexpected(parent.error());
  if (Status moved = navigate_to_with_history(*parent); !moved) return moved;
  status.status_message = native_text("status.up");
  return {};
}

Result<fs::path> NativeQuillmereApp::resolve_shortcut_target(const fs::path& path) {
  // GIO's answer is seconds old while the Network page shows, else as old as
  // the window's last read: a share mounted since is read now, for the next
  // try.
  if (native_is_shell_link_path(path)) volumes.gio_network.refresh(now());
  const NativeLnkSystem system = native_lnk_system_with_gio_mounts(volumes.gio_network.mounts);
  Result<fs::path> target = native_resolve_shortcut_target(path, system);
  if (target) return target;
  // Told by the shortcut's name, and by where it points as it says so.
  return std::unexpected(native_shortcut_error(path, native_shortcut_written_target(path, system), target.error()));
}

Result<NativeOpenedPath> NativeQuillmereApp::open_selected_path_with_browse_folders_policy_and_default_opener() {
  return open_selected_path_with_browse_folders_policy(native_open_with_default_application);
}

Result<NativeOpenedPath> NativeQuillmereApp::open_selected_path_with_browse_folders_policy(
    const std::function<Status(const fs::path&)>& open_in_default_application) {
  if (!state.focus_path) {
    // The item the keyboard is on went away (removed outside, the listing
    // followed and let go of its selection): said so by its name.
    if (const std::optional<fs::path>& gone = items_view.file_list_keyboard_focus) {
      if (std::expected<platform::EntryMetadata, int> read = platform::read_path_metadata(*gone, false);
          !read && read.error() == ENOENT) {
        return std::unexpected(native_item_error(NativeItemAction::Open, *gone, IoError::from_errno(ENOENT)));
      }
    }
    return fail(ErrorKind::InvalidInput, std::string(native_no_selected_file_message));
  }
  // A shortcut opens what it points at.
  Result<fs::path> target = resolve_shortcut_target(*state.focus_path);
  if (!target) return std::unexpected(target.error());
  const fs::path resolved = *target;
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(resolved, true);
  if (!metadata && entry_is_git_checkout_excluded(resolved)) {
    // A placeholder: its folder opens as a virtual folder; a file cannot open.
    Result<bool> opened = navigate_to_git_checkout_excluded_virtual_folder_with_history(resolved);
    if (!opened) return std::unexpected(opened.error());
    if (!*opened) return std::unexpected(git_checkout_excluded_blocked_error());
    return NativeOpenedPath{resolved, std::nullopt};
  }
  if (!metadata) {
    return std::unexpected(native_item_error(NativeItemAction::Open, resolved, IoError::from_errno(metadata.error())));
  }
  const bool is_folder = metadata->type == platform::DirectoryEntryType::Directory;
  switch (native_open_action(
      resolved, is_folder,
      folder_options.folder_options_browse_folders == NativeFolderOptionsBrowseFoldersMode::OwnWindow)) {
    case NativeOpenAction::DefaultApplication:
      if (Status opened = open_in_default_application(resolved); !opened) {
        return std::unexpected(native_no_application_error(resolved, opened.error()));
      }
      // The opened item is the Items view's keyboard item too, so that the
      // next arrow key moves on from it.
      items_view.file_list_keyboard_focus = resolved;
      state.select_path_with_mode(resolved, NativeSelectionMode::Replace);
      status.error_message.reset();
      return NativeOpenedPath{resolved, std::nullopt};
    case NativeOpenAction::NewWindow: status.error_message.reset(); return NativeOpenedPath{resolved, resolved};
    case NativeOpenAction::InPlace:
      break;
  }
  if (Status moved = navigate_to_with_history(resolved); !moved) return std::unexpected(moved.error());
  return NativeOpenedPath{resolved, std::nullopt};
}

void NativeQuillmereApp::sync_active_tab_to_current_location() {
  tab_bar.sync_active_tab(location_kind, state.current_path);
}

void NativeQuillmereApp::sync_address_bar_to_current_path() { address_bar.show_path(state.current_path); }

void NativeQuillmereApp::sync_address_bar_to_location() {
  address_bar.show_location(location_kind, state.current_path);
}

Status NativeQuillmereApp::restore_recent_folder_start_location_if_allowed(bool initial_path_is_default) {
  if (!initial_path_is_default) return {};
  switch (folder_options.folder_options_start_location) {
    case NativeFolderOptionsStartLocation::Home:
      navigate_home();
      return {};
    case NativeFolderOptionsStartLocation::ThisPc:
      navigate_this_pc();
      return {};
    case NativeFolderOptionsStartLocation::LastFolder:
      break;
  }
  for (const fs::path& folder : folder_lists.recent_folders) {
    std::error_code error;
    if (!folder.is_absolute() || !fs::is_directory(folder, error)) continue;
    if (paths_equal(folder, state.current_path) && location_kind == NativeLocationKind::Folder) return {};
    return navigate_to_with_history(folder);
  }
  return {};
}

}  // namespace quillmere::native
