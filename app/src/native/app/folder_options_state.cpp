// The View Options dialog on the window: opening it on the window's options,
// taking its values over on OK and Apply, dropping them on Cancel, and the
// two buttons inside it that act at once.

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"
#include "native/preview_details/thumbnail_cache.h"

namespace quillmere::native {

void NativeQuillmereApp::open_folder_options_dialog() {
  system_dialogs.folder_options_dialog = native_folder_options_dialog_for_view_options(folder_options);
  status.status_message = native_text("status.folder_options_opened");
}

Status NativeQuillmereApp::apply_folder_options_dialog() {
  if (!system_dialogs.folder_options_dialog) {
    return fail(ErrorKind::InvalidInput, "folder options dialog is not open");
  }
  const NativeFolderOptionsDialog dialog = *system_dialogs.folder_options_dialog;
  const NativeFolderOptionsApplyEffects effects = native_apply_folder_options_dialog_values(dialog, folder_options);
  // Home is made again under the new privacy switches (its last list stays
  // shown until the walk reports, and what it no longer shows then leaves the
  // selection).
  if (location_kind == NativeLocationKind::Home) refresh_home_entries_snapshot();
  if (effects.hidden_items_changed || (effects.home_options_changed && location_kind == NativeLocationKind::Home)) {
    // Items the new options hide leave the selection.
    Result<NativeDisplayedEntries::View> shown = displayed_entries_view();
    if (!shown) return std::unexpected(shown.error());
    const NativeEntryList entries = shown->entries;
    if (std::erase_if(state.selected_paths, [&](const std::filesystem::path& path) {
          return std::none_of(entries.begin(), entries.end(), [&](const FileEntry& entry) { return entry.path_is(path); });
        }) != 0) {
      state.note_selection_changed();
    }
  }
  status.status_message = native_text("status.folder_options_applied");
  show_current_status_toast();
  status.error_message.reset();
  return {};
}

void NativeQuillmereApp::cancel_folder_options_dialog() {
  system_dialogs.folder_options_dialog.reset();
  status.status_message = native_text("status.folder_options_cancelled");
  status.error_message.reset();
}

Status NativeQuillmereApp::clear_icon_cache() {
  // The pictures in memory and the whole disk cache; announced either way.
  Status cleared = thumbnails.service.clear_all();
  status.status_message = native_text("status.icon_cache_cleared");
  show_current_status_toast();
  return cleared;
}

}  // namespace quillmere::native
