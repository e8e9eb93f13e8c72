/*
 * Pins down how names stored in archives become relative paths, and how a path on disk becomes an
 * entry name. The formats differ on purpose: the rule shared by 7z, UU and RAR splits at
 * backslashes and refuses any "..", the TAR rule keeps backslashes as plain characters, and the
 * ZIP rule resolves ".." and drops roots and drives. Each table pairs a name with its exact path
 * or its refusal.
 */
#include "archives/entry_paths.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillmere {
namespace {

// A backslash in the name becomes a slash, and a byte that is not valid UTF-8 becomes U+FFFD, the
// bytes EF BF BD. The root has no final component and is an error.
TEST(ArchiveEntryName, FinalComponentAsTextWithForwardSlashes) {
  EXPECT_EQ(*archive_entry_name_for_path("/x/photos"), "photos");
  EXPECT_EQ(*archive_entry_name_for_path("/x/a\\b.txt"), "a/b.txt");
  EXPECT_EQ(*archive_entry_name_for_path("/x/bad\xff.txt"), "bad\xEF\xBF\xBD.txt");
  auto root = archive_entry_name_for_path("/");
  ASSERT_FALSE(root);
  EXPECT_EQ(root.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(root.error().message(), "path has no file name");
}

TEST(SafeArchiveEntryPath, TableOfNames) {
  struct Case {
    const char* name;
    const char* expected;  // relative path, or the error message
    bool ok;
  };
  // A ".." is refused even where it would stay inside, as in "a/..", and a drive prefix is refused
  // in a later component too. Blank names count as escaping, while names made only of "." count as
  // empty.
  const Case cases[] = {
      {"a\\b\\c.txt", "a/b/c.txt", true},
      {"a//b/./c", "a/b/c", true},
      {" spaced / name ", " spaced / name ", true},
      {"dir/", "dir", true},
      {"/etc/passwd", "7z entry path escapes destination", false},
      {"\\etc\\passwd", "7z entry path escapes destination", false},
      {"", "7z entry path escapes destination", false},
      {"   ", "7z entry path escapes destination", false},
      {"\xE3\x80\x80", "7z entry path escapes destination", false},  // ideographic space
      {"../x", "7z entry path escapes destination", false},
      {"a/../../x", "7z entry path escapes destination", false},
      {"a/..", "7z entry path escapes destination", false},
      {"C:/x", "7z entry path escapes destination", false},
      {"dir/d:evil", "7z entry path escapes destination", false},
      {"c:", "7z entry path escapes destination", false},
      {".", "7z entry path is empty", false},
      {"./", "7z entry path is empty", false},
      {"./.", "7z entry path is empty", false},
  };
  for (const auto& c : cases) {
    auto result = safe_archive_entry_relative_path(c.name, "7z");
    if (c.ok) {
      ASSERT_TRUE(result) << c.name;
      // Comparing the native string is stricter than comparing paths, where "a//b" equals "a/b"
      // and a doubled slash would go unnoticed.
      EXPECT_EQ(result->native(), c.expected) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().kind(), ErrorKind::InvalidData) << c.name;
      EXPECT_EQ(result.error().message(), c.expected) << c.name;
    }
  }
  // The second argument only labels the message; the rule is the same for another format.
  EXPECT_EQ(safe_archive_entry_relative_path("../x", "UU").error().message(), "UU entry path escapes destination");

  // A NUL byte would cut the name short where the system takes it: "..\0x"
  // would open the parent folder.
  for (const std::string& name : {std::string("..\0/x", 5), std::string("a\0b", 3), std::string("dir/\0", 5)}) {
    // The names are built with explicit lengths, because a plain literal would end at its first
    // NUL.
    auto result = safe_archive_entry_relative_path(name, "RAR");
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidData);
    EXPECT_EQ(result.error().message(), "RAR entry path escapes destination");
  }
}

TEST(TarEntryPath, TableOfNames) {
  struct Case {
    // A std::string rather than a char pointer, so that a case can hold a NUL.
    std::string name;
    const char* expected;
    bool ok;
  };
  const Case cases[] = {
      {"./a/b", "a/b", true},
      {"a//b/", "a/b", true},
      {"a\\..\\b", "a\\..\\b", true},  // a backslash is an ordinary character
      {"a/../b", "TAR entry path escapes destination", false},
      {"/abs", "TAR entry path escapes destination", false},
      {"..", "TAR entry path escapes destination", false},
      {"./", "TAR entry path is empty", false},
      {"", "TAR entry path is empty", false},
      // A pax path record can hold a NUL, which the system would cut short.
      {std::string("ok.txt\0x", 8), "TAR entry path escapes destination", false},
  };
  for (const auto& c : cases) {
    auto result = tar_entry_relative_path(c.name);
    if (c.ok) {
      ASSERT_TRUE(result) << c.name;
      EXPECT_EQ(result->native(), c.expected) << c.name;
      // The check without a result has to accept the same names as the conversion.
      EXPECT_TRUE(validate_tar_entry_path(c.name)) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().kind(), ErrorKind::InvalidData);
      EXPECT_EQ(result.error().message(), c.expected) << c.name;
    }
  }
}

// The root needs the folder flag and at least one "." component with nothing but "." and slashes.
// An empty name, a leading slash, a ".." or a NUL rules it out.
TEST(TarEntryPath, OnlyAFolderWithoutNormalComponentsIsTheArchiveRoot) {
  const struct {
    std::string path;
    bool is_folder;
    bool root;
  } cases[] = {
      {"./", true, true},
      {".", true, true},
      {"./.", true, true},
      {".//./", true, true},
      {"./", false, false},
      {".", false, false},
      {"", true, false},
      {"/", true, false},
      {"/.", true, false},
      {"./..", true, false},
      {"./a/", true, false},
      {"..", true, false},
      {std::string("./\0", 3), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tar_entry_is_archive_root(c.path, c.is_folder), c.root) << c.path << (c.is_folder ? " folder" : "");
    // The path rule alone still refuses every spelling of the root.
    if (c.root) {
      // Code that wants to accept a root entry therefore has to ask tar_entry_is_archive_root, as
      // the conversion reports an error for it.
      EXPECT_EQ(tar_entry_relative_path(c.path).error().message(), "TAR entry path is empty") << c.path;
    }
  }
}

// Depth decides about "..": "a/b/../c" drops b and gives "a/c", while "a/../../x" climbs above the
// start and is refused.
TEST(ZipEnclosedPath, TableOfNames) {
  struct Case {
    std::string name;
    // No value means that the name must be refused.
    std::optional<std::string> expected;
  };
  // The literal with \x81 is split because a hex escape takes in every hex digit that follows, and
  // b and e are hex digits.
  const Case cases[] = {
      {"/abs/file", "abs/file"},
      {"a/b/../c", "a/c"},
      {"a\\b\\c", "a/b/c"},
      {"C:\\windows\\x", "windows/x"},
      {"./a/./b", "a/b"},
      {"dir/", "dir"},
      {"a/../../x", std::nullopt},
      {"../x", std::nullopt},
      {"..\\x", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"\x81"
       "ber.txt",
       "\xC3\xBC"
       "ber.txt"},  // code page 437: u with diaeresis
  };
  for (const auto& c : cases) {
    auto result = zip_enclosed_relative_path(c.name);
    if (c.expected) {
      ASSERT_TRUE(result) << c.name;
      EXPECT_EQ(result->native(), *c.expected) << c.name;
    } else {
      EXPECT_FALSE(result) << c.name;
    }
  }
}

}  // namespace
}  // namespace quillmere
