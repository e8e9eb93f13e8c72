// The View Options dialog's model: built from the window's options, and the
// values it gives back.

#include "native/folder_options/folder_options_dialog.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using C = NativeFolderOptionsViewCheckboxKind;

// The option is stored as "show" but the box says "hide", so show_extensions = true must leave
// HideExtensions unticked. The tab is expected to be View even though nothing in the options asks
// for it.
TEST(FolderOptionsDialog, OpensOnTheViewTabWithHideExtensionsAsTheInverse) {
  NativeFolderOptionsState options;
  options.folder_options_view.show_extensions = true;
  options.folder_options_start_location = NativeFolderOptionsStartLocation::ThisPc;
  options.folder_options_search.compressed_files = true;
  const NativeFolderOptionsDialog dialog = native_folder_options_dialog_for_view_options(options);
  EXPECT_EQ(dialog.title, "View Options");
  EXPECT_EQ(dialog.selected_tab, NativeFolderOptionsTab::View);
  EXPECT_FALSE(dialog.checkbox(C::HideExtensions));
  // Compared with the option itself rather than a literal, so the check holds whatever the default
  // is.
  EXPECT_EQ(dialog.checkbox(C::ShowStatusBar), options.folder_options_view.show_status_bar);
  EXPECT_EQ(dialog.start_location, NativeFolderOptionsStartLocation::ThisPc);
  EXPECT_TRUE(dialog.search.compressed_files);
  EXPECT_EQ(dialog.tab_labels, (std::array<std::string, 3>{"General", "View", "Search"}));
  EXPECT_EQ(native_folder_options_tab_from_label("Search"), NativeFolderOptionsTab::Search);
  // Labels are matched with their exact letter case; a label that names no tab gives nothing
  // instead of a fallback tab.
  EXPECT_EQ(native_folder_options_tab_from_label("search"), std::nullopt);
}

TEST(FolderOptionsDialog, ApplyCopiesThePageValuesAndLeavesTheOthersAsTheWindowHasThem) {
  NativeFolderOptionsState options;
  // The dialog holds its own copy of the values from here on, which is why the window's options
  // can drift away from it before the apply.
  NativeFolderOptionsDialog dialog = native_folder_options_dialog_for_view_options(options);
  // Every switch of the dialog flipped, the View page's and the six others.
  for (bool& value : dialog.view_checkboxes) value = !value;
  dialog.browse_mode = NativeFolderOptionsBrowseFoldersMode::OwnWindow;
  dialog.show_recent_files = false;
  dialog.search.mode = NativeFolderOptionsSearchMode::AlwaysContents;
  // Meanwhile the window changed two switches without a control on the page.
  options.folder_options_view.item_check_boxes = true;
  options.folder_options_view.show_libraries = true;
  // Taken after the window's own changes and before the apply, so each comparison below tells a
  // value written by the dialog from one the window already had.
  const NativeViewOptions before = options.folder_options_view;

  const NativeFolderOptionsApplyEffects effects = native_apply_folder_options_dialog_values(dialog, options);
  const NativeViewOptions& after = options.folder_options_view;
  // show_hidden is among the flipped switches, and the caller learns of it through this flag.
  EXPECT_TRUE(effects.hidden_items_changed);
  EXPECT_TRUE(effects.home_options_changed);
  EXPECT_EQ(options.folder_options_browse_folders, NativeFolderOptionsBrowseFoldersMode::OwnWindow);
  EXPECT_FALSE(options.folder_options_privacy.recent_files);
  // The dialog's frequent folders value was not touched, so turning off recent files must not take
  // this one with it.
  EXPECT_TRUE(options.folder_options_privacy.frequent_folders);
  EXPECT_EQ(options.folder_options_search.mode, NativeFolderOptionsSearchMode::AlwaysContents);

  // The ten of the page took the dialog's values.
  EXPECT_EQ(after.always_icons, !before.always_icons);
  EXPECT_EQ(after.thumbnail_icons, !before.thumbnail_icons);
  EXPECT_EQ(after.compact_view, !before.compact_view);
  EXPECT_EQ(after.show_hidden, !before.show_hidden);
  // The inversion has to be undone on the way back: with show = true the box starts as hide =
  // false, is flipped to hide = true, and must be stored as show = false.
  EXPECT_EQ(after.show_extensions, !before.show_extensions);
  EXPECT_EQ(after.preview_handlers, !before.preview_handlers);
  EXPECT_EQ(after.show_hover_bars, !before.show_hover_bars);
  EXPECT_EQ(after.pop_up_descriptions, !before.pop_up_descriptions);
  EXPECT_EQ(after.folder_tip_size, !before.folder_tip_size);
  EXPECT_EQ(after.show_status_bar, !before.show_status_bar);
  // The six without a control, and the Git switch, are the window's own.
  EXPECT_EQ(after.show_libraries, before.show_libraries);
  EXPECT_EQ(after.hide_protected_os_files, before.hide_protected_os_files);
  // The dialog carries the flipped value of this switch too, so an apply that copied every
  // checkbox, and not just those on the page, would fail here.
  EXPECT_EQ(after.full_path_title, before.full_path_title);
  EXPECT_EQ(after.item_check_boxes, before.item_check_boxes);
  EXPECT_EQ(after.show_drive_letters, before.show_drive_letters);
  EXPECT_EQ(after.hide_empty_drives, before.hide_empty_drives);
  EXPECT_EQ(after.show_git_checkout_excluded, before.show_git_checkout_excluded);
}

TEST(FolderOptionsDialog, TheViewPageShowsTenSwitches) {
  std::size_t shown = 0;
  // The checkbox kinds double as indices from zero up to the count, so the cast relies on the enum
  // having no gaps.
  for (std::size_t at = 0; at < native_folder_options_view_checkbox_count; ++at) {
    if (native_folder_options_view_checkbox_is_on_view_page(static_cast<C>(at))) ++shown;
  }
  EXPECT_EQ(shown, 10u);
  // A kind can exist in the dialog's array without being shown, as this one does.
  EXPECT_FALSE(native_folder_options_view_checkbox_is_on_view_page(C::ItemCheckBoxes));
  EXPECT_EQ(native_folder_options_view_checkbox_label(C::HideExtensions), "Hide extensions for known file types");
}

}  // namespace
}  // namespace quillmere::native
