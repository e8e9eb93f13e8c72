/*
 * Checks the rows offered by the view menus, the labels that accessibility tools read for file
 * items, and the debug names of the navigation icons. The menu tests call the functions that build
 * the rows with a given current mode or set of options, then compare order, check marks and texts.
 * Texts that can be translated are looked up through the same localization keys or label methods,
 * so those checks do not depend on one wording.
 */
#include "native/file_list/file_view_menus.h"

#include <gtest/gtest.h>

#include <vector>

#include "native/localization/localization.h"
#include "native/navigation/navigation_icon_ids.h"

namespace quillmere::native {
namespace {

// Runs once for every possible current mode, since the order of the rows must not depend on which
// one is selected.
TEST(FileViewMenusTest, ModesFromTheLargestIconsDownThenTilesAndContent) {
  const std::vector<NativeFileViewMode::Value> expected{
      NativeFileViewMode::ExtraLargeIcons, NativeFileViewMode::LargeIcons, NativeFileViewMode::MediumIcons,
      NativeFileViewMode::SmallIcons,      NativeFileViewMode::List,       NativeFileViewMode::Details,
      NativeFileViewMode::Tiles,           NativeFileViewMode::Content};
  for (auto current : NativeFileViewMode::all) {
    const auto items = native_file_view_mode_menu_items(current);
    ASSERT_EQ(items.size(), expected.size());
    // Counting the marked rows catches both a menu with no mark and one with several; the check
    // inside the loop alone would pass if nothing were selected.
    int selected = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].mode, expected[i]);
      EXPECT_EQ(items[i].label, items[i].mode.menu_label());
      // The shortcut text must come from the command that the row stands for, so a changed key
      // binding shows up in the menu without a second table to update.
      EXPECT_EQ(items[i].shortcut, native_menu_shortcut_label(native_file_view_mode_command(items[i].mode)));
      EXPECT_TRUE(items[i].enabled);
      if (items[i].selected) {
        ++selected;
        EXPECT_EQ(items[i].mode, current);
      }
    }
    EXPECT_EQ(selected, 1);
  }
  EXPECT_EQ(native_file_view_mode_command(NativeFileViewMode::ExtraLargeIcons).kind,
            NativeCommandKind::SetExtraLargeIconsView);
  EXPECT_EQ(native_file_view_mode_command(NativeFileViewMode::Content).kind, NativeCommandKind::SetContentView);
}

// The Git row is added after the two fixed rows, so their positions are the same in both contexts.
// Its option is switched on here to show that outside Git the row is left out whatever its value.
// show_extensions keeps its default of false, hence the unchecked first row.
TEST(FileViewMenusTest, ShowGroupHasTheGitItemOnlyInAGitContext) {
  NativeViewOptions options;
  options.show_hidden = true;
  options.show_git_checkout_excluded = true;
  const auto outside = native_view_show_menu_items_for_git_context(options, false);
  ASSERT_EQ(outside.size(), 2u);
  EXPECT_EQ(outside[0].option, NativeViewShowOption::FileNameExtensions);
  EXPECT_FALSE(outside[0].checked);
  EXPECT_EQ(outside[0].label, native_text("view.file_name_extensions"));
  EXPECT_EQ(outside[1].option, NativeViewShowOption::HiddenItems);
  EXPECT_TRUE(outside[1].checked);
  const auto inside = native_view_show_menu_items_for_git_context(options, true);
  ASSERT_EQ(inside.size(), 3u);
  EXPECT_EQ(inside[2].option, NativeViewShowOption::GitCheckoutExcludedItems);
  EXPECT_TRUE(inside[2].checked);
  EXPECT_EQ(inside[2].label, native_text("view.git_checkout_excluded_items"));
}

// The item label joins the shown name, the word for selected if it applies, and the type, with
// commas between them. The name follows the extension option, so "report.txt" is read as "report"
// while extensions are hidden. The check box label names the action a click would take: Select
// when clear, Clear selection when set.
TEST(FileViewMenusTest, ItemAndCheckBoxAccessibilityLabels) {
  FileEntry report;
  report.name = "report.txt";
  report.set_path("/quillmere-missing-folder/report.txt");
  report.kind = FileKind::Document;
  NativeViewOptions hidden_extensions;
  NativeViewOptions shown_extensions;
  shown_extensions.show_extensions = true;
  const std::string document = "Text Document";
  const std::string selected = native_text("common.selected");

  EXPECT_EQ(native_file_item_accessibility_label(report, hidden_extensions, false), "report, " + document);
  EXPECT_EQ(native_file_item_accessibility_label(report, hidden_extensions, true),
            "report, " + selected + ", " + document);
  EXPECT_EQ(native_file_item_accessibility_label(report, shown_extensions, false), "report.txt, " + document);
  EXPECT_EQ(native_file_item_check_box_accessibility_label(report, hidden_extensions, false), "Select report");
  EXPECT_EQ(native_file_item_check_box_accessibility_label(report, shown_extensions, true),
            "Clear selection for report.txt");

  // A folder named as an application is announced as a package, not as a folder, and its .app
  // ending stays hidden even when extensions are shown.
  FileEntry app;
  app.name = "Tool.app";
  app.set_path("/quillmere-missing-folder/Tool.app");
  app.is_dir = true;
  app.kind = FileKind::Folder;
  EXPECT_EQ(native_file_item_accessibility_label(app, shown_extensions, false),
            "Tool, " + native_text("common.package"));
}

// The expected strings are spelled out, so renaming a variant or moving its text to another one
// fails here.
TEST(NavigationIconIdsTest, DebugTextsAreTheVariantNames) {
  EXPECT_EQ(native_debug_text(NativeNavigationIcon::Home), "Home");
  EXPECT_EQ(native_debug_text(NativeNavigationIcon::ThisPc), "ThisPc");
  EXPECT_EQ(native_debug_text(NativeNavigationIcon::UserFolder), "UserFolder");
  EXPECT_EQ(native_debug_text(NativeNavigationIcon::Videos), "Videos");
  EXPECT_EQ(native_debug_text(NativeNavigationIconTone::LightForeground), "LightForeground");
  EXPECT_EQ(native_debug_text(NativeNavigationFolderIconAssetId::FolderOpen), "FolderOpen");
  EXPECT_EQ(native_debug_text(NativeNavigationFolderIconAssetId::Pin), "Pin");
  EXPECT_EQ(native_debug_text(NativeNavigationDisclosureIconAssetId::Collapsed), "Collapsed");
  EXPECT_EQ(native_debug_text(NativeNavigationDisclosureIconAssetId::Expanded), "Expanded");
}

}  // namespace
}  // namespace quillmere::native
