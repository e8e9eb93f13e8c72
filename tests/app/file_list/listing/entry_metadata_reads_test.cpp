/*
 * Checks how the metadata of many folder entries is read in bulk. One test pins the number of
 * threads chosen for an entry count and a processor count. The other builds a real temporary
 * folder, reads it through one batch of requests and compares result i with lstat on name i, then
 * makes two requests fail at once. Last, it lists the same folder and holds that listing against
 * lstat too.
 */
#include "native/file_list/listing/entry_metadata_reads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/support/temp_folder.h"
#include "native/file_list/listing/directory_listing.h"

namespace quillmere::native {
namespace {

TEST(EntryMetadataReads, ThreadsFollowTheFolderSizeAndTheMachine) {
  struct Case {
    std::size_t count;
    unsigned processors;
    std::size_t threads;
  };
  // The rows fit one thread per full 4096 entries, kept between 1 and the smaller of 4 and the
  // processor count: 8191 gives 1, 8192 gives 2, and 16384 would give 4 but 3 processors cap it at
  // 3. A processor count of 0 still gives one thread.
  const Case cases[] = {{0, 8, 1},       {4095, 8, 1},    {8191, 8, 1},    {8192, 8, 2}, {100'000, 8, 4},
                        {100'000, 2, 2}, {100'000, 1, 1}, {100'000, 0, 1}, {16384, 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(native_metadata_read_threads(c.count, c.processors), c.threads) << c.count << " " << c.processors;
  }
}

// A folder large enough to be read on several threads: every entry must get
// its own metadata, in the order asked, and a failure must be the first one
// in that order whichever thread met it.
TEST(EntryMetadataReads, ALargeFolderReadOnThreadsMatchesEachEntrysOwnStatus) {
  testing::TempFolder folder;
  constexpr int kFiles = 9000;
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    names.push_back("file-" + std::to_string(i) + (i == 4321 ? "-\xff" : ""));
    folder.file(names.back(), std::string(static_cast<std::size_t>(i % 97 == 0 ? i % 1000 : 0), 'x'));
  }
  names.push_back("sub");
  folder.folder("sub");
  names.push_back("link");
  std::filesystem::create_symlink("sub", folder / "link");

  auto reader = platform::DirectoryReader::open(folder.path());
  ASSERT_TRUE(reader);
  std::vector<NativeMetadataRequest> requests;
  // A request holds bare pointers to the reader and into `names`, so the names must be complete
  // before this loop and stay untouched while the requests are in use.
  for (const std::string& name : names) requests.push_back({&*reader, name.c_str()});
  ASSERT_GE(native_metadata_read_threads(requests.size(), 2), 2u);
  auto metadata = native_read_entry_metadata(requests);
  ASSERT_TRUE(metadata);
  ASSERT_EQ(metadata->size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    struct stat own {};
    ASSERT_EQ(::lstat((folder / names[i]).c_str(), &own), 0);
    ASSERT_EQ((*metadata)[i].size, static_cast<std::uint64_t>(own.st_size)) << names[i];
    ASSERT_TRUE((*metadata)[i].modified) << names[i];
  }
  EXPECT_EQ(metadata->back().type, platform::DirectoryEntryType::SymbolicLink);
  EXPECT_EQ((*metadata)[metadata->size() - 2].type, platform::DirectoryEntryType::Directory);
  EXPECT_EQ(metadata->front().type, platform::DirectoryEntryType::Regular);

  // Two failures in different threads' ranges: the earlier one is reported.
  const std::string missing = "missing";
  const std::string too_long(300, 'n');
  auto failing = requests;
  failing[1000].name = missing.c_str();
  failing[8000].name = too_long.c_str();
  auto failed = native_read_entry_metadata(failing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), ENOENT);
  // After the swap the request at index 1000 fails with ENAMETOOLONG, so the reported error has to
  // follow the position, not the error code or the thread that finished first.
  std::swap(failing[1000].name, failing[8000].name);
  failed = native_read_entry_metadata(failing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), ENAMETOOLONG);

  // The full listing of the same folder keeps every entry's size and kind.
  auto listed = native_list_directory_entries(folder.path());
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), names.size());
  for (const FileEntry& entry : *listed) {
    struct stat own {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &own), 0) << entry.name;
    EXPECT_EQ(entry.is_dir, S_ISDIR(own.st_mode)) << entry.name;
    EXPECT_EQ(entry.is_symlink, S_ISLNK(own.st_mode)) << entry.name;
    if (!entry.is_dir) {
      EXPECT_EQ(entry.size, static_cast<std::uint64_t>(own.st_size)) << entry.name;
    }
  }
}

}  // namespace
}  // namespace quillmere::native
