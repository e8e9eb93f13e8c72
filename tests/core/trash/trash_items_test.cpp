#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/support/file_fixtures.h"
#include "operations/execution/execute_operation.h"
#include "operations/execution/trash_origin_update.h"
#include "operations/extended_attributes.h"
#include "trash/trash_folders.h"
#include "trash/trash_item.h"
#include "trash/trash_origin.h"
#include "undo/undo_run.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_file;

std::uint64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<TrashOriginRecord> stored_record(const fs::path& item) {
  auto value = read_xattr(item, trash_origin_attribute);
  if (!value || !*value) return std::nullopt;
  return parse_trash_origin(**value);
}

TEST(TrashOrigin, ValueIsPathZeroByteAndDecimalSeconds) {
  EXPECT_EQ(encode_trash_origin("/Users/u/a.txt", 1700000000), std::string("/Users/u/a.txt\0"
                                                                           "1700000000",
                                                                           25));
  struct Case {
    std::string value;
    std::optional<std::uint64_t> seconds;
  };
  const Case cases[] = {
      {std::string("/a\0"
                   "1700000000",
                   13),
       1700000000},
      {std::string("/a\0"
                   "+42",
                   6),
       42},
      {std::string("/a\0"
                   "18446744073709551615",
                   23),
       18446744073709551615ull},
      {std::string("\0"
                   "7",
                   2),
       7},  // an empty path still parses; it is not restorable
      {"/a 1700000000", std::nullopt},
      {std::string("/a\0", 3), std::nullopt},
      {std::string("/a\0"
                   "+",
                   4),
       std::nullopt},
      {std::string("/a\0"
                   "-5",
                   5),
       std::nullopt},
      {std::string("/a\0"
                   "12x",
                   6),
       std::nullopt},
      {std::string("/a\0"
                   "18446744073709551616",
                   23),
       std::nullopt},
      {std::string("/a\0"
                   "1\0"
                   "2",
                   6),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto parsed = parse_trash_origin(c.value);
    ASSERT_EQ(parsed.has_value(), c.seconds.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->recorded_seconds, *c.seconds);
    }
  }
}

TEST(TrashOrigin, MovingIntoTheTrashRecordsAndMovingOutRemoves) {
  TempFolder temp;
  write_file(temp / "docs" / "a.txt", "a");
  fs::create_directories(temp / ".Trash");
  fs::create_directories(temp / "vol" / ".Trashes" / "501");
  const CancelFlag cancel{false};
  const std::uint64_t before = now_seconds();
  ASSERT_TRUE(
      execute_operation({temp / "docs" / "a.txt", temp / ".Trash" / "a.txt", FileOperationKind::Trash}, cancel));
  auto record = stored_record(temp / ".Trash" / "a.txt");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->original_path, temp / "docs" / "a.txt");
  EXPECT_GE(record->recorded_seconds, before);
  EXPECT_LE(record->recorded_seconds, now_seconds());

  const TrashItem item = trash_item(temp / ".Trash" / "a.txt");
  EXPECT_EQ(item.original_location, temp / "docs" / "a.txt");
  ASSERT_TRUE(item.date_deleted);
  EXPECT_EQ(item.date_deleted->time_since_epoch().count(), static_cast<std::int64_t>(record->recorded_seconds));

  // From one trash folder to another the record travels unchanged.
  ASSERT_TRUE(execute_operation(
      {temp / ".Trash" / "a.txt", temp / "vol" / ".Trashes" / "501" / "a.txt", FileOperationKind::Move}, cancel));
  EXPECT_EQ(stored_record(temp / "vol" / ".Trashes" / "501" / "a.txt"), record);

  // Out of the trash: gone.
  ASSERT_TRUE(execute_operation(
      {temp / "vol" / ".Trashes" / "501" / "a.txt", temp / "docs" / "a.txt", FileOperationKind::Move}, cancel));
  auto value = read_xattr(temp / "docs" / "a.txt", trash_origin_attribute);
  ASSERT_TRUE(value);
  EXPECT_FALSE(value->has_value());
}

TEST(TrashOrigin, AttributeCallsOnLinksAndBadPathsFailQuietly) {
  TempFolder temp;
  fs::create_symlink("nowhere", temp / "link");
  EXPECT_TRUE(remove_xattr(temp / "link", trash_origin_attribute));
  EXPECT_TRUE(remove_xattr(temp.path(), trash_origin_attribute));  // nothing to remove
  auto bad = read_xattr(std::string("/tmp/a\0b", 8), trash_origin_attribute);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), ErrorKind::InvalidInput);
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A symbolic link cannot carry the attribute on Linux: its record lives in a
// hidden companion beside it, which lists, restores and deletes with it.
TEST(TrashOrigin, TrashedLinksKeepTheirOriginInACompanion) {
  TempFolder temp;
  fs::create_directories(temp / ".Trash");
  fs::create_directories(temp / "docs");
  fs::create_symlink("nowhere", temp / "docs" / "link");
  const CancelFlag cancel{false};
  const std::uint64_t before = now_seconds();
  ASSERT_TRUE(execute_operation({temp / "docs" / "link", temp / ".Trash" / "link", FileOperationKind::Trash}, cancel));

  const fs::path trash[] = {temp / ".Trash"};
  auto listed = list_trash_items(trash);
  ASSERT_EQ(listed.size(), 1u);  // the companion is never listed
  EXPECT_EQ(listed[0].path, temp / ".Trash" / "link");
  EXPECT_EQ(listed[0].original_location, temp / "docs" / "link");
  ASSERT_TRUE(listed[0].date_deleted);
  EXPECT_GE(listed[0].date_deleted->time_since_epoch().count(), static_cast<std::int64_t>(before));

  // Restored: the companion goes.
  ASSERT_TRUE(execute_operation({temp / ".Trash" / "link", temp / "docs" / "link", FileOperationKind::Move}, cancel));
  EXPECT_TRUE(fs::is_empty(temp / ".Trash"));
  EXPECT_EQ(fs::read_symlink(temp / "docs" / "link"), "nowhere");

  // Trashed again and emptied: nothing is left behind.
  ASSERT_TRUE(execute_operation({temp / "docs" / "link", temp / ".Trash" / "link", FileOperationKind::Trash}, cancel));
  EXPECT_EQ(names_in(temp / ".Trash"), (std::vector<std::string>{".link.zqm-origin", "link"}));
  ASSERT_TRUE(
      execute_operation({temp / ".Trash" / "link", temp / ".Trash" / "link", FileOperationKind::Delete}, cancel));
  EXPECT_TRUE(fs::is_empty(temp / ".Trash"));
}

// A companion is outside input like the attribute: the same freshness and
// location checks apply, and it only speaks for the item it names.
TEST(TrashItems, CompanionRecordsAreCheckedLikeAttributes) {
  TempFolder temp;
  fs::create_directories(temp / ".Trash");
  fs::create_symlink("nowhere", temp / ".Trash" / "link");
  auto write_companion = [&](const std::string& name, const std::string& original, std::uint64_t seconds) {
    write_file(temp / ".Trash" / ".link.zqm-origin",
               name + std::string(1, '\0') + encode_trash_origin(original, seconds));
  };
  struct Case {
    const char* name;
    std::string item_name;
    std::string original;
    std::uint64_t seconds;
    bool trusted;
  };
  const std::uint64_t now = now_seconds();
  const Case cases[] = {
      {"fresh", "link", "/home/u/link", now, true},
      {"stale", "link", "/home/u/link", now - 3600, false},
      {"relative place", "link", "home/u/link", now, false},
      {"names another item", "other", "/home/u/link", now, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_companion(c.item_name, c.original, c.seconds);
    const TrashItem item = trash_item(temp / ".Trash" / "link");
    EXPECT_EQ(item.original_location.has_value(), c.trusted);
    if (c.trusted) {
      EXPECT_EQ(*item.original_location, fs::path(c.original));
    }
  }
}

// The record is outside input: anything may have written it.
TEST(TrashItems, UntrustedOrUnsafeRecordsGiveNoOriginalLocation) {
  TempFolder temp;
  const std::uint64_t now = now_seconds();
  struct Case {
    const char* name;
    std::string original;
    std::uint64_t recorded;
    bool trusted;
  };
  const Case cases[] = {
      {"fresh record", "/home/u/a.txt", now, true},
      {"changed within a minute", "/home/u/a.txt", now - 30, true},
      {"changed over a minute later", "/home/u/a.txt", now - 120, false},
      {"relative path", "home/u/a.txt", now, false},
      {"parent component", "/home/u/../../etc/passwd", now, false},
      {"current component", "/home/./u/a.txt", now, false},
      {"empty path", "", now, false},
      {"root only", "/", now, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path item = temp / ".Trash" / "item";
    write_file(item, "x");
    ASSERT_TRUE(write_xattr(item, trash_origin_attribute, encode_trash_origin(c.original, c.recorded)));
    const TrashItem listed = trash_item(item);
    ASSERT_TRUE(listed.date_deleted);
    if (c.trusted) {
      EXPECT_EQ(listed.original_location, fs::path(c.original));
      EXPECT_EQ(listed.date_deleted->time_since_epoch().count(), static_cast<std::int64_t>(c.recorded));
    } else {
      EXPECT_FALSE(listed.original_location);
      EXPECT_GE(listed.date_deleted->time_since_epoch().count(), static_cast<std::int64_t>(now));
    }
    fs::remove(item);
  }
}

TEST(TrashItems, ListsNewestFirstWithoutDescendingOrDsStore) {
  TempFolder temp;
  const fs::path home_trash = temp / ".Trash";
  const fs::path volume_trash = temp / "vol" / ".Trashes" / "1000";
  write_file(home_trash / ".DS_Store", "");
  write_file(home_trash / "older", "");
  write_file(home_trash / "folder" / "inside", "");
  write_file(volume_trash / "newest", "");
  write_file(volume_trash / "tie", "");
  const std::uint64_t now = now_seconds();
  ASSERT_TRUE(write_xattr(home_trash / "older", trash_origin_attribute, encode_trash_origin("/o", now - 10)));
  ASSERT_TRUE(write_xattr(home_trash / "folder", trash_origin_attribute, encode_trash_origin("/f", now)));
  ASSERT_TRUE(write_xattr(volume_trash / "newest", trash_origin_attribute, encode_trash_origin("/n", now + 20)));
  // Equal times keep the order of the folders.
  ASSERT_TRUE(write_xattr(volume_trash / "tie", trash_origin_attribute, encode_trash_origin("/t", now)));
  const fs::path folders[] = {home_trash, temp / "unreadable-missing", volume_trash};
  const auto items = list_trash_items(folders);
  std::vector<fs::path> order;
  for (const auto& item : items) order.push_back(item.path);
  EXPECT_EQ(order, (std::vector<fs::path>{volume_trash / "newest", home_trash / "folder", volume_trash / "tie",
                                          home_trash / "older"}));
}

TEST(TrashFolders, MembershipIsByExactComponent) {
  struct Case {
    const char* path;
    bool in_trash;
  };
  const Case cases[] = {
      {"/home/u/.Trash/a", true},  {"/home/u/.Trash", true},     {"/media/v/.Trashes/1000/x", true},
      {"/home/u/.trash/a", false}, {"/home/u/.Trash2/a", false}, {"/home/u/x.Trash", false},
      {"relative/.Trash/a", true},
  };
  for (const auto& c : cases) EXPECT_EQ(path_is_in_trash(c.path), c.in_trash) << c.path;
}

TEST(TrashFolders, VolumeTrashDirsOnlyWhereTheUsersFolderExists) {
  TempFolder temp;
  const std::string uid = std::to_string(::getuid());
  fs::create_directories(temp / "with" / ".Trashes" / uid);
  fs::create_directories(temp / "other-user" / ".Trashes" / "99999");
  fs::create_directories(temp / "without");
  const fs::path roots[] = {temp / "without", temp / "with", temp / "other-user", temp / "missing"};
  EXPECT_EQ(volume_trash_dirs(roots), std::vector<fs::path>{temp / "with" / ".Trashes" / uid});
}

// Emptying the Trash deletes what the listed folders hold, so a folder that
// the trash move itself would refuse (a link, someone else's, another
// volume's) must not be listed either.
TEST(TrashFolders, VolumeTrashDirsRefuseWhatTheTrashMoveRefuses) {
  TempFolder temp;
  const std::string uid = std::to_string(::getuid());
  write_file(temp / "precious" / uid / "photo.jpg", "keep");
  fs::create_directories(temp / "linked-user-folder" / ".Trashes");
  fs::create_directory_symlink(temp / "precious" / uid, temp / "linked-user-folder" / ".Trashes" / uid);
  fs::create_directories(temp / "linked-trashes");
  fs::create_directory_symlink(temp / "precious", temp / "linked-trashes" / ".Trashes");
  fs::create_directories(temp / "foreign" / ".Trashes" / uid);
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(::chown((temp / "foreign" / ".Trashes" / uid).c_str(), 65534, 65534), 0);
  }
  fs::create_directories(temp / "mounted" / ".Trashes" / uid);
  auto other_volume = testing::ScopedMount::tmpfs(temp / "mounted" / ".Trashes" / uid);

  const fs::path roots[] = {temp / "linked-user-folder", temp / "linked-trashes", temp / "foreign", temp / "mounted"};
  std::vector<fs::path> expected;
  if (!as_root) expected.push_back(temp / "foreign" / ".Trashes" / uid);  // cannot give it away: it is ours
  if (!other_volume.mounted()) expected.push_back(temp / "mounted" / ".Trashes" / uid);
  EXPECT_EQ(volume_trash_dirs(roots), expected);
}

// Every way into a Trash that does not exist yet makes it for its owner
// alone: other users must not list what was trashed.
TEST(TrashFolders, AMissingTrashIsMadeForItsOwnerAloneWhicheverWayItemsGoIn) {
  auto mode_of = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };
  TempFolder temp;
  const CancelFlag cancel{false};

  // Made with its missing parents; only the Trash itself is private.
  const fs::path trash = temp / "home" / "user" / ".Trash";
  ASSERT_TRUE(create_user_trash_folder(trash));
  EXPECT_EQ(mode_of(trash), 0700u);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode_of(temp / "home" / "user"), 0777u & ~mask);
  // One already there is left as it is; a file in its place is refused.
  fs::permissions(trash, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_TRUE(create_user_trash_folder(trash));
  EXPECT_EQ(mode_of(trash), 0750u);
  write_file(temp / "file-trash", "x");
  EXPECT_EQ(create_user_trash_folder(temp / "file-trash").error().raw_os_error(), ENOTDIR);

  // Undoing a copy moves the copy into the Trash.
  const fs::path copy = temp / "work" / "copy.txt";
  write_file(copy, "copy");
  const fs::path undo_trash = temp / "undo-home" / ".Trash";
  const UndoRun run = undo_entry(UndoEntry{{UndoCreatedStep{copy}}, 1, UndoKind::Copy}, undo_trash, cancel);
  EXPECT_TRUE(run.failures.empty());
  EXPECT_TRUE(fs::exists(undo_trash / "copy.txt"));
  EXPECT_EQ(mode_of(undo_trash), 0700u);

  // A paste that replaces an item puts the replaced one into the Trash.
  const fs::path source = temp / "work" / "new.txt";
  const fs::path destination = temp / "work" / "target" / "new.txt";
  write_file(source, "new");
  write_file(destination, "old");
  const fs::path replace_trash = temp / "replace-home" / ".Trash";
  ASSERT_TRUE(execute_file_operation_with_outcome({source, destination, FileOperationKind::CopyReplacing},
                                                  replace_trash, cancel, ProgressCallback()));
  EXPECT_TRUE(fs::exists(replace_trash / "new.txt"));
  EXPECT_EQ(mode_of(replace_trash), 0700u);
}

}  // namespace
}  // namespace quillmere
