/*
 * Checks how a window's settings travel to a settings store and back, and how stored values meet
 * those of the command line. Most tests build a window on a temp folder, then either fill a store
 * in memory and restore from it, or save into a store and look at its keys. Restoring covers bad
 * input as well: values out of range are clamped, loosely written ones are read, and unreadable
 * ones leave the window's current value. The last two tests apply the settings through the
 * creation step, which also weighs the start location and the command line's pins and theme.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/support/temp_folder.h"
#include "native/app/app_creation.h"
#include "native/app/startup.h"
#include "native/app/stored_settings.h"
#include "native/per_folder_view/per_folder_view_modes.h"
#include "platform/settings_store.h"

namespace quillmere::native {
namespace {

// Leaves the window in the given folder, so a save enters that folder in the recent folders.
// Marking the path as not the default one means it counts as asked for.
std::unique_ptr<NativeQuillmereApp> app_on(const std::filesystem::path& folder) {
  NativeRunOptions options;
  options.initial_path = folder;
  options.initial_path_is_default = false;
  return native_build_app(options);
}

// Makes a store without a file, holding just the given keys; whatever a test leaves out is absent,
// which is not the same as stored empty.
platform::SettingsStore store_with(std::initializer_list<std::pair<std::string_view, std::string>> values) {
  platform::SettingsStore store;
  for (const auto& [key, value] : values) store.set(key, value);
  return store;
}

TEST(StoredSettings, AFirstSaveWritesEveryKeyButTheExpandedPreviewWidthUndraggedPanesAndTheBuildsUpdateSource) {
  testing::TempFolder folder;
  auto app = app_on(folder.path());
  platform::SettingsStore store;
  app->save_settings(store);
  // Pins the size of the table, so a new setting fails here until someone decides whether a first
  // save writes it. With the six exceptions below, 26 keys are written.
  ASSERT_EQ(native_stored_settings().size(), 32u);
  // The transparent comparison lets contains look up a setting's key without making a std::string
  // of it.
  const std::set<std::string, std::less<>> unwritten{"native_expanded_text_preview_file_list_width",
                                                     "native_navigation_pane_width",
                                                     "native_right_pane_width",
                                                     "native_update_host",
                                                     "native_web_site",
                                                     "native_update_certificate"};
  for (const NativeStoredSetting& setting : native_stored_settings()) {
    // Checks both directions: a listed key must be missing from the store and an unlisted one must
    // be there, even if its value is empty.
    EXPECT_EQ(store.get(setting.key).has_value(), !unwritten.contains(setting.key)) << setting.key;
  }
  EXPECT_EQ(store.get("native_details_column_widths"), "name=420;date_modified=170;type=150;size=100");
  EXPECT_EQ(store.get("native_theme_mode"), "system");
  EXPECT_EQ(store.get("native_global_file_view_mode_v1"), "");
  // The window never visited another folder; the save itself put the open one into the list.
  EXPECT_EQ(store.get("native_recent_folders"), folder.path().native());
  EXPECT_EQ(store.get("native_folder_options_search"), "indexed;system-directories=false;compressed=false");
}

TEST(StoredSettings, SavedValuesComeBack) {
  testing::TempFolder folder;
  auto first = app_on(folder.path());
  first->details_columns.details_column_widths.name = 512.4f;
  first->theme.theme_mode = NativeWindows11ThemeMode::Dark;
  first->right_pane.preview_details_split_height = 312.5f;
  first->right_pane.expanded_text_preview_file_list_width = 333;
  first->right_pane.right_pane_visible = true;
  first->right_pane.right_pane_shows_details = false;
  first->navigation_pane.navigation_section_modes[kNavigationFavoritesSection] = NativeNavigationSectionMode::Closed;
  first->folder_options.folder_options_view.show_hidden = true;
  first->folder_options.folder_options_search.compressed_files = true;
  first->file_view.global_view_mode = NativeFileViewMode::SmallIcons;
  first->search_box.search_history = {"report", "2026"};
  first->folder_lists.quick_access_pins = {folder.path()};
  // Both pane sizes are unset until given a value, and an unset one is not written, as the first
  // save above shows.
  first->layout.navigation_pane_size = 312.5f;
  first->layout.right_pane_size = 401;
  platform::SettingsStore store;
  first->save_settings(store);

  // A second, fresh window starts from the start values, so what it shows after the restore came
  // through the store.
  auto second = app_on(folder.path());
  second->restore_settings(store, std::nullopt);
  // Column widths are stored as whole numbers, so 512.4 comes back as 512, unlike the split height
  // below, which keeps its half.
  EXPECT_EQ(second->details_columns.details_column_widths.name, 512.0f);
  EXPECT_EQ(second->theme.theme_mode, NativeWindows11ThemeMode::Dark);
  EXPECT_EQ(second->right_pane.preview_details_split_height, 312.5f);
  EXPECT_EQ(second->right_pane.expanded_text_preview_file_list_width, 333.0f);
  EXPECT_TRUE(second->right_pane.right_pane_visible);
  EXPECT_FALSE(second->right_pane.right_pane_shows_details);
  EXPECT_EQ(second->navigation_pane.navigation_section_modes[kNavigationFavoritesSection],
            NativeNavigationSectionMode::Closed);
  EXPECT_TRUE(second->folder_options.folder_options_view.show_hidden);
  EXPECT_TRUE(second->folder_options.folder_options_search.compressed_files);
  EXPECT_EQ(second->file_view.global_view_mode, NativeFileViewMode::SmallIcons);
  // The first window set just the global mode. As small icons are an icon mode, the preferred icon
  // mode comes back as small icons too, and the grid gets the five columns that go with it.
  EXPECT_EQ(second->file_view.preferred_icon_view_mode, NativeFileViewMode::SmallIcons);
  EXPECT_EQ(second->file_view.file_view_grid_columns, 5u);
  EXPECT_EQ(second->search_box.search_history, (std::vector<std::string>{"report", "2026"}));
  EXPECT_EQ(second->folder_lists.quick_access_pins, (std::vector<std::filesystem::path>{folder.path()}));
  EXPECT_EQ(second->layout.navigation_pane_size, 312.5f);
  EXPECT_EQ(second->layout.right_pane_size, 401.0f);
}

TEST(StoredSettings, UnreadableValuesKeepTheStartValues) {
  testing::TempFolder folder;
  auto app = app_on(folder.path());
  // Differs from the start value, so the test can tell keeping the current theme from resetting it
  // when "purple" is read.
  app->theme.theme_mode = NativeWindows11ThemeMode::Light;
  // Each value fails for its own reason. The widths lack the name column, which voids the whole
  // value, though a missing date column is tolerated in the clamping test below. A font size of -3
  // is refused, not raised to the smallest size. Tiles are a view mode but no icon mode, section
  // modes must match in case, and the privacy names lack their full spelling.
  app->restore_settings(store_with({{"native_details_column_widths", "date_modified=150;type=120;size=80"},
                                    {"native_theme_mode", "purple"},
                                    {"native_preview_text_font_size", "-3"},
                                    {"native_preview_details_split_height", "nan"},
                                    {"native_quick_access_pinned_paths", "relative/only"},
                                    {"native_global_file_view_mode_v1", ""},
                                    {"native_preferred_icon_view_mode", "tiles"},
                                    {"native_navigation_home_section_mode", "Closed"},
                                    {"native_folder_options_privacy", "recent=false;frequent=false"},
                                    {"native_navigation_pane_width", "nan"},
                                    {"native_right_pane_width", "-40"}}),
                        std::nullopt);
  // A width that is not a number, or is negative, leaves the pane size unset instead of clamping
  // it.
  EXPECT_FALSE(app->layout.navigation_pane_size);
  EXPECT_FALSE(app->layout.right_pane_size);
  EXPECT_EQ(app->details_columns.details_column_widths, NativeDetailsColumnWidths{});
  EXPECT_EQ(app->theme.theme_mode, NativeWindows11ThemeMode::Light);
  EXPECT_EQ(app->right_pane.preview_text_font_size, 12.0f);
  EXPECT_EQ(app->right_pane.preview_details_split_height, 260.0f);
  // An empty value is how a missing global mode is stored, so it reads back as none.
  EXPECT_FALSE(app->file_view.global_view_mode);
  EXPECT_EQ(app->file_view.preferred_icon_view_mode, NativeFileViewMode::LargeIcons);
  EXPECT_EQ(app->navigation_pane.navigation_section_modes[kNavigationHomeSection],
            NativeNavigationSectionMode::Expanded);
  EXPECT_EQ(app->folder_options.folder_options_privacy, NativeFolderOptionsPrivacyOptions{});
}

// The per-folder view modes are read as a list: a folder named twice keeps
// its last line, unreadable lines go, and only the newest 200 folders stay.
TEST(StoredSettings, PerFolderViewModesAreReadDeduplicatedAndCapped) {
  testing::TempFolder folder;
  auto app = app_on(folder.path());
  // The trailing slash in the last line still names /srv/a, so "details" replaces its earlier
  // "tiles". With the bogus line gone, two folders remain ahead of the 205 added next.
  std::string stored = "tiles\t/srv/a\nbogus\t/srv/x\nlist\t/srv/b\ndetails\t/srv/a/\n";
  for (int i = 0; i < 205; ++i) stored += "content\t/many/" + std::to_string(i) + "\n";
  app->restore_settings(store_with({{"native_per_folder_view_modes_v1", stored}}), std::nullopt);
  const NativePerFolderViewModes modes =
      NativePerFolderViewModes::from_storage_value(app->file_view.per_folder_view_modes_storage, 1000);
  ASSERT_EQ(modes.entries().size(), 200u);
  // Of 207 folders the seven oldest go: /srv/a, /srv/b and /many/0 to /many/4, so /many/5 comes
  // first.
  EXPECT_EQ(modes.entries().front().first, "/many/5");
  EXPECT_EQ(modes.find("/srv/a"), std::nullopt);  // among the oldest, dropped
  app->restore_settings(store_with({{"native_per_folder_view_modes_v1", "tiles\t/srv/a\nlist\t/srv/b\ndetails\t/srv/a"}}),
                        std::nullopt);
  // The repeated folder moves to the place of its last line, behind /srv/b. The 200 folders of the
  // restore before are gone: a restore replaces the text and does not add to it.
  EXPECT_EQ(app->file_view.per_folder_view_modes_storage, "list\t/srv/b\ndetails\t/srv/a");
}

TEST(StoredSettings, ValuesAreClampedAndReadLeniently) {
  testing::TempFolder folder;
  auto app = app_on(folder.path());
  // Widths are held between bounds: 2000 comes down to 1200 and a type width of 50 goes up to 100,
  // while the missing date column gets its start width of 170. The font size of 40 comes down to
  // 32. Theme and start location are read despite outer spaces and capitals.
  app->restore_settings(store_with({{"native_details_column_widths", "name=2000;type=50;size=100"},
                                    {"native_theme_mode", " Dark "},
                                    {"native_preview_text_font_size", "40"},
                                    {"native_details_pane_visible", "TRUE"},
                                    {"native_preview_pane_visible", "false"},
                                    {"native_global_file_view_mode_v1", "tiles"},
                                    {"native_details_column_order", "size,type,name,date_modified"},
                                    {"native_folder_options_start_location", " This PC "},
                                    {"native_folder_options_view", "show-hidden=true;bogus=true;compact-view=yes"}}),
                         std::nullopt);
  EXPECT_EQ(app->details_columns.details_column_widths.name, 1200.0f);
  EXPECT_EQ(app->details_columns.details_column_widths.date_modified, 170.0f);
  EXPECT_EQ(app->details_columns.details_column_widths.type, 100.0f);
  EXPECT_EQ(app->theme.theme_mode, NativeWindows11ThemeMode::Dark);
  EXPECT_EQ(app->right_pane.preview_text_font_size, 32.0f);
  // "false" for the preview pane leaves the details pane shown.
  EXPECT_TRUE(app->right_pane.right_pane_visible);
  EXPECT_TRUE(app->right_pane.right_pane_shows_details);
  // A restored global mode also becomes the view of the open folder. Tiles are no icon mode, so
  // the preferred icon mode stays at large icons.
  EXPECT_EQ(app->file_view.view_mode, NativeFileViewMode::Tiles);
  EXPECT_EQ(app->file_view.preferred_icon_view_mode, NativeFileViewMode::LargeIcons);
  EXPECT_EQ(app->file_view.file_view_grid_columns, 1u);
  EXPECT_EQ(app->details_columns.details_column_order.to_storage_value(), "size,type,name,date_modified");
  EXPECT_EQ(app->folder_options.folder_options_start_location, NativeFolderOptionsStartLocation::ThisPc);
  EXPECT_TRUE(app->folder_options.folder_options_view.show_hidden);
  // "yes" does not count as true. Neither it nor the unknown name before it spoils the rest of the
  // value, as show-hidden is still taken.
  EXPECT_FALSE(app->folder_options.folder_options_view.compact_view);

  // A valid column order of the command line wins over the stored one.
  NativeDetailsColumnOrder command_line = *NativeDetailsColumnOrder::from_storage_value("type,size,name,modified");
  app->restore_settings(store_with({{"native_details_column_order", "size,type,name,date_modified"}}), command_line);
  EXPECT_EQ(app->details_columns.details_column_order, command_line);
}

TEST(StoredSettings, TheWebSiteLinkTakesOnlyAWebAddress) {
  testing::TempFolder folder;
  struct Case {
    const char* stored;
    std::string address;
  };
  // Expected addresses are compared with the build's own, so the test holds whichever address the
  // build carries.
  const std::string built(native_default_web_site());
  // Outer spaces are trimmed, and an address needs http or https followed by a host without
  // spaces. Other text falls back to the build's address, but an empty value is a choice of its
  // own and is kept.
  const Case cases[] = {
      {" https://example.org/quillmere ", "https://example.org/quillmere"},
      {"http://example.org", "http://example.org"},
      {"", ""},  // the link taken away
      {"file:///etc/passwd", built},
      {"https://", built},
      {"https:///path", built},
      {"https://exa mple.org", built},
      {"javascript:alert(1)", built},
      {"--help", built},
  };
  // A new window for each case keeps one address from carrying over into the next.
  for (const Case& c : cases) {
    auto app = app_on(folder.path());
    app->restore_settings(store_with({{"native_web_site", c.stored}}), std::nullopt);
    EXPECT_EQ(app->web_site, c.address) << c.stored;
    // Written back only while it differs from the build's own.
    platform::SettingsStore store;
    app->save_settings(store);
    // An emptied link is written as an empty value, unless the build's own address is empty as
    // well; that is how it stays away after a restart.
    EXPECT_EQ(store.get("native_web_site").has_value(), c.address != built) << c.stored;
  }
}

TEST(StoredSettings, RecentFoldersKeepTheTenNewest) {
  testing::TempFolder folder;
  auto app = app_on(folder.path());
  platform::SettingsStore store;
  // Eleven visits, each saved, push visited-0 out of a list of ten and leave visited-10 in front
  // and visited-1 at the end.
  for (int i = 0; i < 11; ++i) {
    std::filesystem::path visited = folder.folder("visited-" + std::to_string(i));
    ASSERT_TRUE(app->navigate_to_with_history(visited));
    app->save_settings(store);
  }
  // Saving again in the same folder must not enter it twice, or visited-1 would drop off the end.
  app->save_settings(store);
  std::vector<std::filesystem::path> stored = app->folder_lists.recent_folders;
  ASSERT_EQ(stored.size(), 10u);
  EXPECT_EQ(stored.front(), folder / "visited-10");
  EXPECT_EQ(stored.back(), folder / "visited-1");

  // Saving while a page is shown leaves the list alone.
  app->show_location_page(NativeLocationKind::Trash);
  // Deletes a folder that is still in the list, so the check also shows that a save from a page
  // does not drop a missing folder.
  std::filesystem::remove_all(folder / "visited-9");
  app->save_settings(store);
  EXPECT_EQ(app->folder_lists.recent_folders, stored);
}

TEST(Creation, CommandLinePinsReplaceStoredOnesAndTheStartLocationRuleApplies) {
  testing::TempFolder folder;
  std::filesystem::path last = folder.folder("last");
  auto app = app_on(folder.path());
  // The newest recent folder does not exist, so the start falls through to the next one that does.
  // No start location is stored, which leaves the start value, the last folder.
  platform::SettingsStore store = store_with({{"native_quick_access_pinned_paths", "/b"},
                                              {"native_recent_folders", "/no/such/folder\n" + last.native()}});
  NativeAppCreatorOptions options;
  options.quick_access_pins = {"/a", "relative"};
  options.initial_path_is_default = true;
  native_apply_creation_settings(*app, options, &store);
  // The command line's pins take the place of /b instead of joining it, and the relative path is
  // dropped.
  EXPECT_EQ(app->folder_lists.quick_access_pins, (std::vector<std::filesystem::path>{"/a"}));
  EXPECT_EQ(app->state.current_path, last);

  // Started with a folder, the start location is ignored.
  auto with_folder = app_on(folder.path());
  options.initial_path_is_default = false;
  native_apply_creation_settings(*with_folder, options, &store);
  EXPECT_EQ(with_folder->state.current_path, folder.path());

  auto home_start = app_on(folder.path());
  options.initial_path_is_default = true;
  // A stored start location of home opens the Home page instead of a folder.
  platform::SettingsStore home_store = store_with({{"native_folder_options_start_location", "home"}});
  native_apply_creation_settings(*home_start, options, &home_store);
  EXPECT_EQ(home_start->location_kind, NativeLocationKind::Home);
}

TEST(Creation, TheStoredThemeAppliesUnlessTheCommandLineGivesOne) {
  testing::TempFolder folder;
  platform::SettingsStore store = store_with({{"native_theme_mode", "dark"}});
  NativeAppCreatorOptions options;
  auto plain = app_on(folder.path());
  native_apply_creation_settings(*plain, options, &store);
  EXPECT_EQ(plain->theme.theme_mode, NativeWindows11ThemeMode::Dark);

  // Even a stored "system" would overwrite the command line's theme if it were applied.
  platform::SettingsStore system_store = store_with({{"native_theme_mode", "system"}});
  options.theme_mode = NativeWindows11ThemeMode::HighContrast;
  auto given = app_on(folder.path());
  // app_on passes no theme on, so the window is given the command line's theme by hand before the
  // creation step runs.
  given->theme.theme_mode = options.theme_mode;
  native_apply_creation_settings(*given, options, &system_store);
  EXPECT_EQ(given->theme.theme_mode, NativeWindows11ThemeMode::HighContrast);
}

}  // namespace
}  // namespace quillmere::native
