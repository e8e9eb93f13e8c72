/*
 * Carries the folder options into an editable dialog value and back. Opening copies the stored
 * options and the translated labels into the dialog, so edits touch nothing until the apply
 * function writes them to the options and reports which kinds of change need a follow-up. Tabs and
 * checkbox kinds double as array positions, which ties the key tables, the dialog's arrays and the
 * enumerators to one order. Both directions reach the stored flags through the same kind-to-flag
 * mapping, with the extensions checkbox handled apart because its meaning is inverted.
 */
#include "native/folder_options/folder_options_dialog.h"

#include <algorithm>

#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

using C = NativeFolderOptionsViewCheckboxKind;

// Indexed by the tab's numeric value, and an index is cast back to a tab when a label is looked
// up, so the order has to follow the enumerators.
constexpr std::array<std::string_view, 3> kTabKeys = {
    "dialog.folder_options.general", "dialog.folder_options.view", "dialog.folder_options.search"};

// Indexed by the checkbox kind's numeric value. A new kind needs its key at the same position:
// with too few strings the array still compiles and its tail holds empty keys.
constexpr std::array<std::string_view, native_folder_options_view_checkbox_count> kCheckboxKeys = {
    "dialog.folder_options.always_icons",       "dialog.folder_options.file_icon_on_thumbnails",
    "dialog.folder_options.compact_view",       "dialog.folder_options.show_hidden",
    "dialog.folder_options.hide_extensions",    "dialog.folder_options.preview_handlers",
    "dialog.folder_options.show_libraries",     "dialog.folder_options.show_hover_bars",
    "dialog.folder_options.popup_descriptions", "dialog.folder_options.folder_tip_size",
    "dialog.folder_options.hide_protected_os",  "dialog.folder_options.full_path_title",
    "dialog.folder_options.show_status_bar",    "dialog.folder_options.item_check_boxes",
    "dialog.folder_options.show_drive_letters", "dialog.folder_options.hide_empty_drives",
};

// The view flag behind each kind but HideExtensions, which is the inverse
// of show extensions.
bool* view_flag(NativeViewOptions& view, C kind) {
  switch (kind) {
    case C::AlwaysIcons: return &view.always_icons;
    case C::FileIconOnThumbnails: return &view.thumbnail_icons;
    case C::CompactView: return &view.compact_view;
    case C::ShowHidden: return &view.show_hidden;
    // Null sends the callers to their own handling of show_extensions, since a plain pointer could
    // not express the inversion.
    case C::HideExtensions: return nullptr;
    case C::PreviewHandlers: return &view.preview_handlers;
    case C::ShowLibraries: return &view.show_libraries;
    case C::ShowHoverBars: return &view.show_hover_bars;
    case C::PopupDescriptions: return &view.pop_up_descriptions;
    case C::FolderTipSize: return &view.folder_tip_size;
    case C::HideProtectedOs: return &view.hide_protected_os_files;
    case C::FullPathTitle: return &view.full_path_title;
    case C::ShowStatusBar: return &view.show_status_bar;
    case C::ItemCheckBoxes: return &view.item_check_boxes;
    case C::ShowDriveLetters: return &view.show_drive_letters;
    case C::HideEmptyDrives: return &view.hide_empty_drives;
  }
  return nullptr;
}

}  // namespace

std::string native_folder_options_tab_label(NativeFolderOptionsTab tab) {
  // The index is clamped to the table: a tab value of 3 becomes min(3, 2) = 2 and gets the last
  // label instead of reading past the end.
  return native_text(kTabKeys[std::min<std::size_t>(static_cast<std::size_t>(tab), kTabKeys.size() - 1)]);
}

std::optional<NativeFolderOptionsTab> native_folder_options_tab_from_label(std::string_view label) {
  for (std::size_t at = 0; at < kTabKeys.size(); ++at) {
    // Compared with the translated text, so a label made in another language may not be found; of
    // two equal labels the first tab wins.
    if (native_text(kTabKeys[at]) == label) return static_cast<NativeFolderOptionsTab>(at);
  }
  return std::nullopt;
}

std::string_view native_folder_options_view_checkbox_key(NativeFolderOptionsViewCheckboxKind kind) {
  // Clamped like the tab index, so a value past the table yields the last key.
  return kCheckboxKeys[std::min<std::size_t>(static_cast<std::size_t>(kind), kCheckboxKeys.size() - 1)];
}

std::string native_folder_options_view_checkbox_label(NativeFolderOptionsViewCheckboxKind kind) {
  return native_text(native_folder_options_view_checkbox_key(kind));
}

bool native_folder_options_view_checkbox_is_on_view_page(NativeFolderOptionsViewCheckboxKind kind) {
  const auto& page = native_folder_options_view_page_checkboxes;
  return std::find(page.begin(), page.end(), kind) != page.end();
}

NativeFolderOptionsDialog native_folder_options_dialog_for_view_options(const NativeFolderOptionsState& options) {
  NativeFolderOptionsDialog dialog;
  dialog.title = native_text("dialog.folder_options.title");
  for (std::size_t at = 0; at < kTabKeys.size(); ++at) dialog.tab_labels[at] = native_text(kTabKeys[at]);
  dialog.start_location_labels = {native_text("dialog.folder_options.home"), native_text("dialog.folder_options.this_pc"),
                                  native_text("dialog.folder_options.last_folder")};
  dialog.browse_labels = {native_text("dialog.folder_options.same_window"),
                          native_text("dialog.folder_options.own_window")};
  dialog.search_mode_labels = {native_text("dialog.folder_options.search_indexed"),
                               native_text("dialog.folder_options.search_always")};
  dialog.selected_tab = NativeFolderOptionsTab::View;
  dialog.start_location = options.folder_options_start_location;
  dialog.browse_mode = options.folder_options_browse_folders;
  dialog.show_recent_files = options.folder_options_privacy.recent_files;
  dialog.show_frequent_folders = options.folder_options_privacy.frequent_folders;
  dialog.search = options.folder_options_search;
  // A copy, because the options are const here and the flag lookup takes a mutable reference.
  NativeViewOptions view = options.folder_options_view;
  for (std::size_t at = 0; at < native_folder_options_view_checkbox_count; ++at) {
    const C kind = static_cast<C>(at);
    const bool* flag = view_flag(view, kind);
    // With show_extensions true and no flag pointer, the hide-extensions box starts cleared.
    dialog.view_checkboxes[at] = flag ? *flag : !view.show_extensions;
  }
  return dialog;
}

std::array<std::string, 3> native_folder_options_dialog_button_labels() {
  return {native_text("common.ok"), native_text("common.cancel"), native_text("common.apply")};
}

NativeFolderOptionsApplyEffects native_apply_folder_options_dialog_values(const NativeFolderOptionsDialog& dialog,
                                                                          NativeFolderOptionsState& options) {
  NativeFolderOptionsApplyEffects effects;
  const NativeFolderOptionsPrivacyOptions privacy{dialog.show_recent_files, dialog.show_frequent_folders};
  // Compared before the stored privacy options are overwritten below; afterwards the two would be
  // equal.
  effects.home_options_changed = !(privacy == options.folder_options_privacy);
  options.folder_options_start_location = dialog.start_location;
  options.folder_options_browse_folders = dialog.browse_mode;
  options.folder_options_privacy = privacy;
  options.folder_options_search = dialog.search;
  NativeViewOptions& view = options.folder_options_view;
  // Both old values are saved first because the loop writes through `view` into the stored options
  // themselves.
  const bool hidden_before = view.show_hidden;
  const bool protected_before = view.hide_protected_os_files;
  // Only the kinds on the View page are written back. The dialog holds a value for the other kinds
  // too, but their stored flags stay as they were.
  for (const C kind : native_folder_options_view_page_checkboxes) {
    if (kind == C::HideExtensions) {
      view.show_extensions = !dialog.checkbox(kind);
    } else if (bool* flag = view_flag(view, kind)) {
      *flag = dialog.checkbox(kind);
    }
  }
  // Compares the end result, not the clicks: show_hidden going from false to true sets it, while a
  // change of compact_view alone leaves it false.
  effects.hidden_items_changed = view.show_hidden != hidden_before || view.hide_protected_os_files != protected_before;
  return effects;
}

}  // namespace quillmere::native
