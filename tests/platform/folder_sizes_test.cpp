/*
 * Lists folders through a reader that gives each entry with its type, size and blocks, and
 * compares the results with what the system reports. A reader is opened on a folder and then
 * stepped until it reports the end. Part of the remaining names can be moved into batches, which
 * are stepped in the same way and stay usable when the reader is opened on another folder. The
 * folders are chosen to be awkward: one with a mount inside, one with thousands of names, and one
 * nested beyond the path limit.
 */
#include "platform/folder_sizes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;

// The same entry object is filled again at each step, so the name is copied into the map's key,
// and the tests use that key. Steps that are neither an entry nor the end are passed over.
std::map<std::string, SizedEntry> read_all(const fs::path& folder) {
  FolderSizeReader reader;
  EXPECT_TRUE(reader.open(folder.native()));
  std::map<std::string, SizedEntry> entries;
  SizedEntry entry;
  for (auto step = reader.next(entry); step != SizedEntryStep::End; step = reader.next(entry)) {
    if (step == SizedEntryStep::Entry) entries[std::string(entry.name)] = entry;
  }
  return entries;
}

TEST(FolderSizes, EntriesCarryTheirOwnTypeSizeAndBlocks) {
  testing::TempFolder temp;
  temp.file("a.txt", std::string(5000, 'x'));
  temp.folder("sub");
  fs::create_directory_symlink(temp / "sub", temp / "link");
  ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
  // A sparse file: a large size on few blocks.
  const int fd = ::open((temp / "sparse").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // This sets the length to 1073741824 bytes without writing any data.
  ASSERT_EQ(::ftruncate(fd, 1 << 30), 0);
  ::close(fd);

  const auto entries = read_all(temp.path());
  // The five are a.txt, sub, link, pipe and sparse, so "." and ".." must not be reported.
  ASSERT_EQ(entries.size(), 5u);
  for (const auto& [name, entry] : entries) {
    struct stat st {};
    // lstat does not follow links, so the entry for "link" must carry the link's own size and not
    // that of the folder it points to.
    ASSERT_EQ(::lstat((temp / name).c_str(), &st), 0);
    EXPECT_EQ(entry.size, static_cast<std::uint64_t>(st.st_size)) << name;
    EXPECT_EQ(entry.blocks, static_cast<std::uint64_t>(st.st_blocks)) << name;
    EXPECT_FALSE(entry.other_volume) << name;
  }
  EXPECT_EQ(entries.at("sub").type, DirectoryEntryType::Directory);
  EXPECT_EQ(entries.at("link").type, DirectoryEntryType::SymbolicLink);
  EXPECT_EQ(entries.at("pipe").type, DirectoryEntryType::Other);
  EXPECT_EQ(entries.at("sparse").size, 1u << 30);
  EXPECT_FALSE(FolderSizeReader().open((temp / "a.txt").native()));
}

TEST(FolderSizes, AMountedFolderIsMarkedAsAnotherVolume) {
  testing::TempFolder temp;
  const fs::path point = temp.folder("mounted");
  // Mounting needs privileges that a test run often lacks, so a refusal skips the test instead of
  // failing it.
  if (::system(("mount -t tmpfs -o size=1m quillmere-test " + point.string() + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no permission to mount here";
  }
  const auto entries = read_all(temp.path());
  ::system(("umount " + point.string()).c_str());
  // The entries were read while the mount was in place. Checking them after the unmount means a
  // failed check cannot leave the mount behind.
  EXPECT_TRUE(entries.at("mounted").other_volume);
}

// Names handed off go to the batch and are not given by the reader again,
// and the batch still reads them, sizes and all, through the folder's
// descriptor after the reader has moved on to another folder.
TEST(FolderSizes, NamesHandedOffAreReadOnceAndOutliveTheReadersFolder) {
  testing::TempFolder temp;
  const fs::path big = temp.folder("big");
  const int folder = ::open(big.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < 3000; ++i) {
    const int fd = ::openat(folder, ("file-" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
    // File number i is i bytes long, so a size attached to the wrong name is noticed at the end.
    ASSERT_EQ(::ftruncate(fd, i), 0);
    ::close(fd);
  }
  ASSERT_EQ(::mkdirat(folder, "sub", 0700), 0);
  ::close(folder);
  temp.folder("other");

  FolderSizeReader reader;
  ASSERT_TRUE(reader.open(big.native()));
  std::map<std::string, std::uint64_t> sizes;
  const auto take = [&sizes](const SizedEntry& entry) {
    // emplace reports false for a name already in the map, which catches a name given twice by the
    // reader, by a batch, or by one of each.
    EXPECT_TRUE(sizes.emplace(std::string(entry.name), entry.size).second) << entry.name << " given twice";
  };
  SizedEntry entry;
  ASSERT_EQ(reader.next(entry), SizedEntryStep::Entry);
  take(entry);
  std::vector<SizedNameBatch> batches(3);
  std::size_t handed = 0;
  for (auto& batch : batches) handed += reader.hand_off(500, batch);
  // Of the 3001 names, one was read first and 3 times 500 are handed off, which leaves 1500 for
  // the reader itself.
  EXPECT_EQ(handed, 1500u);
  while (reader.next(entry) != SizedEntryStep::End) take(entry);
  ASSERT_TRUE(reader.open((temp / "other").native()));

  for (auto& batch : batches) {
    EXPECT_EQ(batch.folder(), big.native());
    for (auto step = batch.next(entry); step != SizedEntryStep::End; step = batch.next(entry)) {
      ASSERT_EQ(step, SizedEntryStep::Entry);
      take(entry);
    }
  }
  // The count is 3000 files and the folder "sub". Together with the check for repeats, it proves
  // that no name was lost between the reader and the batches.
  ASSERT_EQ(sizes.size(), 3001u);
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(sizes["file-" + std::to_string(i)], std::uint64_t(i));

  // A reader at the end of a folder has nothing to hand off.
  SizedNameBatch none;
  while (reader.next(entry) != SizedEntryStep::End) {
  }
  EXPECT_EQ(reader.hand_off(500, none), 0u);
  EXPECT_EQ(none.next(entry), SizedEntryStep::End);
}

// Builds a chain of folders far longer than the system takes in one path.
TEST(FolderSizes, FoldersBeyondThePathLimitOpenPartByPart) {
  testing::TempFolder temp;
  // At 200 bytes the name stays below the usual limit of 255 for a single name. Each level adds
  // 201 bytes with its slash, so 40 levels give 8040, well over Linux's limit of 4096 for a path.
  const std::string name(200, 'd');
  int fd = ::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = temp.path().string();
  for (int depth = 0; depth < 40; ++depth) {
    // Each folder is made relative to the descriptor of its parent, so no call is ever given the
    // long path. The parent is closed once its child is open, which keeps the number of open
    // descriptors constant.
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    path += "/" + name;
  }
  ::close(::openat(fd, "deep.txt", O_CREAT | O_WRONLY, 0600));
  ::close(fd);
  ASSERT_GT(path.size(), 8000u);

  const auto entries = read_all(path);
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries.contains("deep.txt"));
  // Here ENAMETOOLONG comes from the last name alone, whose 300 bytes are too many for one part.
  // The next check shows that the length of the whole path does not hide an ordinary ENOENT.
  EXPECT_EQ(open_folder_descriptor(path + "/" + std::string(300, 'x')).error(), ENAMETOOLONG);
  EXPECT_EQ(open_folder_descriptor(path + "/missing").error(), ENOENT);
  // The clean-up of the temporary folder cannot walk paths this long.
  ASSERT_EQ(::system(("rm -rf " + (temp / name).string()).c_str()), 0);
}

}  // namespace
}  // namespace quillmere::platform
