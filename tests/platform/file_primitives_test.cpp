/*
 * Exercises the low-level file operations on real files: copying in chunks, cloning, renaming
 * without replacing, and extended attributes. Results depend on the volumes involved, so some
 * checks mount a small tmpfs as a second volume. Those parts come last in their tests, after
 * everything that needs only the temporary folder. Failures are compared by error number, since
 * callers can tell from it what to try next.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "core/support/file_fixtures.h"
#include "platform/exclusive_rename.h"
#include "platform/extended_attributes.h"
#include "platform/file_clone.h"
#include "platform/file_system.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::read_file;
using quillmere::testing::ScopedTmpfs;
using quillmere::testing::TempFolder;
using quillmere::testing::write_file;

// Copies with the chunk copier until end of file; the same bytes must arrive
// whether the kernel copies (same volume) or the buffer does (other volume).
std::string copy_through_chunks(const fs::path& from, const fs::path& to, std::size_t buffer_size) {
  auto source = open_for_reading(from);
  auto destination = create_exclusive(to, 0644);
  EXPECT_TRUE(source && destination);
  std::vector<char> buffer(buffer_size);
  ChunkCopier copier(buffer);
  for (;;) {
    auto n = copier.copy_chunk(source->get(), destination->get());
    EXPECT_TRUE(n);
    // Zero means end of file. A failed copy also leaves the loop, which would otherwise repeat the
    // same failure forever.
    if (!n || *n == 0) break;
    EXPECT_LE(*n, buffer_size);
  }
  // Closing is checked too, because some file systems report a failed write only then.
  EXPECT_TRUE(destination->close());
  return read_file(to);
}

TEST(FilePrimitives, ChunkCopyWithinAndAcrossVolumes) {
  TempFolder temp;
  std::string content;
  // With a 4096-byte buffer, 50000 bytes make 12 full chunks and a last one of 848, so a short
  // final chunk is covered. As 4096 is not a multiple of 26, a chunk that is lost or repeated
  // shifts the letters and shows up in the comparison.
  for (int k = 0; k < 50000; ++k) content += static_cast<char>('a' + k % 26);
  write_file(temp / "source", content);
  EXPECT_EQ(copy_through_chunks(temp / "source", temp / "same-volume", 4096), content);
  ScopedTmpfs other("1m");
  QUILLMERE_REQUIRE_TMPFS(other);
  EXPECT_EQ(copy_through_chunks(temp / "source", other / "other-volume", 4096), content);
}

TEST(FilePrimitives, FailedCloneLeavesTheDestinationEmpty) {
  TempFolder temp;
  write_file(temp / "source", "clone me");
  auto source = open_for_reading(temp / "source");
  auto destination = create_exclusive(temp / "copy", 0644);
  ASSERT_TRUE(source && destination);
  // Both outcomes pass, but nothing in between: a clone gives the whole content, and a refusal
  // leaves the file empty, ready for an ordinary copy.
  const bool cloned = clone_file_contents(source->get(), destination->get());
  // ext4 and tmpfs cannot clone; btrfs and xfs can.
  EXPECT_EQ(read_file(temp / "copy"), cloned ? "clone me" : "");
}

TEST(FilePrimitives, ExclusiveRenameNeverReplaces) {
  TempFolder temp;
  write_file(temp / "a", "a");
  write_file(temp / "b", "b");
  fs::create_directory(temp / "folder");
  auto refused = rename_exclusive(temp / "a", temp / "b");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), EEXIST);
  EXPECT_FALSE(rename_exclusive(temp / "a", temp / "folder"));
  EXPECT_EQ(read_file(temp / "b"), "b");
  // This also shows that the two refused renames left the source in place.
  ASSERT_TRUE(rename_exclusive(temp / "a", temp / "c"));
  EXPECT_EQ(read_file(temp / "c"), "a");
  // The explicit length of 8 keeps the zero byte in the path. A system call would stop there and
  // act on "/tmp/x", so such a path gets its own error.
  EXPECT_EQ(rename_exclusive(std::string("/tmp/x\0y", 8), temp / "d").error(), path_has_zero_byte);

  ScopedTmpfs other("1m");
  QUILLMERE_REQUIRE_TMPFS(other);
  // A rename cannot cross volumes, and EXDEV tells this apart from a name that is already taken.
  EXPECT_EQ(rename_exclusive(temp / "c", other / "c").error(), EXDEV);
}

TEST(FilePrimitives, AttributesUnderTheUserNamespace) {
  TempFolder temp;
  write_file(temp / "item", "");
  EXPECT_EQ(stored_attribute_name("com.quillmere.trash-origin"), "user.com.quillmere.trash-origin");
  // The result has two layers: a missing attribute is a success without a value, while a missing
  // file, checked further down, is a failure.
  auto missing = read_attribute(temp / "item", "com.example.none");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_value());
  // The literal is split because "\017" would be read as a single octal escape. The length 8
  // counts five characters of "/path", the zero byte and "17".
  const std::string value(
      "/path\0"
      "17",
      8);
  ASSERT_TRUE(write_attribute(temp / "item", "com.example.value", value));
  EXPECT_EQ(read_attribute(temp / "item", "com.example.value")->value(), value);
  // Replacing a value with a shorter one must leave no tail of the old bytes.
  ASSERT_TRUE(write_attribute(temp / "item", "com.example.value", "shorter"));
  EXPECT_EQ(read_attribute(temp / "item", "com.example.value")->value(), "shorter");
  ASSERT_TRUE(remove_attribute(temp / "item", "com.example.value"));
  // Removing an attribute that is already gone succeeds, so removal can be repeated.
  ASSERT_TRUE(remove_attribute(temp / "item", "com.example.value"));
  EXPECT_FALSE(read_attribute(temp / "item", "com.example.value")->has_value());
  EXPECT_FALSE(read_attribute(temp / "missing-item", "com.example.value"));

  // Copying carries user attributes from one open file to another.
  ASSERT_TRUE(write_attribute(temp / "item", "com.example.carried", "yes"));
  write_file(temp / "copy", "");
  auto from = open_for_reading(temp / "item");
  const int to = ::open((temp / "copy").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_TRUE(from && to >= 0);
  EXPECT_TRUE(copy_user_attributes(from->get(), to));
  ::close(to);
  EXPECT_EQ(read_attribute(temp / "copy", "com.example.carried")->value(), "yes");
}

}  // namespace
}  // namespace quillmere::platform
