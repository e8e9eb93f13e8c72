// Which trash an item goes to and which trashes are listed: the home trash,
// and on another volume the user's trash at its top folder, used only when
// it is what it claims to be.

#include "trash/trash_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "core/support/file_fixtures.h"
#include "core/support/scoped_environment.h"
#include "operations/execution/execute_operation.h"
#include "operations/trash_plan.h"
#include "trash/trash_records.h"
#include "undo/undo_run.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScopedMount;
using testing::TempFolder;
using testing::write_file;

const CancelFlag never{false};
const std::string uid = std::to_string(::getuid());

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Trashing an item on a volume of its own: into that volume's trash by a
// rename, its record relative to the volume's top; where the volume's trash
// is not what it should be, a copy into the home trash instead.
TEST(VolumeTrash, ItemsGoToTheirVolumesTrashOnlyWhereItIsTheUsersOwn) {
  TempFolder temp;
  const fs::path home_root = temp / "data" / "Trash";
  const fs::path precious = temp.folder("precious");
  write_file(precious / "photo.jpg", "keep");
  struct Case {
    const char* name;
    std::function<void(const fs::path& top)> prepare;
    std::string trash;  // relative to the top; empty: the home trash
  };
  const Case cases[] = {
      {"nothing there yet", [](const fs::path&) {}, ".Trash-" + uid},
      {"a shared .Trash with the sticky bit",
       [](const fs::path& top) {
         fs::create_directory(top / ".Trash");
         ::chmod((top / ".Trash").c_str(), 01777);
       },
       ".Trash/" + uid},
      {"a shared .Trash without the sticky bit",
       [](const fs::path& top) {
         fs::create_directory(top / ".Trash");
         ::chmod((top / ".Trash").c_str(), 0777);
       },
       ".Trash-" + uid},
      {"a link in place of the shared .Trash",
       [&](const fs::path& top) {
         ::chmod(precious.c_str(), 01777);
         fs::create_directory_symlink(precious, top / ".Trash");
       },
       ".Trash-" + uid},
      {"a link in place of the user's trash",
       [&](const fs::path& top) { fs::create_directory_symlink(precious, top / (".Trash-" + uid)); }, ""},
      {"a link in place of its info folder",
       [&](const fs::path& top) {
         fs::create_directories(top / (".Trash-" + uid) / "files");
         fs::create_directory_symlink(precious, top / (".Trash-" + uid) / "info");
       },
       ""},
      {"a plain file in place of the user's trash",
       [](const fs::path& top) { write_file(top / (".Trash-" + uid), ""); }, ""},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path top = temp / ("volume-" + std::to_string(k++));
    fs::create_directory(top);
    auto volume = ScopedMount::tmpfs(top);
    QUILLMERE_REQUIRE_TMPFS(volume);
    c.prepare(top);
    const fs::path original = top / "docs" / "note.txt";
    write_file(original, "note");
    const fs::path sources[] = {original};
    auto plan = TrashPlan::for_trash_dir(sources, home_root);
    ASSERT_TRUE(plan);
    auto outcome = execute_file_operation_with_outcome(plan->operations[0], home_root, never, {});
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_FALSE(fs::exists(original));
    const TrashDirectory trash =
        c.trash.empty() ? TrashDirectory{home_root, std::nullopt} : TrashDirectory{top / c.trash, top};
    EXPECT_EQ(outcome->destination, trash.files() / "note.txt");
    EXPECT_EQ(read_file(outcome->destination), "note");
    auto record = read_trash_record(trash, "note.txt");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path, c.trash.empty() ? original.native() : std::string("docs/note.txt"));
    if (!c.trash.empty()) {
      EXPECT_EQ(mode_of(trash.root), 0700u);
    }
    EXPECT_EQ(testing::names_in(precious), std::vector<std::string>{"photo.jpg"});
    fs::remove(outcome->destination);
    fs::remove(trash_record_path(trash, "note.txt"));
  }
}

// Emptying the Trash deletes what the listed trashes hold, so a trash that
// the move itself would refuse (a link, someone else's, another volume's)
// is not listed either.
TEST(VolumeTrash, OnlyTrashesTheMoveWouldUseAreListed) {
  TempFolder temp;
  const fs::path precious = temp.folder("precious");
  write_file(precious / "files" / "photo.jpg", "keep");
  fs::create_directories(precious / "info");
  auto top = [&](const std::string& name) { return temp.folder(name); };
  auto make_trash = [](const fs::path& root) {
    fs::create_directories(root / "files");
    fs::create_directories(root / "info");
  };

  make_trash(top("good") / (".Trash-" + uid));
  const fs::path shared = top("shared") / ".Trash";
  make_trash(shared / uid);
  ::chmod(shared.c_str(), 01777);
  make_trash(top("unsticky") / ".Trash" / uid);
  fs::create_directory_symlink(precious, top("linked") / (".Trash-" + uid));
  fs::create_directories(top("linked-info") / (".Trash-" + uid) / "files");
  fs::create_directory_symlink(precious / "info", temp / "linked-info" / (".Trash-" + uid) / "info");
  make_trash(top("foreign") / (".Trash-" + uid));
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(::chown((temp / "foreign" / (".Trash-" + uid)).c_str(), 65534, 65534), 0);
  }
  fs::create_directories(top("mounted") / (".Trash-" + uid));
  auto other_volume = ScopedMount::tmpfs(temp / "mounted" / (".Trash-" + uid));
  if (other_volume.mounted()) make_trash(temp / "mounted" / (".Trash-" + uid));

  const fs::path tops[] = {temp / "good",        temp / "shared",  temp / "unsticky", temp / "linked",
                           temp / "linked-info", temp / "foreign", temp / "mounted",  temp / "good"};
  std::vector<TrashDirectory> expected{{temp / "good" / (".Trash-" + uid), temp / "good"},
                                       {shared / uid, temp / "shared"}};
  // Without root the folder cannot be given away: it is ours.
  if (!as_root) expected.push_back({temp / "foreign" / (".Trash-" + uid), temp / "foreign"});
  if (!other_volume.mounted()) expected.push_back({temp / "mounted" / (".Trash-" + uid), temp / "mounted"});
  EXPECT_EQ(volume_trashes(tops), expected);
}

TEST(VolumeTrash, EarlierVolumeFoldersOnlyWhereTheUsersFolderIsReal) {
  TempFolder temp;
  fs::create_directories(temp / "with" / ".Trashes" / uid);
  fs::create_directories(temp / "other-user" / ".Trashes" / "99999");
  fs::create_directories(temp / "linked" / ".Trashes");
  fs::create_directory_symlink(temp.folder("precious"), temp / "linked" / ".Trashes" / uid);
  const fs::path roots[] = {temp / "with", temp / "other-user", temp / "linked", temp / "missing"};
  EXPECT_EQ(earlier_volume_trash_folders(roots), std::vector<fs::path>{temp / "with" / ".Trashes" / uid});
}

// Every way into a home trash that does not exist yet makes it for its
// owner alone: other users must not list what was trashed.
TEST(HomeTrash, AMissingHomeTrashIsMadeForItsOwnerAloneWhicheverWayItemsGoIn) {
  TempFolder temp;
  const fs::path trash = temp / "home" / "user" / ".local" / "share" / "Trash";
  ASSERT_TRUE(create_home_trash(trash));
  for (const fs::path& folder : {trash, trash / "files", trash / "info"}) EXPECT_EQ(mode_of(folder), 0700u) << folder;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode_of(temp / "home" / "user" / ".local"), 0777u & ~mask);
  // What is already there is left as it is; a file in its place is refused.
  ::chmod(trash.c_str(), 0750);
  ASSERT_TRUE(create_home_trash(trash));
  EXPECT_EQ(mode_of(trash), 0750u);
  write_file(temp / "file-trash", "x");
  EXPECT_EQ(create_home_trash(temp / "file-trash").error().raw_os_error(), ENOTDIR);
  fs::create_directories(temp / "half" / "files");
  write_file(temp / "half" / "info", "x");
  EXPECT_EQ(create_home_trash(temp / "half").error().raw_os_error(), ENOTDIR);

  // Undoing a copy, and a paste that replaces an item, make it too.
  const fs::path copy = temp.file("work/copy.txt", "copy");
  const fs::path undo_trash = temp / "undo" / "Trash";
  EXPECT_TRUE(undo_entry(UndoEntry{{UndoCreatedStep{copy}}, 1, UndoKind::Copy}, undo_trash, never).failures.empty());
  EXPECT_TRUE(fs::exists(undo_trash / "files" / "copy.txt"));
  EXPECT_EQ(mode_of(undo_trash), 0700u);
  const fs::path source = temp.file("work/new.txt", "new");
  const fs::path destination = temp.file("work/target/new.txt", "old");
  const fs::path replace_trash = temp / "replace" / "Trash";
  ASSERT_TRUE(execute_file_operation_with_outcome({source, destination, FileOperationKind::CopyReplacing},
                                                  replace_trash, never, ProgressCallback()));
  EXPECT_TRUE(fs::exists(replace_trash / "files" / "new.txt"));
  EXPECT_EQ(mode_of(replace_trash / "info"), 0700u);
}

TEST(HomeTrash, TheDesktopsHomeTrashFollowsXdgDataHome) {
  struct Case {
    const char* data_home;
    const char* home;
    std::optional<fs::path> trash;
  };
  const Case cases[] = {
      {"/data/ann", "/home/ann", fs::path("/data/ann/Trash")},
      {nullptr, "/home/ann", fs::path("/home/ann/.local/share/Trash")},
      {"relative/data", "/home/ann", fs::path("/home/ann/.local/share/Trash")},
  };
  for (const Case& c : cases) {
    testing::ScopedEnvironment data("XDG_DATA_HOME", c.data_home);
    testing::ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(default_home_trash(), c.trash);
    EXPECT_EQ(earlier_home_trash_folder(), fs::path("/home/ann/.Trash"));
  }
}

// Which items the records of a move follow: only those directly in a
// trash's "files" beside an "info", or directly in an earlier folder.
TEST(TrashFolders, AnItemIsTrashedByWhereItLies) {
  TempFolder temp;
  for (const char* root : {"data/Trash", "vol/.Trash-1000", "vol/.Trash/1000", "plain/Stuff"}) {
    fs::create_directories(temp / root / "files");
    fs::create_directories(temp / root / "info");
  }
  fs::create_directories(temp / "no-info" / "Trash" / "files");
  struct Case {
    const char* path;
    std::optional<TrashDirectory> trash;
  };
  const Case cases[] = {
      {"data/Trash/files/a", TrashDirectory{temp / "data/Trash", std::nullopt}},
      {"vol/.Trash-1000/files/a", TrashDirectory{temp / "vol/.Trash-1000", temp / "vol"}},
      {"vol/.Trash/1000/files/a", TrashDirectory{temp / "vol/.Trash/1000", temp / "vol"}},
      {"data/Trash/files/folder/inside", std::nullopt},
      {"data/Trash/info/a.trashinfo", std::nullopt},
      {"plain/Stuff/files/a", std::nullopt},
      {"no-info/Trash/files/a", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop_trash_holding(temp / c.path), c.trash) << c.path;
  EXPECT_TRUE(lies_in_earlier_trash_folder("/home/u/.Trash/a"));
  EXPECT_TRUE(lies_in_earlier_trash_folder("/media/v/.Trashes/1000/a"));
  EXPECT_FALSE(lies_in_earlier_trash_folder("/home/u/.Trash/a/inside"));
  EXPECT_FALSE(lies_in_earlier_trash_folder("/media/v/.Trash/1000/files/a"));
}

}  // namespace
}  // namespace quillmere
