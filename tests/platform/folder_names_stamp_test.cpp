#include "platform/folder_names_stamp.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <thread>

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// On tmpfs, which every Linux system has at /dev/shm: a local file system
// whose folder times follow its names.
TEST(FolderNamesStamp, StandsForTheNamesOnceTheirLastChangeHasSettled) {
  std::string pattern = "/dev/shm/quillmere-stamp-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "/dev/shm is not writable";
  const fs::path folder = pattern;
  std::ofstream(folder / "a.txt") << "a";
  const auto later = [] { return std::chrono::system_clock::now() + 3s; };

  // Changed a moment ago: a change now could share the tick of the clock.
  EXPECT_FALSE(folder_names_stamp(folder, std::chrono::system_clock::now()));
  const std::optional<FolderNamesStamp> stamp = folder_names_stamp(folder, later());
  ASSERT_TRUE(stamp);
  EXPECT_EQ(folder_names_stamp(folder, later()), stamp);
  // A file's contents are not its folder's names.
  std::ofstream(folder / "a.txt") << "longer";
  EXPECT_EQ(folder_names_stamp(folder, later()), stamp);

  // A name made, renamed or removed changes the stamp (each a tick of the
  // kernel's clock after the last: changes within one tick share a time,
  // which is why a stamp waits for its folder to settle).
  const auto next_tick = [] { std::this_thread::sleep_for(20ms); };
  next_tick();
  std::ofstream(folder / "b.txt") << "b";
  const std::optional<FolderNamesStamp> made = folder_names_stamp(folder, later());
  ASSERT_TRUE(made);
  EXPECT_NE(made, stamp);
  next_tick();
  fs::rename(folder / "b.txt", folder / "c.txt");
  const std::optional<FolderNamesStamp> renamed = folder_names_stamp(folder, later());
  EXPECT_NE(renamed, made);
  next_tick();
  fs::remove(folder / "c.txt");
  EXPECT_NE(folder_names_stamp(folder, later()), renamed);

  fs::remove_all(folder);
  EXPECT_FALSE(folder_names_stamp(folder, later()));
}

}  // namespace
}  // namespace quillmere::platform
