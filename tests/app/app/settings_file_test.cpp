// The settings file a save writes, byte for byte: the stored forms are what
// earlier versions wrote and read, so any change here breaks a user's file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/support/temp_folder.h"
#include "native/app/startup.h"
#include "platform/settings_store.h"

namespace quillmere::native {
namespace {

// Builds a window whose next save has a predictable text. A save made while a folder is shown
// enters that folder in the recent folders, and the temp folder's path would then stand in the
// file, where the expected texts need fixed bytes. So the window leaves the folder for the Trash
// page first, and the two fixed paths are put in the list by hand.
std::unique_ptr<NativeQuillmereApp> app_on(const std::filesystem::path& folder) {
  NativeRunOptions options;
  options.initial_path = folder;
  options.initial_path_is_default = false;
  auto app = native_build_app(options);
  // Away from a folder, a save leaves the recent folders as they are.
  app->show_location_page(NativeLocationKind::Trash);
  app->folder_lists.recent_folders = {"/srv/recent/one", "/srv/recent/two"};
  return app;
}

// Saves the window into config/settings under the temp folder and gives back the bytes on disk.
// Callers may come with no config folder at all, as the first two tests do, or with a file already
// there, as the read-back test does; in that case the store is opened on the existing content and
// the save goes over it.
std::string saved_file(NativeQuillmereApp& app, const testing::TempFolder& folder) {
  const std::filesystem::path file = folder / "config" / "settings";
  platform::SettingsStore store = platform::SettingsStore::open(file);
  app.save_settings(store);
  // The values reach the disk with the flush, so it has to come before the file is read.
  EXPECT_TRUE(store.flush().has_value());
  // Binary mode keeps line ends as they are, so the comparison covers the exact bytes.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a window with untouched settings writes: a header line, then 26 keys in alphabetical order.
// Empty lists and the unset global view mode still get their key, with nothing after the equals
// sign. The width of the expanded text preview's file list has no start value and so no line here.
// A line break inside a value is written as a backslash and an n, as between the two recent
// folders, which keeps each setting on one line.
constexpr std::string_view kStartValuesFile =
    "quillmere-settings 1\n"
    "native_details_column_order=name,date_modified,type,size\n"
    "native_details_column_visibility=date_modified=1;type=1;size=1\n"
    "native_details_column_widths=name=420;date_modified=170;type=150;size=100\n"
    "native_details_pane_visible=false\n"
    "native_favorite_folder_paths=\n"
    "native_folder_options_browse_folders=same-window\n"
    "native_folder_options_privacy=recent-files=true;frequent-folders=true\n"
    "native_folder_options_search=indexed;system-directories=false;compressed=false\n"
    "native_folder_options_start_location=last-folder\n"
    "native_folder_options_view=show-hidden=false;show-extensions=false;show-git-checkout-excluded=false;full-path-"
    "title=false;show-status-bar=true;item-check-boxes=false;always-icons=false;thumbnail-icons=true;compact-view="
    "false;show-hover-bars=true;show-drive-letters=false;hide-empty-drives=true;hide-protected-os-files=true;preview-"
    "handlers=true;show-libraries=false;pop-up-descriptions=true;folder-tip-size=true\n"
    "native_global_file_view_mode_v1=\n"
    "native_navigation_favorites_section_mode=expanded\n"
    "native_navigation_favorites_split_height=156\n"
    "native_navigation_home_section_mode=expanded\n"
    "native_navigation_libraries_section_mode=expanded\n"
    "native_navigation_pane_visible=true\n"
    "native_navigation_quick_access_section_mode=expanded\n"
    "native_per_folder_view_modes_v1=\n"
    "native_preferred_icon_view_mode=large-icons\n"
    "native_preview_details_split_height=260\n"
    "native_preview_pane_visible=false\n"
    "native_preview_text_font_size=12\n"
    "native_quick_access_pinned_paths=\n"
    "native_recent_folders=/srv/recent/one\\n/srv/recent/two\n"
    "native_search_history=\n"
    "native_theme_mode=system\n";

// The same keys after the changes made in ChangedValuesAreWrittenAsBefore, plus the expanded
// preview's list width, which now has a value. Column widths are written as whole numbers, so
// 512.4 becomes 512, while pane heights and the list width keep their fraction (312.5, 190.25,
// 333.3). The tab between a view mode and its folder stays a plain tab; the line break between two
// such entries is escaped.
constexpr std::string_view kChangedValuesFile =
    "quillmere-settings 1\n"
    "native_details_column_order=size,name,type,date_modified\n"
    "native_details_column_visibility=date_modified=1;type=0;size=1\n"
    "native_details_column_widths=name=512;date_modified=170;type=150;size=88\n"
    "native_details_pane_visible=false\n"
    "native_expanded_text_preview_file_list_width=333.3\n"
    "native_favorite_folder_paths=/srv/favorites/one\n"
    "native_folder_options_browse_folders=own-window\n"
    "native_folder_options_privacy=recent-files=false;frequent-folders=true\n"
    "native_folder_options_search=always-contents;system-directories=false;compressed=true\n"
    "native_folder_options_start_location=this-pc\n"
    "native_folder_options_view=show-hidden=true;show-extensions=true;show-git-checkout-excluded=false;full-path-title="
    "false;show-status-bar=true;item-check-boxes=false;always-icons=false;thumbnail-icons=false;compact-view=true;show-"
    "hover-bars=true;show-drive-letters=false;hide-empty-drives=true;hide-protected-os-files=true;preview-handlers="
    "true;show-libraries=false;pop-up-descriptions=true;folder-tip-size=true\n"
    "native_global_file_view_mode_v1=tiles\n"
    "native_navigation_favorites_section_mode=closed\n"
    "native_navigation_favorites_split_height=190.25\n"
    "native_navigation_home_section_mode=compact\n"
    "native_navigation_libraries_section_mode=compact\n"
    "native_navigation_pane_visible=false\n"
    "native_navigation_quick_access_section_mode=closed\n"
    "native_per_folder_view_modes_v1=tiles\t/srv/a\\nlist\t/srv/b\n"
    "native_preferred_icon_view_mode=medium-icons\n"
    "native_preview_details_split_height=312.5\n"
    "native_preview_pane_visible=true\n"
    "native_preview_text_font_size=14\n"
    "native_quick_access_pinned_paths=/srv/pins/a\\n/srv/pins/b\n"
    "native_recent_folders=/srv/recent/one\\n/srv/recent/two\n"
    "native_search_history=report\\n2026 budget\n"
    "native_theme_mode=high-contrast\n";

TEST(SettingsFile, StartValuesAreWrittenAsBefore) {
  testing::TempFolder folder;
  auto app = app_on(folder.path());
  EXPECT_EQ(saved_file(*app, folder), kStartValuesFile);
}

TEST(SettingsFile, ChangedValuesAreWrittenAsBefore) {
  testing::TempFolder folder;
  auto app = app_on(folder.path());
  // Lies off a whole number on purpose: the file must say name=512.
  app->details_columns.details_column_widths.name = 512.4f;
  app->details_columns.details_column_widths.size = 88;
  // Hiding a column touches its visibility alone; the file still carries type=150 among the
  // widths.
  app->details_columns.details_column_visibility.type = false;
  // The parser gives an optional, and dereferencing it needs a valid order, so the text names the
  // four columns once each.
  app->details_columns.details_column_order =
      *NativeDetailsColumnOrder::from_storage_value("size,name,type,date_modified");
  app->folder_lists.quick_access_pins = {"/srv/pins/a", "/srv/pins/b"};
  app->folder_lists.favorite_folders = {"/srv/favorites/one"};
  app->search_box.search_history = {"report", "2026 budget"};
  app->theme.theme_mode = NativeWindows11ThemeMode::HighContrast;
  // The preferred icon mode and the global mode are separate settings, so they get different
  // values here, and a mix-up of the two keys would show.
  app->file_view.preferred_icon_view_mode = NativeFileViewMode::MediumIcons;
  app->file_view.global_view_mode = NativeFileViewMode::Tiles;
  app->right_pane.preview_details_split_height = 312.5f;
  app->navigation_pane.navigation_favorites_split_height = 190.25f;
  app->right_pane.preview_text_font_size = 14;
  // A float cannot hold 333.3 exactly, so this also pins that the number is written in its short
  // form and not with the float's stray digits.
  app->right_pane.expanded_text_preview_file_list_width = 333.3f;
  // These two fields together become two keys: a visible pane that does not show details is
  // written as native_details_pane_visible=false and native_preview_pane_visible=true.
  app->right_pane.right_pane_visible = true;
  app->right_pane.right_pane_shows_details = false;
  app->navigation_pane.navigation_pane_visible = false;
  app->navigation_pane.navigation_section_modes[kNavigationHomeSection] = NativeNavigationSectionMode::Compact;
  app->navigation_pane.navigation_section_modes[kNavigationQuickAccessSection] = NativeNavigationSectionMode::Closed;
  app->navigation_pane.navigation_section_modes[kNavigationLibrariesSection] = NativeNavigationSectionMode::Compact;
  app->navigation_pane.navigation_section_modes[kNavigationFavoritesSection] = NativeNavigationSectionMode::Closed;
  app->folder_options.folder_options_start_location = NativeFolderOptionsStartLocation::ThisPc;
  app->folder_options.folder_options_browse_folders = NativeFolderOptionsBrowseFoldersMode::OwnWindow;
  app->folder_options.folder_options_privacy.recent_files = false;
  app->folder_options.folder_options_view.show_hidden = true;
  app->folder_options.folder_options_view.show_extensions = true;
  app->folder_options.folder_options_view.compact_view = true;
  app->folder_options.folder_options_view.thumbnail_icons = false;
  // The window holds this setting as one text in its stored form, with real line breaks; they are
  // escaped on the way into the file.
  app->file_view.per_folder_view_modes_storage = "tiles\t/srv/a\nlist\t/srv/b";
  app->folder_options.folder_options_search.mode = NativeFolderOptionsSearchMode::AlwaysContents;
  app->folder_options.folder_options_search.compressed_files = true;
  EXPECT_EQ(saved_file(*app, folder), kChangedValuesFile);
}

// Read back into a fresh window, the file gives the same file again: every
// stored value is read into the field it was written from.
TEST(SettingsFile, AReadFileIsWrittenAgainUnchanged) {
  for (std::string_view file : {kStartValuesFile, kChangedValuesFile}) {
    testing::TempFolder folder;
    std::filesystem::create_directories(folder / "config");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the store opens it. It would not create the config folder itself, hence the line
    // before.
    std::ofstream(folder / "config" / "settings", std::ios::binary) << file;
    auto app = app_on(folder.path());
    // app_on fills in the same two folders the file names. Without clearing them, the test would
    // pass even if the recent folders were not read back.
    app->folder_lists.recent_folders.clear();
    app->restore_settings(platform::SettingsStore::open(folder / "config" / "settings"), std::nullopt);
    EXPECT_EQ(saved_file(*app, folder), file);
  }
}

}  // namespace
}  // namespace quillmere::native
