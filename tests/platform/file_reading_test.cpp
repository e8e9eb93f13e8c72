/*
 * Reads whole files into strings under a byte limit, following links, and checks that whatever
 * cannot be read this way gives an error number in place of content.
 */
#include "platform/file_reading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;

TEST(ReadRegularFile, ReadsFilesAndLinksToThemWithinTheLimit) {
  testing::TempFolder temp;
  const fs::path file = temp.file("a.txt", "hello");
  fs::create_symlink(file, temp / "link");
  // The limit is inclusive: five bytes pass with a limit of 5, and with 4 the result is EFBIG, not
  // a shortened text. An empty file passes even with a limit of 0.
  EXPECT_EQ(read_regular_file(file, 5), "hello");
  EXPECT_EQ(read_regular_file(temp / "link", 100), "hello");
  EXPECT_EQ(read_regular_file(temp.file("empty"), 0), "");
  auto large = read_regular_file(file, 4);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error(), EFBIG);
  auto missing = read_regular_file(temp / "missing", 100);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), ENOENT);
}

TEST(ReadRegularFile, RefusesFoldersAndPipesWithoutWaiting) {
  testing::TempFolder temp;
  const fs::path pipe = temp / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // An ordinary open of a pipe for reading waits for a writer, and none ever comes here. The call
  // has to return at once with EINVAL.
  const auto start = std::chrono::steady_clock::now();
  auto from_pipe = read_regular_file(pipe, 100);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_FALSE(from_pipe);
  EXPECT_EQ(from_pipe.error(), EINVAL);
  auto folder = read_regular_file(temp.path(), 100);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), EINVAL);
  // The length 8 keeps the zero byte inside the path, which must be refused and not cut to
  // "/tmp/a".
  EXPECT_FALSE(read_regular_file(std::string("/tmp/a\0b", 8), 100));
}

}  // namespace
}  // namespace quillmere::platform
