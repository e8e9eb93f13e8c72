// Every command of the window, whatever gave it (a key, a menu-bar item, a
// toolbar button, a double-click in the file view), goes one way:
// handle_ui_command runs perform_command, the one match over the commands,
// carries out the outcome the command asked for and shows its error.
//
// A command whose feature the window does not have yet fails with
// Unsupported "command is not available yet"; docs/commands.md lists each of
// them with the feature it waits for. The rows below name that feature too.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "native/app/native_quillmere_app.h"
#include "native/navigation/window_size.h"
#include "native/app/startup.h"
#include "native/context_menu/copy_as_path.h"
#include "native/file_list/keyboard_commands.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_counts.h"
#include "native/formatting_files/item_error_text.h"
#include "native/localization/localization.h"
#include "native/theme/theme_mode.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace {

using K = NativeCommandKind;
using Outcome = Result<NativeCommandOutcome>;

// Every command's feature has landed; a command added before its feature
// answers with this and gets a row in docs/commands.md.
[[maybe_unused]] Outcome not_available_yet() { return fail(ErrorKind::Unsupported, std::string(native_command_not_available_message)); }

// The commands that make or change items in the folder shown; none of them
// works in the Trash.
bool blocked_in_trash(NativeCommandKind kind) {
  switch (kind) {
    case K::NewFolder:
    case K::NewTextDocument:
    case K::Paste:
    case K::CreateShortcut:
    case K::StartRename:
    case K::CompressToZip:
    case K::CompressToTar:
    case K::CompressToTarGzip:
    case K::CompressToSevenZip:
    case K::CompressToRar:
    case K::CompressToCpio:
    case K::CompressToNuPkg:
    case K::CompressToUu:
    case K::CompressToXar:
    case K::ExtractAll: return true;
    default: return false;
  }
}

// After these a status line is also raised as a toast.
bool toasts_its_status(NativeCommandKind kind) {
  switch (kind) {
    case K::NewFolder:
    case K::NewTextDocument:
    case K::Cut:
    case K::CreateShortcut:
    case K::PinToQuickAccess:
    case K::UnpinFromQuickAccess:
    case K::Refresh:
    case K::ToggleNavigationPane:
    case K::ToggleStatusBar:
    case K::TogglePreviewPane:
    case K::ToggleDetailsPane: return true;
    default: return false;
  }
}

// The file actions that refuse a selection holding Git placeholders.
bool guarded_against_git_placeholders(NativeCommandKind kind) {
  switch (kind) {
    case K::OpenInNewTab:
    case K::OpenInNewWindow:
    case K::OpenWith:
    case K::Share:
    case K::Delete:
    case K::PermanentDelete:
    case K::CreateShortcut:
    case K::StartRename:
    case K::Properties: return true;
    default: return false;
  }
}

// The commands that take their items away, which a volume's or a server's
// top folder never is.
bool guarded_against_connections(NativeCommandKind kind) {
  switch (kind) {
    case K::Cut:
    case K::Delete:
    case K::PermanentDelete:
    case K::StartRename: return true;
    default: return false;
  }
}

ArchiveFormat archive_format_of(NativeCommandKind kind) {
  switch (kind) {
    case K::CompressToTar: return ArchiveFormat::Tar;
    case K::CompressToTarGzip: return ArchiveFormat::TarGzip;
    case K::CompressToSevenZip: return ArchiveFormat::SevenZip;
    case K::CompressToRar: return ArchiveFormat::Rar;
    case K::CompressToCpio: return ArchiveFormat::Cpio;
    case K::CompressToNuPkg: return ArchiveFormat::NuPkg;
    case K::CompressToUu: return ArchiveFormat::Uu;
    case K::CompressToXar: return ArchiveFormat::Xar;
    default: return ArchiveFormat::Zip;
  }
}

// A Windows shortcut file: the extension "lnk" in any letter case.
bool is_shortcut_file(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".lnk";
}

// What a command does to the selected item, for the sentence of an error
// the system gave without naming it; none for the commands that word their
// errors where they arise or touch no item.
std::optional<NativeItemAction> item_action_of(NativeCommandKind kind) {
  switch (kind) {
    case K::Open:
    case K::OpenInNewTab:
    case K::OpenInNewWindow:
    case K::OpenWith:
    case K::Share:
    case K::Properties:
    case K::ExtractAll:
    case K::CompressToZip:
    case K::CompressToTar:
    case K::CompressToTarGzip:
    case K::CompressToSevenZip:
    case K::CompressToRar:
    case K::CompressToCpio:
    case K::CompressToNuPkg:
    case K::CompressToUu:
    case K::CompressToXar: return NativeItemAction::Open;
    case K::Delete:
    case K::PermanentDelete: return NativeItemAction::Delete;
    case K::StartRename: return NativeItemAction::Rename;
    default: return std::nullopt;
  }
}

NativeFileViewMode view_mode_of(NativeCommandKind kind) {
  switch (kind) {
    case K::SetListView: return NativeFileViewMode::List;
    case K::SetExtraLargeIconsView: return NativeFileViewMode::ExtraLargeIcons;
    case K::SetLargeIconsView: return NativeFileViewMode::LargeIcons;
    case K::SetMediumIconsView: return NativeFileViewMode::MediumIcons;
    case K::SetSmallIconsView: return NativeFileViewMode::SmallIcons;
    case K::SetTilesView: return NativeFileViewMode::Tiles;
    case K::SetContentView: return NativeFileViewMode::Content;
    default: return NativeFileViewMode::Details;
  }
}

}  // namespace

Result<NativeCommandOutcome> NativeQuillmereApp::perform_command(const NativeQuillmereCommand& command) {
  Outcome result = perform_command_without_search_invalidation(command);
  // Whatever the result, the search results are worked out again.
  invalidate_search_results();
  if (result && toasts_its_status(command.kind) && status.status_message) show_current_status_toast();
  return result;
}

Result<NativeCommandOutcome> NativeQuillmereApp::perform_command_without_search_invalidation(
    const NativeQuillmereCommand& command) {
  NativeCommandOutcome outcome;
  if (location_kind == NativeLocationKind::Trash && blocked_in_trash(command.kind)) {
    return fail(ErrorKind::Unsupported, native_text("status.unavailable_in_trash"));
  }

  if (guarded_against_git_placeholders(command.kind)) {
    if (Status clear = ensure_selection_has_no_git_checkout_excluded_entries(); !clear) {
      return std::unexpected(clear.error());
    }
  }

  if (guarded_against_connections(command.kind)) {
    if (Status clear = ensure_selection_has_no_connection(); !clear) return std::unexpected(clear.error());
  }

  if (native_is_items_view_keyboard_command(command)) {
    Result<std::optional<std::filesystem::path>> landed = run_file_list_keyboard_command(command);
    if (!landed) return std::unexpected(landed.error());
  } else {
    switch (command.kind) {
      case K::Back:
        if (Status done = go_back(); !done) return std::unexpected(done.error());
        break;
      case K::Forward:
        if (Status done = go_forward(); !done) return std::unexpected(done.error());
        break;
      case K::Up:
        if (Status done = go_up(); !done) return std::unexpected(done.error());
        break;
      case K::NewWindow:
        outcome.new_window_folder = state.current_path;
        status.status_message =
            native_format_text("status.new_window_requested", {{"name", native_path_title(state.current_path)}});
        break;
      case K::ToggleFullscreen:
        window.fullscreen = !window.fullscreen;
        window.fullscreen_request = window.fullscreen;
        status.show_status(
            native_text(window.fullscreen ? "status.full_screen_requested" : "status.windowed_mode_requested"));
        break;
      case K::ToggleThemeMode:
        theme.theme_mode = native_toggled_theme_mode(theme.theme_mode);
        status.show_status(native_text("status.theme_changed"));
        show_current_status_toast();
        break;
      case K::CloseWindow:
        outcome.close_window = true;
        status.show_status(native_text("status.close_window_requested"));
        break;
      case K::Open: {
        Result<NativeOpenedPath> opened = open_selected_path_with_browse_folders_policy_and_default_opener();
        if (!opened) return std::unexpected(opened.error());
        const std::string name = native_path_title(opened->path);
        if (opened->new_window_folder) {
          outcome.new_window_folder = opened->new_window_folder;
          status.status_message = native_format_text("status.new_window_requested", {{"name", name}});
        } else {
          status.status_message = native_format_text("status.opened", {{"name", name}});
        }
        break;
      }
      case K::OpenInNewWindow: {
        Result<std::filesystem::path> folder = selected_folder_new_window_request();
        if (!folder) return std::unexpected(folder.error());
        outcome.new_window_folder = std::move(*folder);
        break;
      }
      case K::SelectAll:
        if (Result<std::size_t> selected = select_all_displayed_entries(); !selected) {
          return std::unexpected(selected.error());
        }
        break;
      case K::CopyAsPath: {
        std::vector<std::filesystem::path> paths;
        if (state.selected_paths.empty()) {
          // A folder that exists only in Git has no path to hand on.
          if (current_folder_is_git_checkout_excluded_virtual()) {
            return fail(ErrorKind::InvalidInput, "no selected real file for copy path command");
          }
          paths = {state.current_path};
        } else {
          Result<std::vector<std::filesystem::path>> selected = selected_real_paths_for_file_payload("copy path");
          if (!selected) return std::unexpected(selected.error());
          paths = std::move(*selected);
        }
        Result<std::string> text = native_copy_as_path_text(paths);
        if (!text) return std::unexpected(text.error());
        status.status_message = format_item_count(
            paths.size(), paths.size() == 1 ? "status.action.path_copied" : "status.action.paths_copied");
        status.toast = std::pair(copy_as_path_toast_message(*text), now());
        outcome.pasteboard_text = std::move(*text);
        break;
      }
      case K::Copy:
      case K::Cut: {
        Result<FinderPasteboardPlan> plan =
            copy_selection_to_clipboard(command.kind == K::Cut ? DropEffect::Move : DropEffect::Copy);
        if (!plan) return std::unexpected(plan.error());
        outcome.finder_pasteboard_plan = std::move(*plan);
        break;
      }
      case K::Paste:
        // The desktop's clipboard is read first when another program wrote
        // it; the file operations queue the paste.
        if (location_kind != NativeLocationKind::Folder) {
          return fail(ErrorKind::InvalidInput, "paste destination is not a folder");
        }
        if (Status pasted = paste_clipboard_into_folder(state.current_path, false); !pasted) {
          return std::unexpected(pasted.error());
        }
        break;
      case K::CancelLatestPending:
        // The address bar's editing first; then a paste conflict, the running
        // file operation, and the folder state's pending entry, cut or selection.
        if (address_bar.address_editing) {
          cancel_address_editing();
          status.status_message = native_text("status.address_edit_cancelled");
          break;
        }
        // The keyboard stays on its item when the selection goes, as in Windows.
        if (Status done = cancel_latest_pending_file_work(); !done) return std::unexpected(done.error());
        break;
      case K::Refresh:
        switch (location_kind) {
          case NativeLocationKind::Folder:
            if (Status done = refresh_current_folder(); !done) return std::unexpected(done.error());
            break;
          case NativeLocationKind::ThisPc:
            volumes.refresh_this_pc_volume_roots();
            sync_address_bar_to_location();
            status.status_message = native_text("status.this_pc_refreshed");
            break;
          case NativeLocationKind::Network:
            volumes.gio_network.refresh(now());
            volumes.refresh_network_volume_roots();
            sync_address_bar_to_location();
            status.status_message = native_text("status.network_refreshed");
            break;
          case NativeLocationKind::Trash:
            refresh_trash_entries_snapshot();
            sync_address_bar_to_location();
            status.show_status(native_text("status.folder_refreshed"));
            break;
          // The walk starts again; the page keeps its list until it reports.
          case NativeLocationKind::Home:
            refresh_home_entries_snapshot();
            // The list shown now may no longer offer the filtered items.
            if (Status pruned = clear_content_filter_selection_if_needed(); !pruned) {
              return std::unexpected(pruned.error());
            }
            clear_current_folder_watcher();
            sync_address_bar_to_location();
            status.show_status(native_text("status.folder_refreshed"));
            break;
          case NativeLocationKind::Gallery:
            refresh_gallery_entries_snapshot();
            clear_current_folder_watcher();
            sync_address_bar_to_location();
            status.show_status(native_text("status.folder_refreshed"));
            break;
        }
        break;
      // The navigation pane, its folder tree and its folder lists.
      case K::MoveNavigationTreeFocus:
      case K::OpenFocusedNavigationTreeItem:
      case K::ExpandOrEnterNavigationTreeSelection:
      case K::CollapseOrParentNavigationTreeSelection:
      case K::ExpandNavigationTreeSelection:
      case K::CollapseNavigationTreeSelection:
      case K::ExpandAllNavigationTreeSubfolders: {
        Result<std::optional<std::filesystem::path>> landed = run_navigation_tree_command(command);
        if (!landed) return std::unexpected(landed.error());
        break;
      }
      case K::ExpandNavigationTreeToSelection: expand_navigation_tree_to_selection(); break;
      case K::CopyNavigationFolderAsPath: {
        std::optional<std::filesystem::path> folder = navigation_tree_active_path();
        if (!folder) return fail(ErrorKind::InvalidInput, "no focused folder for navigation copy path command");
        Result<std::string> text = copy_navigation_folder_as_path(*folder);
        if (!text) return std::unexpected(text.error());
        outcome.pasteboard_text = std::move(*text);
        break;
      }
      case K::PinToQuickAccess: {
        Result<std::size_t> pinned = pin_selected_to_quick_access();
        if (!pinned) return std::unexpected(pinned.error());
        status.status_message = *pinned == 0 ? native_text("status.pinned_already")
                                : *pinned == 1
                                    ? native_text("status.pinned_one")
                                    : native_format_text("status.pinned_many", {{"count", std::to_string(*pinned)}});
        outcome.affected_count = *pinned;
        break;
      }
      case K::UnpinFromQuickAccess: {
        Result<std::size_t> unpinned = unpin_selected_from_quick_access();
        if (!unpinned) return std::unexpected(unpinned.error());
        status.status_message =
            *unpinned == 0   ? native_text("status.unpinned_not")
            : *unpinned == 1 ? native_text("status.unpinned_one")
                             : native_format_text("status.unpinned_many", {{"count", std::to_string(*unpinned)}});
        outcome.affected_count = *unpinned;
        break;
      }
      case K::AddToFavorites: {
        if (state.selected_paths.size() != 1) {
          return fail(ErrorKind::InvalidInput, "add to Favorites requires one selected folder");
        }
        if (Status added = add_navigation_folder_to_favorites(state.selected_paths.front()); !added) {
          return std::unexpected(added.error());
        }
        outcome.affected_count = 1;
        break;
      }
      // The window layout: its panes and the focus regions between them.
      case K::ToggleNavigationPane: {
        bool& shown = navigation_pane.navigation_pane_visible;
        shown = !shown;
        status.status_message = native_text(shown ? "status.navigation_shown" : "status.navigation_hidden");
        break;
      }
      case K::TogglePreviewPane:
        if (right_pane.preview_pane_shown()) {
          right_pane.right_pane_visible = false;
          status.status_message = native_text("status.preview_hidden");
        } else {
          right_pane.right_pane_visible = true;
          right_pane.right_pane_shows_details = false;
          status.status_message = native_text("status.preview_shown");
        }
        break;
      case K::ToggleDetailsPane:
        if (right_pane.details_pane_shown()) {
          right_pane.right_pane_visible = false;
          status.status_message = native_text("status.details_hidden");
        } else {
          right_pane.right_pane_visible = true;
          right_pane.right_pane_shows_details = true;
          status.status_message = native_text("status.details_shown");
        }
        break;
      case K::FocusNextRegion: move_focus_region(true); break;
      case K::FocusPreviousRegion: move_focus_region(false); break;
      case K::FocusNextControl: move_tab_stop(true); break;
      case K::FocusPreviousControl: move_tab_stop(false); break;
      case K::ToggleStatusBar: {
        bool& shown = folder_options.folder_options_view.show_status_bar;
        shown = !shown;
        status.status_message = native_text(shown ? "status.status_bar_shown" : "status.status_bar_hidden");
        break;
      }
      case K::IncreaseFileViewSize: step_file_view_size(true); break;
      case K::DecreaseFileViewSize: step_file_view_size(false); break;
      case K::SetDetailsView:
      case K::SetListView:
      case K::SetExtraLargeIconsView:
      case K::SetLargeIconsView:
      case K::SetMediumIconsView:
      case K::SetSmallIconsView:
      case K::SetTilesView:
      case K::SetContentView: set_file_view_mode(view_mode_of(command.kind)); break;

      // The dialogs and pop-ups opened here.
      case K::Properties:
        if (Status opened = open_properties_for_selection(); !opened) return std::unexpected(opened.error());
        break;
      case K::ShowMoreOptions: begin_show_more_options(); break;
      case K::ShowCompressionOptions: begin_compression_options(); break;
      case K::EjectDrive:
        if (Status ejected = eject_selected_drive(); !ejected) return std::unexpected(ejected.error());
        break;

      // The file operations: the clipboard, the queue, new items, renames,
      // undo, the Trash, archives.
      case K::Delete:
      case K::PermanentDelete:
        if (Status done = begin_delete_confirmation(command.kind == K::PermanentDelete); !done) {
          return std::unexpected(done.error());
        }
        break;
      case K::NewFolder:
        if (Status done = create_new_folder_command(); !done) return std::unexpected(done.error());
        break;
      case K::NewTextDocument:
        if (Status done = create_new_text_document_command(); !done) return std::unexpected(done.error());
        break;
      case K::StartRename:
        if (Status done = begin_rename_selected(); !done) return std::unexpected(done.error());
        break;
      case K::CreateShortcut: {
        if (Status done = create_shortcut_command(); !done) return std::unexpected(done.error());
        outcome.affected_count = state.selected_paths.size();
        break;
      }
      case K::Undo:
      case K::Redo:
        if (Status done = start_undo(command.kind == K::Redo); !done) return std::unexpected(done.error());
        break;
      case K::RestoreFromTrash:
        if (Status done = restore_selected_from_trash(); !done) return std::unexpected(done.error());
        break;
      case K::RestoreAllFromTrash:
        if (Status done = restore_all_from_trash(); !done) return std::unexpected(done.error());
        break;
      case K::EmptyTrash: begin_empty_trash(); break;
      case K::CompressToZip:
      case K::CompressToTar:
      case K::CompressToTarGzip:
      case K::CompressToSevenZip:
      case K::CompressToRar:
      case K::CompressToCpio:
      case K::CompressToNuPkg:
      case K::CompressToUu:
      case K::CompressToXar:
        if (Status done = compress_selected_to(archive_format_of(command.kind)); !done) {
          return std::unexpected(done.error());
        }
        break;
      case K::ExtractAll:
        if (Status done = extract_selected_archive(); !done) return std::unexpected(done.error());
        break;

      // Tabs, the address bar and the search box.
      case K::NewTab: open_new_tab(); break;
      case K::CloseTab: {
        Result<NativeTabCloseOutcome> closed = close_tab(tab_bar.active_tab_id);
        if (!closed) return std::unexpected(closed.error());
        outcome.close_window = *closed == NativeTabCloseOutcome::WindowMustClose;
        break;
      }
      case K::RestoreClosedTab:
        if (Status done = restore_closed_tab(); !done) return std::unexpected(done.error());
        break;
      case K::NextTab:
        if (Status done = activate_next_tab(); !done) return std::unexpected(done.error());
        break;
      case K::PreviousTab:
        if (Status done = activate_previous_tab(); !done) return std::unexpected(done.error());
        break;
      case K::SwitchToTab:
        if (Status done = activate_tab_number(command.value); !done) return std::unexpected(done.error());
        break;
      case K::OpenInNewTab:
        if (Status done = open_selected_folder_in_new_tab(); !done) return std::unexpected(done.error());
        break;
      case K::FocusAddressBar: start_address_editing(); break;
      case K::ShowAddressBarList: show_address_bar_list(); break;
      case K::FocusSearchBox: focus_search_box(); break;

      case K::FolderOptions: open_folder_options_dialog(); break;
      case K::ShowAbout: system_dialogs.about_dialog_open = true; break;
      case K::OpenWith:
        if (Status done = begin_open_with_for_selection(); !done) return std::unexpected(done.error());
        break;
      case K::MapNetworkDrive: open_map_network_drive_dialog(); break;
      case K::DisconnectNetworkDrive: open_disconnect_network_drive_dialog(); break;
      case K::Share:
        if (Status done = begin_share_for_selection(); !done) return std::unexpected(done.error());
        break;
      case K::AutoFitDetailsColumns:
        if (Status fitted = auto_fit_details_columns(); !fitted) return std::unexpected(fitted.error());
        break;
      case K::ToggleHiddenItems: set_show_hidden_items(!folder_options.folder_options_view.show_hidden); break;

      // The Items view's moves run above.
      case K::SelectNextItem:
      case K::SelectPreviousItem:
      case K::SelectNextGridRowItem:
      case K::SelectPreviousGridRowItem:
      case K::SelectNextPageItem:
      case K::SelectPreviousPageItem:
      case K::SelectNextPageRangeItem:
      case K::SelectPreviousPageRangeItem:
      case K::SelectNextRangeItem:
      case K::SelectPreviousRangeItem:
      case K::SelectNextFocusedRangeItem:
      case K::SelectPreviousFocusedRangeItem:
      case K::SelectFirstFocusedRangeItem:
      case K::SelectLastFocusedRangeItem:
      case K::SelectFirstRangeItem:
      case K::SelectLastRangeItem:
      case K::ToggleFocusedItemSelection:
      case K::SelectFirstItem:
      case K::SelectLastItem:
      case K::MoveFileListFocus:
      case K::MoveFileListFocusToEdge: break;
    }
  }
  // Success clears the error line; the file-operation error dialog keeps it
  // while it is open.
  if (!file_operation_dialogs.file_operation_error_dialog) status.error_message.reset();
  return outcome;
}

void NativeQuillmereApp::handle_ui_command(const NativeQuillmereCommand& command) {
  // What the user does next speaks for itself: a finished work's outcome is
  // no longer held against the folder's notices.
  status.held_outcome.reset();
  Outcome result = perform_command(command);
  if (!result) {
    // A shortcut file that cannot be followed has a dialog of its own; one
    // that leads to its item failed further on (the item's application),
    // and says so on the error line.
    if (command.kind == K::Open && state.focus_path && is_shortcut_file(*state.focus_path) &&
        !resolve_shortcut_target(*state.focus_path)) {
      begin_shortcut_error_dialog(*state.focus_path, result.error());
      return;
    }
    // An error of the system about the one selected item names it.
    const std::optional<NativeItemAction> action = item_action_of(command.kind);
    if (action && state.selected_paths.size() == 1) {
      status.error_message = native_item_error(*action, state.selected_paths.front(), result.error()).display_text();
    } else {
      status.error_message = result.error().display_text();
    }
    return;
  }
  // The outcome, in order; each error goes to the error line and the next
  // step still runs.
  if (result->finder_pasteboard_plan) {
    if (Status written = write_finder_pasteboard_plan(*result->finder_pasteboard_plan); !written) {
      status.error_message = written.error().display_text();
    }
  }
  if (result->pasteboard_text) {
    Status written = window.write_clipboard_text
                         ? window.write_clipboard_text(*result->pasteboard_text)
                         : Status(fail(ErrorKind::Unsupported, "the clipboard is not available"));
    if (!written) status.error_message = written.error().display_text();
  }
  if (result->new_window_folder) {
    Status opened = window.open_new_window
                        ? window.open_new_window(*result->new_window_folder, native_new_window_position(window.position))
                        : Status(fail(ErrorKind::Unsupported, "no new window can be opened"));
    if (!opened) status.error_message = opened.error().display_text();
  }
  if (result->close_window) window.close_requested = true;
}

bool NativeQuillmereApp::command_waits_for_feature(const NativeQuillmereCommand& command) const {
  // Every command's feature is in; a command that comes before its feature
  // answers here too, and docs/commands.md lists it.
  (void)command;
  return false;
}

bool NativeQuillmereApp::command_can_act(const NativeQuillmereCommand& command) const {
  return !command_waits_for_feature(command);
}

void NativeQuillmereApp::show_current_status_toast() {
  if (status.status_message) status.toast = std::pair(*status.status_message, now());
}

}  // namespace quillmere::native
