/*
 * Runs the path helpers on fixed inputs: sorting a path into a FileKind, reading its extension,
 * title, stem and parent, comparing paths by component, and turning paths into file URLs and back.
 * Table rows are named in the failure text, so a mismatch points at its input. Only the
 * UniqueDestination tests make files, each in its own TempFolder, because a free name depends on
 * what already exists.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/support/temp_folder.h"
#include "model/file_kind.h"
#include "paths/file_url.h"
#include "paths/path_parts.h"
#include "paths/path_text.h"
#include "paths/unique_destination.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// The folder flag outranks the extension, so "/x/archive.zip" is a Folder when it is set.
// Otherwise the last extension decides, in any letter case: "a.tar.gz" goes by "gz". A leading dot
// starts no extension, so "/x/.gz" is Other.
TEST(FileKind, FromPathFollowsTheClosedLists) {
  struct Case {
    const char* path;
    bool is_folder;
    FileKind expected;
  };
  const Case cases[] = {
      {"/x/archive.zip", true, FileKind::Folder},  {"/x/README", false, FileKind::Other},
      {"Makefile.YAML", false, FileKind::SourceCode}, {"/x/.gz", false, FileKind::Other},
      {"Photo.JPG", false, FileKind::Image},       {"notes.markdown", false, FileKind::Document},
      {"a.tar.gz", false, FileKind::Archive},      {"pkg.NuPkg", false, FileKind::Archive},
      {"data.csv", false, FileKind::Other},        {"main.c", false, FileKind::Other},
      {"song.mp3", false, FileKind::Other},        {"trailing.", false, FileKind::Other},
      // The last component counts, however the path is spelt; the longest
      // known extension and one byte more.
      {"/x/Photo.PNG/", false, FileKind::Image},   {"/x/b.rs/.", false, FileKind::SourceCode},
      {"x.MARKDOWN", false, FileKind::Document},   {"x.markdowns", false, FileKind::Other},
      {"x.p\xc3\xa9ng", false, FileKind::Other},   {"/x/..", false, FileKind::Other},
      {"/", false, FileKind::Other},              {"x..zip", false, FileKind::Archive},
      // Both ends of the table and extensions that share their first bytes.
      {"x.7z", false, FileKind::Archive},          {"x.uu", false, FileKind::Archive},
      {"x.Numbers", false, FileKind::Document},    {"x.ts", false, FileKind::SourceCode},
      {"x.tsx", false, FileKind::SourceCode},      {"x.tsxx", false, FileKind::Other},
      {"x.pn", false, FileKind::Other},            {"x.htm", false, FileKind::SourceCode},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileKind::from_path(c.path, c.is_folder), c.expected) << c.path;
  }
}

// The text after the last dot counts, so "a.b.TAR" gives "tar". A missing, empty or invalid UTF-8
// extension gives nullopt rather than an empty or repaired string.
TEST(NormalizedExtension, LowersAsciiAndRejectsMissingOrInvalid) {
  EXPECT_EQ(normalized_extension("a.b.TAR"), "tar");
  EXPECT_EQ(normalized_extension("archive.tar.gz"), "gz");
  EXPECT_EQ(normalized_extension("/x/PHOTO.Jpg/"), "jpg");
  EXPECT_EQ(normalized_extension("a."), std::nullopt);
  EXPECT_EQ(normalized_extension(".profile"), std::nullopt);
  EXPECT_EQ(normalized_extension("a.\xff\xfe"), std::nullopt);
  // Only ASCII letters are lowered.
  EXPECT_EQ(normalized_extension("x.ÉTÉ"), "ÉtÉ");
  EXPECT_EQ(normalized_extension("/"), std::nullopt);
}

TEST(PathTitle, FallsBackToRoot) {
  EXPECT_EQ(path_title("/"), "/");
  EXPECT_EQ(path_title("/Volumes/Data/"), "Data");
  // A path ending in ".." has no name of its own, so the title is the root's, not "a".
  EXPECT_EQ(path_title("/a/.."), "/");
  EXPECT_EQ(path_title("/a/\xff"), "\xEF\xBF\xBD");
  EXPECT_EQ(path_title("/a/latin1-\xe9t\xe9"), "latin1-\xEF\xBF\xBDt\xEF\xBF\xBD");
  EXPECT_EQ(path_title("/a/b/."), "b");
}

TEST(PathParts, ComponentsIgnoreRepeatedAndTrailingSeparators) {
  EXPECT_TRUE(paths_equal("/a//b/", "/a/b"));
  EXPECT_TRUE(paths_equal("/a/./b", "/a/b"));
  EXPECT_FALSE(paths_equal("/a/b", "/a/B"));
  EXPECT_TRUE(path_starts_with("/a/b/c", "/a/b"));
  // Whole components are compared: "/a/bc" begins with the text "/a/b", but "bc" is not "b".
  EXPECT_FALSE(path_starts_with("/a/bc", "/a/b"));
  EXPECT_FALSE(path_starts_with("a/b", "/a"));
  EXPECT_EQ(path_parent("/a"), fs::path("/"));
  EXPECT_EQ(path_parent("a"), fs::path(""));
  EXPECT_EQ(path_parent("/"), std::nullopt);
  EXPECT_EQ(path_file_stem(".profile"), ".profile");
  // A trailing dot gives an empty extension here, where normalized_extension gives nullopt for the
  // same name.
  EXPECT_EQ(path_extension("a."), "");
  EXPECT_EQ(path_file_stem("/x/a.tar.gz/"), "a.tar");
  EXPECT_EQ(path_file_stem("/x/.."), std::nullopt);
  const fs::path spelt("/x/b.TXT/.");
  EXPECT_EQ(path_file_name_view(spelt), "b.TXT");
  EXPECT_EQ(path_extension_view(spelt), "TXT");
  const fs::path hidden("/x/.profile");
  EXPECT_EQ(path_extension_view(hidden), std::nullopt);
  // The parent's key without a copy where the spelling allows it.
  struct ParentCase {
    const char* path;
    std::optional<std::string_view> key;
  };
  for (const ParentCase& c : {ParentCase{"/a/b", "/a"}, ParentCase{"/a", "/"}, ParentCase{"a", ""},
                              ParentCase{"../a", ".."}, ParentCase{"/a//b", std::nullopt},
                              ParentCase{"/a/b/", std::nullopt}, ParentCase{"./a", std::nullopt},
                              ParentCase{"/", std::nullopt}, ParentCase{"", std::nullopt}}) {
    const fs::path path(c.path);
    EXPECT_EQ(normalized_parent_key_view(path), c.key) << c.path;
    // This tests for presence, not for text: the key of "a" is "", which must still agree with
    // path_parent. Rows without a key are skipped, so the missing parent of "/" is not
    // dereferenced.
    if (c.key) {
      EXPECT_EQ(normalized_path_key(*path_parent(path)), *c.key) << c.path;
    }
  }
}

TEST(PathParts, OneSpellingMeansNoDoubledSeparatorNoDotComponentNoTrailingSeparator) {
  // Within a longer path only a component that is exactly "." is ruled out, so ".b", "..b", "a."
  // and ".." pass. A path that is just "/" or "." or empty passes too.
  for (const char* one : {"/", "", "/a/b", "a", ".", "..", "/a/..", "/a/.b", "/a/..b", "/.x/y", "a./b"}) {
    EXPECT_TRUE(has_one_spelling(one)) << one;
  }
  for (const char* more : {"/a//b", "//a", "/a/./b", "/a/.", "./a", "/a/", "a//", "/./a"}) {
    EXPECT_FALSE(has_one_spelling(more)) << more;
  }
}

TEST(FileUrl, EncodesEverythingButUnreservedBytes) {
  EXPECT_EQ(file_url_from_path("/tmp/My Files/résumé.pdf"), "file:///tmp/My%20Files/r%C3%A9sum%C3%A9.pdf");
  EXPECT_EQ(file_url_from_path("/~a_b-c.d/100%"), "file:///~a_b-c.d/100%25");
  EXPECT_EQ(file_url_from_path("rel/x"), "file://rel/x");
  // The bytes themselves are encoded, UTF-8 or not.
  EXPECT_EQ(file_url_from_path("/a\xff"), "file:///a%FF");
}

// A name that is not UTF-8 must come back as the same name: a lossy form
// would name a different file (or none).
TEST(FileUrl, RoundTripsEveryPathExactly) {
  // The "%41" here must not come back as "A". The names \xff.txt and U+FFFD.txt are both listed
  // because replacing bad bytes would turn the first into the second.
  for (const char* path : {"/tmp/a b", "/한글/日本語/中文", "/x/%41?#&=+", "/", "/a/b\\c\"d", "/d/\xff.txt",
                           "/d/caf\xe9", "/d/\xef\xbf\xbd.txt", "/\xc3"}) {
    auto back = path_from_file_url(file_url_from_path(path));
    ASSERT_TRUE(back.has_value()) << path;
    // native() compares the raw bytes; fs::path equality works by component and would pass over a
    // doubled separator.
    EXPECT_EQ(back->native(), path);
  }
}

TEST(FileUrl, AcceptsOnlyLocalFileUrls) {
  EXPECT_EQ(path_from_file_url("file://localhost/tmp/a%20b").value(), fs::path("/tmp/a b"));
  EXPECT_EQ(path_from_file_url("file:///tmp/a%20b").value(), fs::path("/tmp/a b"));
  EXPECT_EQ(path_from_file_url("file:///tmp/a?b#c").value(), fs::path("/tmp/a?b#c"));
  struct Case {
    const char* text;
    const char* message;
  };
  const Case failures[] = {
      {"FILE:///tmp", "clipboard item is not a file URL"},
      {"http://x/y", "clipboard item is not a file URL"},
      {"file:/", "clipboard item is not a file URL"},
      {"", "clipboard item is not a file URL"},
      {"file://server/share", "only local file URLs are supported"},
      {"file://", "only local file URLs are supported"},
      {"file://localhost", "only local file URLs are supported"},
  };
  for (const auto& c : failures) {
    auto result = path_from_file_url(c.text);
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput) << c.text;
    EXPECT_EQ(result.error().message(), c.message) << c.text;
  }
}

TEST(PercentDecode, KeepsMalformedEscapesLiterally) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A malformed escape keeps all three of its bytes and decoding resumes after them: in "%%41" the
  // group "%%4" is kept and "1" follows, so no "A" appears, while "%g1%41" keeps "%g1" and then
  // decodes "%41" to "A".
  const Case cases[] = {
      {"/a%20b", "/a b"}, {"/%zz", "/%zz"}, {"/x%4", "/x%4"}, {"/x%", "/x%"}, {"%e9", "\xE9"},
      {"%C3%A9", "é"},    {"%%41", "%%41"}, {"%4a%4A", "JJ"}, {"/%2F", "//"}, {"%g1%41", "%g1A"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode_path(c.text).native(), c.expected) << c.text;
}

TEST(UniqueDestination, NumbersBeforeTheExtensionAndIgnoresFolders) {
  testing::TempFolder temp;
  EXPECT_EQ(unique_destination_path(temp / "none.txt"), temp / "none.txt");
  temp.file("a.txt");
  temp.file("a 2.txt");
  // Numbering starts at 2, and "a 2.txt" is taken as well, so 3 is the first free number.
  EXPECT_EQ(unique_destination_path(temp / "a.txt"), temp / "a 3.txt");
  temp.folder("photos.2024");
  // A folder's name is split at its last dot just like a file's, so the number lands before
  // ".2024".
  EXPECT_EQ(unique_destination_path(temp / "photos.2024"), temp / "photos 2.2024");
  // A dangling link counts as free.
  fs::create_symlink(temp / "missing", temp / "dangling");
  EXPECT_EQ(unique_destination_path(temp / "dangling"), temp / "dangling");
}

TEST(UniqueDestination, WithSuffixKeepsTheWholeSuffix) {
  testing::TempFolder temp;
  // The suffix is a separate argument so that the number goes before all of it; a split at the
  // last dot would give "Archive.tar 2.gz".
  EXPECT_EQ(unique_destination_path_with_suffix(temp.path(), "Archive", ".tar.gz"), temp / "Archive.tar.gz");
  temp.file("Archive.tar.gz");
  temp.file("Archive 2.tar.gz");
  EXPECT_EQ(unique_destination_path_with_suffix(temp.path(), "Archive", ".tar.gz"), temp / "Archive 3.tar.gz");
}

}  // namespace
}  // namespace quillmere
