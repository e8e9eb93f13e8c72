// POSIX access lists: a copy keeps who may use the file, and where the
// destination cannot hold the list, the copy is never more open than the
// source.

#include "platform/access_lists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/support/file_fixtures.h"
#include "operations/execution/execute_operation.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::ScopedMount;
using testing::ScopedTmpfs;
using testing::TempFolder;
using testing::write_file;

const CancelFlag never_cancelled{false};

constexpr std::uint32_t undefined_id = 0xFFFFFFFF;
struct Entry {
  std::uint16_t tag;  // 1 owner, 2 named user, 4 owning group, 8 named group, 0x10 mask, 0x20 others
  std::uint16_t rights;
  std::uint32_t id = undefined_id;
};

// The kernel's layout of a list, as getfacl would read it back.
std::string list_of(const std::vector<Entry>& entries) {
  std::string bytes;
  auto put = [&](std::uint32_t value, int width) {
    for (int k = 0; k < width; ++k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
  };
  put(2, 4);
  for (const auto& entry : entries) {
    put(entry.tag, 2);
    put(entry.rights, 2);
    put(entry.id, 4);
  }
  return bytes;
}

// Owner rw-, owning group ---, user 65534 rwx, mask rwx, others ---: the mode
// shows 0670, though the owning group may do nothing.
const std::string group_denied = list_of({{1, 6}, {2, 7, 65534}, {4, 0}, {0x10, 7}, {0x20, 0}});
const std::string inherited = list_of({{1, 7}, {4, 7}, {8, 7, 65534}, {0x10, 7}, {0x20, 5}});

bool set_list(const fs::path& path, const char* name, const std::string& value) {
  return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

std::optional<std::string> list(const fs::path& path, const char* name) {
  char buffer[1024];
  const ssize_t size = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
  if (size < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(size));
}

std::uint32_t mode_of(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(AccessLists, CopiesAndMovesKeepTheLists) {
  TempFolder temp;
  ScopedTmpfs other("8m");
  write_file(temp / "src" / "private.txt", "for one user only");
  if (!set_list(temp / "src" / "private.txt", "system.posix_acl_access", group_denied)) {
    GTEST_SKIP() << "the temporary folder keeps no access lists";
  }
  ASSERT_TRUE(set_list(temp / "src", "system.posix_acl_default", inherited));
  ASSERT_EQ(mode_of(temp / "src" / "private.txt"), 0670u);

  ASSERT_TRUE(execute_operation({temp / "src", temp / "copy", FileOperationKind::Copy}, never_cancelled));
  EXPECT_EQ(list(temp / "copy" / "private.txt", "system.posix_acl_access"), group_denied);
  EXPECT_EQ(list(temp / "copy", "system.posix_acl_default"), inherited);
  EXPECT_EQ(mode_of(temp / "copy" / "private.txt"), 0670u);

  QUILLMERE_REQUIRE_TMPFS(other);
  if (!set_list(other.path(), "system.posix_acl_default", inherited)) GTEST_SKIP() << "tmpfs keeps no access lists";
  ::removexattr(other.path().c_str(), "system.posix_acl_default");
  ASSERT_TRUE(execute_operation({temp / "copy", other / "moved", FileOperationKind::Move}, never_cancelled));
  EXPECT_EQ(list(other / "moved" / "private.txt", "system.posix_acl_access"), group_denied);
  EXPECT_EQ(list(other / "moved", "system.posix_acl_default"), inherited);
}

// ramfs keeps no lists: the copy's group may not gain what the list denied it.
TEST(AccessLists, WhereTheListCannotGoTheCopyIsNoMoreOpen) {
  TempFolder temp;
  write_file(temp / "private.txt", "for one user only");
  if (!set_list(temp / "private.txt", "system.posix_acl_access", group_denied)) {
    GTEST_SKIP() << "the temporary folder keeps no access lists";
  }
  fs::create_directories(temp / "plain");
  auto volume = ScopedMount::file_system(temp / "plain", "ramfs");
  if (!volume.mounted()) GTEST_SKIP() << volume.skip_reason();
  ASSERT_TRUE(execute_operation({temp / "private.txt", temp / "plain" / "private.txt", FileOperationKind::Copy},
                                never_cancelled));
  EXPECT_EQ(mode_of(temp / "plain" / "private.txt"), 0600u);
  EXPECT_EQ(testing::read_file(temp / "plain" / "private.txt"), "for one user only");
}

// A folder that hands lists down to new items: a copy of a file without a
// list of its own keeps the source's mode and gets no inherited list.
TEST(AccessLists, InheritedListsAreNotKeptOnACopyWithoutOne) {
  TempFolder temp;
  write_file(temp / "plain.txt", "plain");
  ::chmod((temp / "plain.txt").c_str(), 0640);
  fs::create_directories(temp / "shared");
  if (!set_list(temp / "shared", "system.posix_acl_default", inherited)) {
    GTEST_SKIP() << "the temporary folder keeps no access lists";
  }
  ASSERT_TRUE(
      execute_operation({temp / "plain.txt", temp / "shared" / "plain.txt", FileOperationKind::Copy}, never_cancelled));
  EXPECT_EQ(list(temp / "shared" / "plain.txt", "system.posix_acl_access"), std::nullopt);
  EXPECT_EQ(mode_of(temp / "shared" / "plain.txt"), 0640u);
}

TEST(AccessLists, ModeWithinAListGivesTheGroupOnlyItsOwnRights) {
  struct Case {
    std::vector<Entry> entries;
    std::uint32_t mode;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {{{1, 6}, {2, 7, 65534}, {4, 0}, {0x10, 7}, {0x20, 0}}, 0670, 0600},
      {{{1, 6}, {4, 7}, {8, 7, 100}, {0x10, 5}, {0x20, 4}}, 0654, 0654},  // the mask limits the group
      {{{1, 7}, {4, 6}, {0x20, 1}}, 04761, 04761},                        // no mask: the group's entry
      {{}, 0777, 0707},                                                   // unreadable: the group gets nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::mode_within_access_list(c.mode, list_of(c.entries)), c.expected);
  }
}

}  // namespace
}  // namespace quillmere
