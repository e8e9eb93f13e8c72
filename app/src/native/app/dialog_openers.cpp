// Opening the window's dialogs and pop-up command lists, ejecting a volume,
// and the keyboard of the dialogs that keep it. Each opener builds its
// dialog's model, stores it (replacing one of the same kind) and sets the
// status line; the dialogs are drawn and finished by dialog_surfaces.cpp.

#include <algorithm>
#include <system_error>

#include "native/app/native_quillmere_app.h"
#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/properties_opening.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "platform/mount_table.h"
#include "platform/volume_eject.h"

namespace quillmere::native {

namespace {

namespace fs = std::filesystem;

// Compares with paths_equal instead of the path type's own ==, so every membership test in these
// methods follows one rule for when two paths are the same. An empty list gives false.
bool contains_path(const std::vector<fs::path>& paths, const fs::path& path) {
  return std::any_of(paths.begin(), paths.end(),
                     [&](const fs::path& candidate) { return paths_equal(candidate, path); });
}

// Scans in order and returns a pointer to the entry held by the listing, or null when no entry has
// that path. The pointer is only good while the listing stays unchanged, so use it at once and
// don't store it.
const FileEntry* entry_at(const NativeFolderEntries& entries, const fs::path& path) {
  for (const FileEntry& entry : entries) {
    if (entry.path_is(path)) return &entry;
  }
  return nullptr;
}

// An Escape press without any modifier, taken out of the events.
bool take_plain_escape(shell::InputEventList& events) {
  // Only the press counts, so releasing Escape closes nothing, and Escape with a modifier stays in
  // the list for others to read.
  const auto escape = std::find_if(events.begin(), events.end(), [](const shell::InputEvent& event) {
    return event.kind == shell::InputEventKind::Key && event.pressed && event.key == shell::Key::Escape &&
           event.modifiers == shell::Modifiers{};
  });
  if (escape == events.end()) return false;
  // Removes just the first match. From Tab, Escape, Escape the list keeps Tab and one Escape, so
  // one call closes at most one dialog.
  events.erase(escape);
  return true;
}

}  // namespace

// Takes a snapshot of what the menu rows depend on. With nothing selected, or with two items,
// every single_ field comes out false; with two, has_selection is still true.
NativeContextMenuState NativeQuillmereApp::context_menu_state() const {
  NativeContextMenuState menu;
  const std::vector<fs::path>& selected = state.selected_paths;
  menu.has_selection = !selected.empty();
  const bool single = selected.size() == 1;
  const FileEntry* entry = single ? entry_at(state.entries, selected.front()) : nullptr;
  // What the location pages list (a volume of This PC, a recent file of
  // Home) is no entry of the folder state: the disk says what it is.
  std::error_code error;
  // A listed entry answers from memory, and the disk is asked only for a single path that has no
  // entry. The error_code overload turns a vanished or unreadable path into false instead of an
  // exception.
  menu.single_folder_selected =
      entry != nullptr ? entry->is_dir : single && fs::is_directory(selected.front(), error);
  menu.single_item_outside_trash = single && location_kind != NativeLocationKind::Trash;
  menu.location_is_folder = location_kind == NativeLocationKind::Folder;
  // For an unlisted path the cheap name test runs before the disk is touched. symlink_status does
  // not follow links, so a link to an archive is not offered for extraction here.
  menu.single_extractable_archive =
      entry != nullptr ? !entry->is_dir && entry->kind == FileKind::Archive
                       : single && native_is_extractable_archive_path(selected.front()) &&
                             fs::is_regular_file(fs::symlink_status(selected.front(), error));
  // The same three conditions that eject_selected_drive_with checks before it starts; keep both in
  // step, or the menu will offer an eject that is then refused.
  menu.single_mounted_volume_selected = single && location_kind == NativeLocationKind::ThisPc &&
                                        contains_path(volumes.this_pc_volume_roots, selected.front());
  // A menu opens at once on a large selection: its commands still refuse a
  // mount point among it when they run.
  menu.connection_selected = selected_connection(64).has_value();
  menu.single_network_share_selected = location_kind == NativeLocationKind::Network && single_network_share_selected();
  menu.operation_pending = state.open_operation_count() > 0;
  menu.can_undo = undo_is_possible(false);
  menu.can_redo = undo_is_possible(true);
  return menu;
}

bool NativeQuillmereApp::selected_paths_are_quick_access_pinned() const {
  const std::vector<fs::path>& selected = state.selected_paths;
  // std::all_of is true for an empty range, so without this line an empty selection would count as
  // pinned.
  if (selected.empty()) return false;
  return std::all_of(selected.begin(), selected.end(),
                     [&](const fs::path& path) { return contains_path(folder_lists.quick_access_pins, path); });
}

// The rows are fixed here from the current selection and are not rebuilt while the popup stays
// open. Without a position, show_dialogs passes no top-left corner to the window.
void NativeQuillmereApp::begin_show_more_options(std::optional<std::pair<std::int32_t, std::int32_t>> position) {
  NativeLegacyContextMenuDialog popup = native_legacy_context_menu_dialog_for_quick_access_selection(
      context_menu_state(), selected_paths_are_quick_access_pinned());
  popup.position = position;
  dialogs.command_popup = std::move(popup);
  // show_dialogs clears this flag on the popup's first draw and hands its old value to the
  // outside-press test, so that test can tell the opening frame from later ones.
  dialogs.command_popup_just_opened = true;
  status.status_message = native_text("status.more_options_opened");
  status.error_message.reset();
}

// Shares the command_popup slot with begin_show_more_options, so opening either list replaces the
// other.
void NativeQuillmereApp::begin_compression_options(std::optional<std::pair<std::int32_t, std::int32_t>> position) {
  NativeLegacyContextMenuDialog popup = native_compression_options_dialog(context_menu_state());
  popup.position = position;
  dialogs.command_popup = std::move(popup);
  dialogs.command_popup_just_opened = true;
  status.status_message = native_text("status.compression_formats_opened");
  status.error_message.reset();
}

void NativeQuillmereApp::handle_context_menu_command(const NativeQuillmereCommand& command,
                                                     std::optional<std::pair<float, float>> pointer) {
  const bool popup =
      command.kind == NativeCommandKind::ShowMoreOptions || command.kind == NativeCommandKind::ShowCompressionOptions;
  // Only the two commands that open a popup can use the pointer. All other commands, and these two
  // when no pointer position is known, take the ordinary command path.
  if (!popup || !pointer) {
    handle_ui_command(command);
    return;
  }
  const auto position = native_legacy_context_menu_position(pointer->first, pointer->second);
  if (command.kind == NativeCommandKind::ShowMoreOptions) {
    begin_show_more_options(position);
  } else {
    begin_compression_options(position);
  }
}

// Success means only that the job has started; how the eject ended is known when
// take_volume_eject_result collects it. The eject function is passed in, so the checks and the job
// handling do not depend on how a volume is ejected.
Status NativeQuillmereApp::eject_selected_drive_with(std::function<Status(const fs::path&)> eject) {
  const std::vector<fs::path>& selected = state.selected_paths;
  if (location_kind != NativeLocationKind::ThisPc || selected.size() != 1 ||
      !contains_path(volumes.this_pc_volume_roots, selected.front())) {
    return fail(ErrorKind::InvalidInput, "select an ejectable volume in Locations");
  }
  // volume_eject holds a single job. Starting a second would overwrite the first, and its result
  // would never be collected.
  if (volume_eject) return fail(ErrorKind::InvalidInput, "wait until the volume being ejected is done");
  // A copy, because the job outlives this call and the selection may change while it runs.
  const fs::path volume = selected.front();
  // The tools may wait on a spinning drive for half a minute: the eject runs
  // on a job of its own and take_volume_eject_result finishes it.
  NativeSystemRequestJob job = native_start_system_request(
      NativeSystemRequestKind::Eject,
      [volume, eject = std::move(eject)](const std::atomic<bool>&) { return eject(volume); });
  // The path and label travel with the job, so the finish acts on the volume that was ejected and
  // not on whatever is selected by then.
  job.path = volume;
  job.label = native_path_title(volume);
  volume_eject = std::move(job);
  return {};
}

Status NativeQuillmereApp::eject_selected_drive() {
  return eject_selected_drive_with([](const fs::path& volume) -> Status {
    platform::SysResult<platform::VolumeEjectResult> result =
        platform::eject_mounted_volume(volume, platform::current_mounts());
    // Two kinds of failure: the call itself failed with a system error, or it ran and the volume
    // was refused, in which case the refusal text becomes the error.
    if (!result) return fail_errno(result.error());
    if (!result->ejected) return fail(ErrorKind::Other, result->refusal);
    return {};
  });
}

// Returns true only while an eject is still running; no job, a refusal and a success all give
// false.
bool NativeQuillmereApp::take_volume_eject_result() {
  if (!volume_eject) return false;
  std::optional<Status> result = native_take_system_request_result(*volume_eject);
  if (!result) return true;
  // Moved out before the reset, since the path and label are needed below. The slot is emptied for
  // success and refusal alike, so another eject can start.
  const NativeSystemRequestJob job = std::move(*volume_eject);
  volume_eject.reset();
  if (!*result) {
    // A refusal keeps the volume listed; the tool's own words go to the error line.
    status.error_message = result->error().display_text();
    return false;
  }
  const fs::path& volume = job.path;
  std::erase_if(volumes.this_pc_volume_roots, [&](const fs::path& root) { return paths_equal(root, volume); });
  std::erase_if(volumes.network_volume_roots, [&](const fs::path& root) { return paths_equal(root, volume); });
  volumes.gio_network.forget(volume);
  forget_navigation_tree_volume(volume);
  // The user may have selected something else during the eject, so selection and keyboard focus
  // are dropped only if the ejected volume is still selected.
  if (contains_path(state.selected_paths, volume)) {
    items_view.file_list_keyboard_focus.reset();
    state.clear_selection();
  }
  status.status_message = native_format_text("status.ejected", {{"label", job.label}});
  status.toast = std::pair(*status.status_message, now());
  status.error_message.reset();
  return false;
}

Status NativeQuillmereApp::open_properties_for_selection() {
  if (state.selected_paths.size() != 1) {
    return fail(ErrorKind::InvalidInput, "select exactly one item for properties");
  }
  const fs::path path = state.selected_paths.front();
  const bool drive = native_properties_item_is_drive(location_kind, path, state.tree_root, volumes.this_pc_volume_roots,
                                                     volumes.network_volume_roots);
  Result<NativePropertiesSummary> summary = native_open_properties_summary(path, drive, {});
  // Returns before the dialog state is touched, so a failed read leaves an already open properties
  // dialog as it was.
  if (!summary) return std::unexpected(summary.error());
  native_open_properties_dialog(dialogs.properties, std::move(*summary));
  status.status_message = native_text("status.properties_opened");
  return {};
}

// Sets both lines: the status line names the failed action, while the error line carries the text
// of the I/O error.
void NativeQuillmereApp::begin_shortcut_error_dialog(const fs::path& path, const IoError& error) {
  dialogs.shortcut_error_dialog = native_shortcut_error_dialog_for_io_error(path, error);
  status.status_message = native_text("status.shortcut_failed");
  status.error_message = error.display_text();
}

}  // namespace quillmere::native

namespace quillmere::native {

namespace {

// The dialogs that close on Escape, in the order Escape closes them; Open
// with, Share and the two server dialogs come after these.
bool file_dialog_keeps_keyboard(const NativeQuillmereApp& app) {
  // Must list exactly the dialogs handled by the branches of take_dialog_keyboard: its last branch
  // assumes the command popup without testing for it.
  const NativeFileOperationDialogs& file_dialogs = app.file_operation_dialogs;
  return file_dialogs.delete_confirmation || file_dialogs.paste_conflict ||
         app.dialogs.properties.summary.has_value() || app.dialogs.command_popup.has_value();
}

}  // namespace

bool NativeQuillmereApp::dialog_keeps_keyboard() const { return top_modal_dialog().has_value(); }

// True means a dialog holds the keyboard. At most one dialog closes per call, the first open one
// in the order of the branches, so with a delete confirmation over the properties, Escape cancels
// the delete and leaves the properties open.
bool NativeQuillmereApp::take_dialog_keyboard(shell::InputEventList& events) {
  NativeFileOperationDialogs& file_dialogs = file_operation_dialogs;
  // take_system_dialog_keyboard goes first because it may take events out of the list; the plain
  // check for an open modal dialog is asked only if it returns false.
  if (!file_dialog_keeps_keyboard(*this)) return take_system_dialog_keyboard(events) || dialog_keeps_keyboard();
  // Without an Escape the keyboard is still held, and the other events stay in the list.
  if (!take_plain_escape(events)) return true;
  if (file_dialogs.delete_confirmation) {
    cancel_pending_delete();
  } else if (file_dialogs.paste_conflict) {
    cancel_pending_paste_conflict();
  } else if (dialogs.properties.summary) {
    dialogs.properties.summary.reset();  // closes silently
  } else {
    dialogs.command_popup.reset();
    status.status_message = native_text(native_dialog_frame(NativeDialogKind::LegacyContextMenu).escape_status_key);
  }
  return true;
}

}  // namespace quillmere::native
