/*
 * Reads a set of files, links, pipes and devices with a limit of 64 bytes and compares the content
 * or the error code of each. A link is followed and judged by its target, and a failure comes back
 * as an error value with its own code for size, file type or a zero byte in the path.
 */
#include "platform/bounded_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;

TEST(BoundedFile, ReadsOnlyRegularFilesUpToTheLimit) {
  testing::TempFolder temp;
  temp.file("small.txt", "hello");
  // 64 bytes is exactly the limit and still allowed; 65 is the first size refused.
  temp.file("exact.txt", std::string(64, 'x'));
  temp.file("over.txt", std::string(65, 'x'));
  temp.file("empty.txt", "");
  fs::create_symlink("small.txt", temp / "link.txt");
  fs::create_symlink("missing", temp / "dangling");
  ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
  fs::create_directory_symlink("/dev", temp / "devices");

  // A case with content expects success and its error is not looked at; one without expects that
  // error. The empty name leaves the temporary folder itself, hence EISDIR.
  struct Case {
    const char* name;
    std::optional<std::string> content;
    int error;
  };
  const Case cases[] = {
      {"small.txt", "hello", 0},
      {"exact.txt", std::string(64, 'x'), 0},
      {"over.txt", std::nullopt, file_larger_than_limit},
      {"empty.txt", "", 0},
      {"link.txt", "hello", 0},
      {"dangling", std::nullopt, ENOENT},
      // A pipe without a writer and endless devices would block or never end.
      {"fifo", std::nullopt, not_a_regular_file},
      {"devices/zero", std::nullopt, not_a_regular_file},
      {"devices/null", std::nullopt, not_a_regular_file},
      {"", std::nullopt, EISDIR},
  };
  const auto start = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    auto read = read_regular_file(temp / c.name, 64);
    if (c.content) {
      ASSERT_TRUE(read) << c.name << ": " << read.error();
      EXPECT_EQ(*read, *c.content) << c.name;
    } else {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error(), c.error) << c.name;
    }
  }
  // A read that blocked for a while on the pipe or a device would show up here even if its result
  // were right.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The length 3 keeps the zero byte in the string; a plain C string would end after "a".
  EXPECT_EQ(read_regular_file(std::string("a\0b", 3), 64).error(), path_has_zero_byte);
}

}  // namespace
}  // namespace quillmere::platform
