#pragma once
// The View Options dialog's model: a working copy of the folder options that
// the window takes over only on OK or Apply, its tabs, its check boxes and
// their labels, and the step that copies the working values back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "native/folder_options/folder_options_values.h"

namespace quillmere::native {

enum class NativeFolderOptionsTab : std::uint8_t { General = 0, View = 1, Search = 2 };
std::string native_folder_options_tab_label(NativeFolderOptionsTab tab);
// The tab whose label in the current language is exactly `label`.
std::optional<NativeFolderOptionsTab> native_folder_options_tab_from_label(std::string_view label);

// The sixteen view switches of the dialog, in the order of their kinds.
enum class NativeFolderOptionsViewCheckboxKind : std::uint8_t {
  AlwaysIcons = 0,
  FileIconOnThumbnails = 1,
  CompactView = 2,
  ShowHidden = 3,
  HideExtensions = 4,  // the inverse of show extensions
  PreviewHandlers = 5,
  ShowLibraries = 6,
  ShowHoverBars = 7,
  PopupDescriptions = 8,
  FolderTipSize = 9,
  HideProtectedOs = 10,
  FullPathTitle = 11,
  ShowStatusBar = 12,
  ItemCheckBoxes = 13,
  ShowDriveLetters = 14,
  HideEmptyDrives = 15,
};
inline constexpr std::size_t native_folder_options_view_checkbox_count = 16;
std::string_view native_folder_options_view_checkbox_key(NativeFolderOptionsViewCheckboxKind kind);
std::string native_folder_options_view_checkbox_label(NativeFolderOptionsViewCheckboxKind kind);

// The ten switches the View page shows, in its order; the other six keep the
// window's values.
inline constexpr std::array<NativeFolderOptionsViewCheckboxKind, 10> native_folder_options_view_page_checkboxes = {
    NativeFolderOptionsViewCheckboxKind::AlwaysIcons,     NativeFolderOptionsViewCheckboxKind::FileIconOnThumbnails,
    NativeFolderOptionsViewCheckboxKind::CompactView,     NativeFolderOptionsViewCheckboxKind::ShowHidden,
    NativeFolderOptionsViewCheckboxKind::HideExtensions,  NativeFolderOptionsViewCheckboxKind::PreviewHandlers,
    NativeFolderOptionsViewCheckboxKind::ShowHoverBars,   NativeFolderOptionsViewCheckboxKind::PopupDescriptions,
    NativeFolderOptionsViewCheckboxKind::FolderTipSize,   NativeFolderOptionsViewCheckboxKind::ShowStatusBar,
};
bool native_folder_options_view_checkbox_is_on_view_page(NativeFolderOptionsViewCheckboxKind kind);

struct NativeFolderOptionsDialog {
  std::string title;
  std::array<std::string, 3> tab_labels;
  std::array<std::string, 3> start_location_labels;
  std::array<std::string, 2> browse_labels;
  std::array<std::string, 2> search_mode_labels;
  NativeFolderOptionsTab selected_tab = NativeFolderOptionsTab::View;
  NativeFolderOptionsStartLocation start_location = NativeFolderOptionsStartLocation::LastFolder;
  NativeFolderOptionsBrowseFoldersMode browse_mode = NativeFolderOptionsBrowseFoldersMode::SameWindow;
  bool show_recent_files = true;
  bool show_frequent_folders = true;
  NativeFolderOptionsSearchOptions search;
  // One working value per check-box kind, indexed by the kind.
  std::array<bool, native_folder_options_view_checkbox_count> view_checkboxes{};

  bool& checkbox(NativeFolderOptionsViewCheckboxKind kind) { return view_checkboxes[static_cast<std::size_t>(kind)]; }
  bool checkbox(NativeFolderOptionsViewCheckboxKind kind) const {
    return view_checkboxes[static_cast<std::size_t>(kind)];
  }
  bool operator==(const NativeFolderOptionsDialog&) const = default;
};

// A fresh dialog of the window's options, labels in the current language, on
// the View tab.
NativeFolderOptionsDialog native_folder_options_dialog_for_view_options(const NativeFolderOptionsState& options);

// "OK", "Cancel", "Apply" in the current language, in this order.
std::array<std::string, 3> native_folder_options_dialog_button_labels();

// What applying changed that the window must follow up.
struct NativeFolderOptionsApplyEffects {
  bool hidden_items_changed = false;
  bool home_options_changed = false;
};

// Copies the working values into `options`. The switches the View page does
// not show are left as the window has them now (they may have changed
// elsewhere while the dialog was open), and so is the Git switch.
NativeFolderOptionsApplyEffects native_apply_folder_options_dialog_values(const NativeFolderOptionsDialog& dialog,
                                                                          NativeFolderOptionsState& options);

}  // namespace quillmere::native
