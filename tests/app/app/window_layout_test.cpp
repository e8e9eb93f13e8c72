// The layout's commands on real folders: the panes shown and hidden, the
// focus regions, pins and favorites.

#include <gtest/gtest.h>

#include "app/app/window_test_support.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;

TEST(WindowLayout, PaneTogglesAndFocusRegions) {
  quillmere::testing::TempFolder temp;
  auto app = testing::app_on(temp.path());
  app->handle_ui_command(K::ToggleNavigationPane);
  EXPECT_FALSE(app->navigation_pane.navigation_pane_visible);
  EXPECT_EQ(app->status.status_message, "Navigation pane hidden.");
  ASSERT_TRUE(app->status.toast);

  app->handle_ui_command(K::ToggleDetailsPane);
  EXPECT_TRUE(app->right_pane.details_pane_shown());
  app->handle_ui_command(K::TogglePreviewPane);  // from details to the preview, still shown
  EXPECT_TRUE(app->right_pane.preview_pane_shown());
  app->handle_ui_command(K::TogglePreviewPane);
  EXPECT_FALSE(app->right_pane.right_pane_visible);
  EXPECT_EQ(app->status.status_message, "Preview pane hidden.");

  // The navigation pane is hidden: F6 from the address bar skips it.
  app->keyboard_focus.focus_region = NativeFocusRegion::AddressBar;
  app->handle_ui_command(K::FocusNextRegion);
  EXPECT_EQ(app->keyboard_focus.focus_region, NativeFocusRegion::ItemsView);
  EXPECT_EQ(app->keyboard_focus.focus_request, NativeFocusRegion::ItemsView);
  EXPECT_EQ(app->status.status_message, "Items view focused.");
  app->handle_ui_command(K::FocusPreviousRegion);
  EXPECT_EQ(app->keyboard_focus.focus_region, NativeFocusRegion::AddressBar);
  // F6 into the address bar edits it, with the path in it; on to the next
  // region the edit is given up and the path shown again.
  EXPECT_TRUE(app->address_bar.address_editing);
  EXPECT_TRUE(app->address_bar.address_focus_requested);
  EXPECT_EQ(app->address_bar.address_text, temp.path().native());
  EXPECT_EQ(app->status.status_message, "Address bar focused.");
  app->address_bar.address_text = "/somewhere/typed";
  app->handle_ui_command(K::FocusNextRegion);
  EXPECT_EQ(app->keyboard_focus.focus_region, NativeFocusRegion::ItemsView);
  EXPECT_FALSE(app->address_bar.address_editing);
  EXPECT_FALSE(app->address_bar.address_focus_requested);
  EXPECT_EQ(app->address_bar.address_text, temp.path().native());
}

TEST(WindowLayout, PinsFavoritesAndTheTreeFoldersPath) {
  quillmere::testing::TempFolder temp;
  const fs::path a = temp.folder("a");
  const fs::path b = temp.folder("b");
  const fs::path file = temp.file("f.txt", "x");
  auto app = testing::app_on(temp.path());
  std::vector<std::string> clipboard;
  app->window.write_clipboard_text = [&](const std::string& text) -> Status {
    clipboard.push_back(text);
    return {};
  };

  app->state.selected_paths = {a, file, b};
  app->handle_ui_command(K::PinToQuickAccess);
  EXPECT_EQ(app->status.status_message, "2 folders pinned to Quick access.");
  EXPECT_EQ(app->folder_lists.quick_access_pins, (std::vector<fs::path>{a, b}));
  app->handle_ui_command(K::PinToQuickAccess);
  EXPECT_EQ(app->status.status_message, "Selected folder already pinned to Quick access.");
  app->state.selected_paths = {file};
  app->handle_ui_command(K::PinToQuickAccess);
  EXPECT_EQ(app->status.error_message, "pin to Quick access requires a selected folder");
  app->state.selected_paths = {a};
  app->handle_ui_command(K::UnpinFromQuickAccess);
  EXPECT_EQ(app->status.status_message, "1 folder unpinned from Quick access.");
  EXPECT_EQ(app->folder_lists.quick_access_pins, (std::vector<fs::path>{b}));

  app->handle_ui_command(K::AddToFavorites);
  EXPECT_EQ(app->status.status_message, "1 folder added to Favorites.");
  app->handle_ui_command(K::AddToFavorites);
  EXPECT_EQ(app->status.status_message, "Selected folder already in Favorites.");
  EXPECT_EQ(app->folder_lists.favorite_folders, (std::vector<fs::path>{a}));
  app->state.selected_paths = {a, b};
  app->handle_ui_command(K::AddToFavorites);
  EXPECT_EQ(app->status.error_message, "add to Favorites requires one selected folder");

  app->navigation_tree.tree_focus_path = b;
  app->handle_ui_command(K::CopyNavigationFolderAsPath);
  EXPECT_EQ(clipboard, (std::vector<std::string>{"\"" + b.native() + "\""}));
  EXPECT_EQ(app->status.status_message, "1 item path copied.");
}

// The count of a large selection is kept between frames; every way the
// selection or the folder's entries change gives the count worked out afresh.
TEST(WindowLayout, TheCountOfALargeSelectionFollowsEveryChange) {
  const fs::path folder = "/large";
  std::vector<FileEntry> listed;
  for (int i = 0; i < 3000; ++i) {
    FileEntry entry;
    entry.name = "f" + std::to_string(10000 + i);
    entry.set_path(folder / entry.name);
    entry.size = 1000;
    listed.push_back(std::move(entry));
  }
  auto app = std::make_unique<NativeQuillmereApp>(NativeQuillmereState::from_entries(folder, listed),
                                                  std::chrono::steady_clock::now());
  std::vector<fs::path> first_2000;
  for (int i = 0; i < 2000; ++i) first_2000.push_back(listed[i].path());
  std::vector<std::string> seen;
  const auto expect_fresh = [&](std::size_t displayed) {
    const std::string fresh = native_status_bar_count_text(app->state.selected_paths, app->state.entries, displayed);
    EXPECT_EQ(app->selection_count_text(displayed), fresh);
    seen.push_back(fresh);
  };

  app->state.select_paths(first_2000);
  expect_fresh(3000);
  expect_fresh(3000);
  // A click that toggles one off, in place.
  app->state.select_path_with_mode(listed[5].path(), NativeSelectionMode::Toggle);
  expect_fresh(3000);
  // The folder's entries change under the same selection: a file grows.
  app->state.entries.change([&](std::vector<FileEntry>& entries) {
    entries[0].size = 5'000'000;
    return true;
  });
  expect_fresh(3000);
  // Pruned to what is still listed.
  app->state.entries.change([&](std::vector<FileEntry>& entries) {
    entries.erase(entries.begin() + 1500, entries.end());
    return true;
  });
  app->state.retain_selection_to_current_entries();
  expect_fresh(1500);
  app->state.select_paths(first_2000);
  expect_fresh(1500);
  app->state.clear_selection();
  expect_fresh(1500);
  // Each step says something new (paths no longer listed count but weigh nothing).
  EXPECT_EQ(seen, (std::vector<std::string>{"2000 items selected, 1,954 KB", "2000 items selected, 1,954 KB",
                                            "1999 items selected, 1,953 KB", "1999 items selected, 6,834 KB",
                                            "1499 items selected, 6,346 KB", "2000 items selected, 6,347 KB",
                                            "1500 items"}));
}

}  // namespace
}  // namespace quillmere::native
