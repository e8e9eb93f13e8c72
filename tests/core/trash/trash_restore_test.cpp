// Where a trashed item may go back to: the place's folders walked from a
// trusted folder without following a link, in the home trash and in a
// volume's; a home trash whose parts are links is not used at all.

#include "trash/trash_restore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "core/support/file_fixtures.h"
#include "operations/execution/execute_operation.h"
#include "trash/trash_folders.h"
#include "trash/trash_records.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::ScopedMount;
using testing::TempFolder;
using testing::write_file;

std::string quoted(const fs::path& path) { return "\u201c" + path.string() + "\u201d"; }

// Another program (or the user) changed the way to the place after the item
// was trashed: each change is refused by the name of what is in the way,
// and nothing is made anywhere; a place whose folders are missing is made.
TEST(TrashRestore, NoLinkOnTheWayToThePlaceIsFollowed) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& place_root, const fs::path& victim)> change;
    std::string refused;  // what is in the way, relative to the place's root; empty: restored
    std::string why;
  };
  const Case cases[] = {
      {"the parent replaced by a link",
       [](const fs::path& root, const fs::path&) {
         fs::remove(root / "s/p/sub");
         fs::create_directory_symlink("../victim", root / "s/p/sub");
       },
       "s/p/sub", "is now a link"},
      {"a folder higher up replaced by a link to a folder of the same shape",
       [](const fs::path& root, const fs::path& victim) {
         fs::create_directories(victim / "p/sub");
         fs::remove_all(root / "s");
         fs::create_directory_symlink(victim, root / "s");
       },
       "s", "is now a link"},
      {"the parent a file now",
       [](const fs::path& root, const fs::path&) {
         fs::remove(root / "s/p/sub");
         write_file(root / "s/p/sub", "a file");
       },
       "s/p/sub", "is not a folder"},
      {"the parent gone", [](const fs::path& root, const fs::path&) { fs::remove_all(root / "s/p"); }, "", ""},
  };
  for (const bool on_a_volume : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (on_a_volume ? " (a volume's trash)" : " (the home trash)"));
      TempFolder temp;
      const fs::path root = temp / "volume";
      const fs::path victim = temp.folder("volume/victim");
      fs::create_directories(root / "s/p/sub");
      const TrashDirectory trash =
          on_a_volume ? TrashDirectory{root / ".Trash-1000", root} : TrashDirectory{temp / "data/Trash", std::nullopt};
      const fs::path item = trash.files() / "x";
      write_file(item, "x");
      const TrashItem trashed{item, root / "s/p/sub/x", std::nullopt, trash.volume_top};
      c.change(root, victim);

      auto looked = trash_restore_location(trashed);
      auto prepared = prepare_trash_restore(trashed);
      if (c.refused.empty()) {
        ASSERT_TRUE(looked && prepared) << (looked ? prepared.error().message() : looked.error().message());
        EXPECT_EQ(*prepared, root / "s/p/sub/x");
        EXPECT_TRUE(fs::is_directory(root / "s/p/sub"));
      } else {
        const std::string expected = quoted(root / c.refused) + " on the way to where the item was " + c.why;
        ASSERT_FALSE(looked);
        EXPECT_EQ(looked.error().message(), expected);
        ASSERT_FALSE(prepared);
        EXPECT_EQ(prepared.error().message(), expected);
      }
      EXPECT_TRUE(names_in(victim).empty() || names_in(victim) == std::vector<std::string>{"p"});
      EXPECT_FALSE(fs::exists(victim / "p/sub/x"));
    }
  }
}

// The restore waits in the queue after its place was checked: a link
// swapped in meanwhile is refused when the move runs.
TEST(TrashRestore, ALinkSwappedInWhileTheRestoreWaitsIsRefusedWhenItRuns) {
  TempFolder temp;
  const TrashDirectory home{temp / "data/Trash", std::nullopt};
  const fs::path victim = temp.folder("victim");
  write_file(home.files() / "x", "x");
  write_file(trash_record_path(home, "x"),
             "[Trash Info]\nPath=" + (temp / "s/p/sub/x").string() + "\nDeletionDate=2024-05-01T10:00:00\n");
  const TrashItem item{home.files() / "x", temp / "s/p/sub/x", std::nullopt, std::nullopt};
  ASSERT_TRUE(prepare_trash_restore(item));
  fs::remove(temp / "s/p/sub");
  fs::create_directory_symlink("../../victim", temp / "s/p/sub");
  const CancelFlag never{false};
  for (const fs::path& destination : {temp / "s/p/sub/x", temp / "s/p/sub/x 2"}) {
    auto moved = execute_file_operation_with_outcome({item.path, destination, FileOperationKind::Move}, home.root,
                                                     never, ProgressCallback());
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().message(), quoted(temp / "s/p/sub") + " on the way to where the item was is now a link");
  }
  EXPECT_TRUE(fs::is_empty(victim));
  EXPECT_TRUE(fs::exists(item.path));
  // Moved anywhere else (dragged out), it goes.
  ASSERT_TRUE(execute_file_operation_with_outcome({item.path, temp / "x", FileOperationKind::Move}, home.root, never,
                                                  ProgressCallback()));
  EXPECT_TRUE(fs::exists(temp / "x"));
}

// An item trashed from a folder reached through a link (Documents linked to
// another disk) is recorded by its folder's real path, so the restore's walk
// finds no link; an undo of the delete, which moves it back to the path the
// user saw, is no restore of a record and goes back through the link.
TEST(TrashRestore, AnItemTrashedThroughALinkedFolderComesBack) {
  TempFolder temp;
  const fs::path real = temp.folder("disk/Documents");
  fs::create_directory_symlink(real, temp / "Documents");
  const TrashDirectory home{temp / "data/Trash", std::nullopt};
  const CancelFlag never{false};
  for (const bool by_undo : {false, true}) {
    SCOPED_TRACE(by_undo ? "undo" : "restore");
    write_file(real / "a.txt", "a");
    auto trashed = execute_file_operation_with_outcome(
        {temp / "Documents/a.txt", home.files() / "a.txt", FileOperationKind::Trash}, home.root, never, {});
    ASSERT_TRUE(trashed) << trashed.error().message();
    const std::vector<TrashItem> items = list_trash_items(std::span(&home, 1), {});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].original_location, fs::canonical(real) / "a.txt");
    fs::path back = temp / "Documents/a.txt";
    if (!by_undo) {
      auto place = prepare_trash_restore(items[0]);
      ASSERT_TRUE(place && *place) << (place ? "no place" : place.error().message());
      back = **place;
    }
    ASSERT_TRUE(execute_file_operation_with_outcome({items[0].path, back, FileOperationKind::Move}, home.root, never,
                                                    ProgressCallback()));
    EXPECT_EQ(testing::read_file(real / "a.txt"), "a");
  }
}

// A place the item cannot be moved into is refused with the others, before
// anything is queued.
TEST(TrashRestore, AFolderThatCannotBeWrittenIsRefusedAtOnce) {
  TempFolder temp;
  const TrashDirectory home{temp / "data/Trash", std::nullopt};
  write_file(home.files() / "w", "w");
  const fs::path locked = temp.folder("locked");
  ScopedMount read_only = ScopedMount::read_only(locked);
  if (!read_only.mounted()) GTEST_SKIP() << read_only.skip_reason();
  auto refused = prepare_trash_restore(TrashItem{home.files() / "w", locked / "w", std::nullopt, std::nullopt});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::PermissionDenied);
  EXPECT_EQ(refused.error().message(), "you may not put items into " + quoted(locked) + ", where the item was");
}

// The folder the walk starts from may be reached through links (the user's
// own home linked elsewhere); below it nothing is. A volume's place never
// lies on another mount, and a record naming no place gives none.
TEST(TrashRestore, TheWalkStartsAtATrustedFolderAndStaysOnTheVolume) {
  TempFolder temp;
  const fs::path real_home = temp.folder("real-home");
  fs::create_directory_symlink(real_home, temp / "home");
  const TrashDirectory home{temp / "home/.local/share/Trash", std::nullopt};
  write_file(home.files() / "doc.txt", "d");
  const TrashItem in_home{home.files() / "doc.txt", temp / "home/docs/doc.txt", std::nullopt, std::nullopt};
  auto prepared = prepare_trash_restore(in_home);
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_EQ(*prepared, temp / "home/docs/doc.txt");
  EXPECT_TRUE(fs::is_directory(real_home / "docs"));

  const TrashItem unknown{home.files() / "doc.txt", std::nullopt, std::nullopt, std::nullopt};
  ASSERT_TRUE(prepare_trash_restore(unknown));
  EXPECT_FALSE(*prepare_trash_restore(unknown));
  const TrashItem outside{home.files() / "doc.txt", temp / "elsewhere/doc.txt", std::nullopt, temp / "volume"};
  ASSERT_TRUE(prepare_trash_restore(outside));
  EXPECT_FALSE(*prepare_trash_restore(outside));

  const fs::path volume = temp.folder("volume");
  const TrashDirectory on_volume{volume / ".Trash-1000", volume};
  write_file(on_volume.files() / "v.txt", "v");
  const fs::path mounted = temp.folder("volume/mounted");
  ScopedMount other = ScopedMount::tmpfs(mounted);
  if (!other.mounted()) GTEST_SKIP() << other.skip_reason();
  const TrashItem across{on_volume.files() / "v.txt", mounted / "v.txt", std::nullopt, volume};
  auto refused = prepare_trash_restore(across);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), quoted(mounted) + " on the way to where the item was is another volume");
}

// The home trash is used only where the trash folder, "files" and "info"
// are real folders of the user's: a linked "files" would list, empty and
// fill the folder it points to.
TEST(HomeTrash, PartsThatAreLinksOrAnotherUsersAreNotUsed) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& elsewhere)> prepare;
    std::string part;
    std::string why;
  };
  const Case cases[] = {
      {"files a link",
       [](const fs::path& root, const fs::path& elsewhere) {
         fs::create_directories(root / "info");
         fs::create_directory_symlink(elsewhere, root / "files");
       },
       "files", " is a link, not a folder"},
      {"info a link",
       [](const fs::path& root, const fs::path& elsewhere) {
         fs::create_directories(root / "files");
         fs::create_directory_symlink(elsewhere, root / "info");
       },
       "info", " is a link, not a folder"},
      {"the trash folder a link",
       [](const fs::path& root, const fs::path& elsewhere) {
         fs::create_directories(root.parent_path());
         fs::create_directory_symlink(elsewhere, root);
       },
       "", " is a link, not a folder"},
      {"files another user's",
       [](const fs::path& root, const fs::path&) {
         fs::create_directories(root / "files");
         fs::create_directories(root / "info");
         if (::chown((root / "files").c_str(), ::getuid() + 1, ::getgid()) != 0) fs::remove(root / "files");
       },
       "files", " belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const fs::path root = temp / "data/Trash";
    const fs::path elsewhere = temp.folder("docs");
    write_file(elsewhere / "precious.txt", "mine");
    c.prepare(root, elsewhere);
    if (!fs::exists(fs::symlink_status(root / c.part))) continue;  // chown needs root
    const fs::path part = c.part.empty() ? root : root / c.part;
    const std::string expected = quoted(part) + c.why + ": the Trash is not used";
    ASSERT_FALSE(check_home_trash(root));
    EXPECT_EQ(check_home_trash(root).error().message(), expected);
    EXPECT_EQ(create_home_trash(root).error().message(), expected);

    // Nothing goes in, whichever way it would.
    const fs::path doomed = temp.file("work/doomed.txt", "d");
    const CancelFlag never{false};
    auto trashed = execute_file_operation_with_outcome({doomed, root / "files/doomed.txt", FileOperationKind::Trash},
                                                       root, never, ProgressCallback());
    ASSERT_FALSE(trashed);
    // (A linked trash folder already fails when the planned place is read.)
    if (!c.part.empty()) {
      EXPECT_EQ(trashed.error().message(), expected);
    }
    const fs::path old = temp.file("work/target/new.txt", "old");
    const fs::path source = temp.file("work/new.txt", "new");
    auto replaced = execute_file_operation_with_outcome({source, old, FileOperationKind::CopyReplacing}, root, never,
                                                        ProgressCallback());
    ASSERT_FALSE(replaced);
    EXPECT_EQ(testing::read_file(old), "old");
    EXPECT_TRUE(fs::exists(doomed));
    EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{"precious.txt"});
  }
}

}  // namespace
}  // namespace quillmere
