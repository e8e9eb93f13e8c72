// The layout's commands and the drop onto the window, on real folders: the
// panes shown and hidden, the focus regions, pins and favorites, and files
// dropped from outside queued as copies into the shown folder.

#include <gtest/gtest.h>

#include "app/app/window_test_support.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;

shell::InputEvent dropped(const fs::path& path, float x = 10, float y = 10) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::FileDropped;
  event.text = path.native();
  event.x = x;
  event.y = y;
  return event;
}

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

TEST(WindowDrop, DroppedFilesAreQueuedAsCopiesIntoTheShownFolder) {
  quillmere::testing::TempFolder temp;
  const fs::path shown = temp.folder("shown");
  const fs::path a = temp.file("elsewhere/a.txt", "a");
  const fs::path b = temp.file("elsewhere/b.txt", "b");
  auto app = testing::app_on(shown);
  testing::RecordingFrame frame;
  frame.list = {dropped(a), dropped(b), testing::press(shell::Key::A)};
  app->capture_dropped_files(frame);
  // The drop events are taken out of the frame's input; others stay.
  EXPECT_EQ(frame.list.size(), 1u);
  ASSERT_TRUE(app->layout.external_drop_request);
  app->apply_window_drop();
  EXPECT_FALSE(app->layout.external_drop_request);
  const auto& entries = app->state.operation_queue.entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].operation.kind, FileOperationKind::Copy);
  EXPECT_EQ(entries[0].operation.source, a);
  EXPECT_EQ(entries[0].operation.destination, shown / "a.txt");
  EXPECT_EQ(entries[1].operation.destination, shown / "b.txt");
  EXPECT_EQ(app->status.status_message, "2 operations pending.");

  // The same files again: the queued names are avoided.
  frame.list = {dropped(a)};
  app->capture_dropped_files(frame);
  app->apply_window_drop();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_NE(entries[2].operation.destination, shown / "a.txt");
}

TEST(WindowDrop, DropsThatCopyNothing) {
  quillmere::testing::TempFolder temp;
  const fs::path shown = temp.folder("shown");
  const fs::path inside = temp.file("shown/here.txt", "x");
  auto app = testing::app_on(shown);
  const auto drop = [&](std::vector<fs::path> paths) {
    testing::RecordingFrame frame;
    for (const fs::path& path : paths) frame.list.push_back(dropped(path));
    app->capture_dropped_files(frame);
    app->apply_window_drop();
  };
  drop({inside});  // already here
  EXPECT_TRUE(app->state.operation_queue.entries.empty());
  app->status.status_message = "before";
  drop({shown});  // the folder itself
  EXPECT_TRUE(app->state.operation_queue.entries.empty());
  EXPECT_FALSE(app->status.status_message);
  drop({temp / "gone.txt"});  // no longer there: an error, nothing queued
  EXPECT_TRUE(app->state.operation_queue.entries.empty());
  EXPECT_TRUE(app->status.error_message);
  app->show_location_page(NativeLocationKind::Home);
  drop({temp.file("other.txt", "o")});  // Home is not a folder to copy into
  EXPECT_TRUE(app->state.operation_queue.entries.empty());
}

TEST(WindowDrop, AFolderRowUnderThePointerTakesTheDrop) {
  quillmere::testing::TempFolder temp;
  const fs::path shown = temp.folder("shown");
  const fs::path target = temp.folder("shown/target");
  const fs::path a = temp.file("elsewhere/a.txt", "a");
  auto app = testing::app_on(shown);
  testing::RecordingFrame frame;
  frame.list = {dropped(a, 50, 105)};
  app->capture_dropped_files(frame);
  EXPECT_FALSE(app->handle_external_drop_on_folder_rect(NativeRect{0, 0, 100, 100}, target));  // not under it
  EXPECT_TRUE(app->handle_external_drop_on_folder_rect(NativeRect{0, 100, 100, 122}, target));
  app->apply_window_drop();  // nothing left for the shown folder
  ASSERT_EQ(app->state.operation_queue.entries.size(), 1u);
  EXPECT_EQ(app->state.operation_queue.entries[0].operation.destination, target / "a.txt");
}

TEST(WindowDrop, TenThousandDroppedPaths) {
  quillmere::testing::TempFolder temp;
  const fs::path shown = temp.folder("shown");
  auto app = testing::app_on(shown);
  testing::RecordingFrame frame;
  for (int i = 0; i < 10000; ++i) frame.list.push_back(dropped(temp.file("src/f" + std::to_string(i), "")));
  app->capture_dropped_files(frame);
  app->apply_window_drop();
  EXPECT_EQ(app->state.operation_queue.entries.size(), 10000u);
  EXPECT_EQ(app->status.status_message, "10000 operations pending.");
}

}  // namespace
}  // namespace quillmere::native
