// The Trash location: listing with deletion times, restore with hostile
// records, Empty Trash.

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/app/file_operation_test_app.h"
#include "trash/trash_origin.h"

namespace quillmere::native {
namespace {

using namespace testing_support;

struct Folders {
  testing::TempFolder temp;
  fs::path dst = temp.folder("dst");
  fs::path trash = temp.folder("home/.Trash");
};

// An item put into the trash folder with a record naming `origin`.
fs::path trashed(const testing::TempFolder& temp, const fs::path& folder, const char* name, const fs::path& origin) {
  const fs::path item = temp.file(fs::relative(folder / name, temp.path()), name);
  EXPECT_TRUE(record_trash_origin(item, origin));
  return item;
}

std::vector<fs::path> listed(NativeQuillmereApp& app) {
  std::vector<fs::path> paths;
  const auto shown = app.trash_displayed_entries();
  for (const FileEntry& entry : *shown) paths.push_back(entry.path());
  return paths;
}

TEST(TrashView, DeletedItemsListWithTheirDeletionTimeAndComeBack) {
  Folders f;
  const fs::path doomed = f.temp.file("dst/sub/doomed.txt", "d");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({doomed});
  ASSERT_TRUE(app->begin_delete_confirmation(false));
  ASSERT_TRUE(app->confirm_pending_delete());
  ASSERT_TRUE(run_until_idle(*app));
  // The original folder is gone meanwhile: the restore makes it again.
  fs::remove_all(f.dst / "sub");

  app->navigate_trash();
  EXPECT_EQ(app->location_kind, NativeLocationKind::Trash);
  EXPECT_EQ(app->status.status_message, "Trash selected.");
  const std::vector<FileEntry> entries = *app->trash_displayed_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path(), f.trash / "doomed.txt");
  ASSERT_TRUE(entries[0].modified);
  EXPECT_LT(std::chrono::system_clock::now() - *entries[0].modified, std::chrono::minutes(1));

  app->state.select_paths({entries[0].path()});
  EXPECT_TRUE(app->can_restore_selected_from_trash());
  ASSERT_TRUE(app->restore_selected_from_trash());
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::exists(doomed));
  EXPECT_FALSE(fs::exists(f.trash / "doomed.txt"));
  EXPECT_EQ(app->status.toast->first, "1 item restored.");
  EXPECT_EQ(app->undo.undo_history.undo_stack.back().kind, UndoKind::Move);
  // The snapshot was dropped with the operation and is built again.
  EXPECT_TRUE(listed(*app).empty());
}

TEST(TrashView, RecordsThatPointAnywhereButARealPlaceStayInTheTrash) {
  Folders f;
  const fs::path good = trashed(f.temp, f.trash, "good.txt", f.dst / "good.txt");
  trashed(f.temp, f.trash, "relative.txt", "relative/place.txt");
  trashed(f.temp, f.trash, "dots.txt", f.dst / ".." / "escape.txt");
  f.temp.file("home/.Trash/unknown.txt", "no record");
  auto app = window_on(f.dst, f.trash);
  app->navigate_trash();
  EXPECT_EQ(listed(*app).size(), 4u);
  app->state.select_paths({good, f.trash / "relative.txt", f.trash / "dots.txt", f.trash / "unknown.txt"});
  ASSERT_TRUE(app->restore_selected_from_trash());
  EXPECT_EQ(app->status.toast->first, "3 item(s) with an unknown original location stayed in the Trash.");
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::exists(f.dst / "good.txt"));
  EXPECT_FALSE(fs::exists(f.temp / "escape.txt"));
  EXPECT_FALSE(fs::exists(f.temp / "dst/relative"));
  EXPECT_EQ(listed(*app).size(), 3u);

  // Only unknown places left: nothing is queued.
  ASSERT_TRUE(app->restore_all_from_trash());
  EXPECT_EQ(app->status.status_message,
            "These items can't be restored because their original location is unknown. Drag them to a folder instead.");
  EXPECT_EQ(app->state.open_operation_count(), 0u);
}

TEST(TrashView, AVolumesTrashGivesItemsBackOnlyOntoThatVolume) {
  Folders f;
  const fs::path volume = f.temp.folder("volume");
  const fs::path volume_trash = f.temp.folder("volume/.Trashes/" + std::to_string(::getuid()));
  const fs::path outside = f.temp.folder("outside");
  const fs::path other_device = fs::path("/dev/shm") / ("quillmere-trash-test-" + std::to_string(::getpid()));
  fs::create_directories(other_device);
  fs::create_symlink(other_device, volume / "link");
  trashed(f.temp, volume_trash, "home.txt", volume / "docs/home.txt");
  trashed(f.temp, volume_trash, "away.txt", outside / "away.txt");
  trashed(f.temp, volume_trash, "through-link.txt", volume / "link/through-link.txt");
  auto app = window_on(f.dst, f.trash);
  app->volumes.this_pc_volume_roots = {volume};
  app->navigate_trash();
  EXPECT_EQ(listed(*app).size(), 3u);
  ASSERT_TRUE(app->restore_all_from_trash());
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::exists(volume / "docs/home.txt"));
  EXPECT_FALSE(fs::exists(outside / "away.txt"));
  EXPECT_FALSE(fs::exists(other_device / "through-link.txt"));
  EXPECT_EQ(listed(*app).size(), 2u);
  fs::remove_all(other_device);
}

TEST(TrashView, EmptyTrashAsksFirstAndDeletesForGood) {
  Folders f;
  trashed(f.temp, f.trash, "a.txt", f.dst / "a.txt");
  f.temp.folder("home/.Trash/folder/inner");
  auto app = window_on(f.dst, f.trash);
  EXPECT_EQ(app->restore_all_from_trash().error().message(), "restore is only available in the Trash");
  app->navigate_trash();
  app->begin_empty_trash();
  ASSERT_TRUE(app->file_operation_dialogs.delete_confirmation);
  EXPECT_TRUE(app->file_operation_dialogs.delete_confirmation->permanent);
  EXPECT_EQ(app->file_operation_dialogs.delete_confirmation->paths.size(), 2u);
  EXPECT_EQ(app->status.status_message, "Permanent delete confirmation pending.");
  ASSERT_TRUE(app->confirm_pending_delete());
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::is_empty(f.trash));
  EXPECT_TRUE(app->undo.undo_history.undo_stack.empty());
  app->begin_empty_trash();
  EXPECT_EQ(app->status.status_message, "The Trash is already empty.");
}

TEST(TrashView, AnUnreadableTrashShowsTheAccessMessage) {
  Folders f;
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  fs::permissions(f.trash, fs::perms::none);
  auto app = window_on(f.dst, f.trash);
  app->navigate_trash();
  auto shown = app->trash_displayed_entries();
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().kind(), ErrorKind::Other);
  fs::permissions(f.trash, fs::perms::owner_all);
}

}  // namespace
}  // namespace quillmere::native
