/*
 * Checks how lists of file paths are written to clipboard text and read back, as a URI list, as a
 * GNOME copied-files list and as plain paths. Paths go through the writers and return through the
 * readers, while hand-written lists test the forms other programs may produce. The readers leave
 * out entries that name no local file and still succeed. A list over the item limit fails as a
 * whole.
 */
#include "native/shortcuts_drag/pasteboard_uri_list.h"

#include <gtest/gtest.h>

#include "paths/file_url.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// Each name holds something a careless writer or reader would spoil, such as a literal "%41" that
// must not come back as "A". Later tests depend on the order and the count: the first two names
// are spelled out in an expected prefix, and the size serves as an index into a longer list.
std::vector<fs::path> awkward_paths() {
  return {"/tmp/x/plain.txt",        "/tmp/x/with space.txt", "/tmp/x/100%.txt",
          "/tmp/x/%41 is no escape", "/tmp/x/#hash?.txt",     "/tmp/x/line\nbreak",
          "/tmp/x/cr\r\nlf",         "/tmp/x/한글 문서.txt",  "/tmp/x/ends in space "};
}

TEST(PasteboardUriList, EveryNameTravelsEncodedAndComesBackExact) {
  const std::vector<fs::path> paths = awkward_paths();
  const std::string uri_list = native_uri_list_text(paths);
  const std::string gnome = native_gnome_copied_files_text(paths);

  // One URL a line, each ended by CR LF; nothing in a URL that ends a line
  // or a list item.
  std::size_t lines = 0;
  // Stepping by 2 goes past the pair just found. The name holding CR LF would add a tenth pair to
  // the expected nine if it were written unescaped.
  for (std::size_t at = 0; (at = uri_list.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, paths.size());
  EXPECT_TRUE(uri_list.ends_with("\r\n"));
  EXPECT_EQ(uri_list.find(' '), std::string::npos);
  EXPECT_EQ(uri_list.find('#'), std::string::npos);
  EXPECT_TRUE(uri_list.starts_with("file:///tmp/x/plain.txt\r\nfile:///tmp/x/with%20space.txt\r\n"));
  EXPECT_TRUE(gnome.starts_with("copy\nfile:///tmp/x/plain.txt\n"));
  // In the GNOME form LF separates the lines and does not end the last one, unlike the CR LF that
  // closes every line of the URI list.
  EXPECT_FALSE(gnome.ends_with("\n"));

  auto from_uri_list = native_paths_from_uri_list(uri_list);
  ASSERT_TRUE(from_uri_list.has_value());
  EXPECT_EQ(*from_uri_list, paths);
  auto from_gnome = native_paths_from_gnome_copied_files(gnome);
  ASSERT_TRUE(from_gnome.has_value());
  EXPECT_EQ(*from_gnome, paths);

  // Plain text is for reading, so the space stays unescaped.
  EXPECT_EQ(native_pasteboard_paths_text(std::vector<fs::path>{"/a b", "/c"}), "/a b\n/c");
}

// Each URL is checked alone and then again as a line of one list, so the single-URL function and
// the list reader must agree.
TEST(PasteboardUriList, OnlyLocalFilesWithANameOfTheirOwnAreTaken) {
  struct Case {
    const char* url;
    const char* path;  // nullptr: left out
  };
  // Dots, slashes and zero bytes have to be judged after decoding: "a%2F.." becomes "a/..", which
  // ends in no name of its own. A trailing slash is dropped, so "/tmp/folder/" gives
  // "/tmp/folder".
  const Case cases[] = {
      {"file:///tmp/a.txt", "/tmp/a.txt"},
      {"file://localhost/tmp/b.txt", "/tmp/b.txt"},
      {"file:///tmp/folder/", "/tmp/folder"},
      {"file:///tmp/%C3%A9t%C3%A9", "/tmp/été"},
      {"file:///tmp/raw space", "/tmp/raw space"},
      {"http://example.com/a.txt", nullptr},
      {"https://example.com/", nullptr},
      {"sftp://host/home/u/a.txt", nullptr},
      {"smb://server/share/a.txt", nullptr},
      {"file://otherhost/etc/passwd", nullptr},
      {"file:relative.txt", nullptr},
      {"relative/path.txt", nullptr},
      {"/tmp/a bare path", nullptr},
      {"file://", nullptr},
      {"file:///", nullptr},
      {"file:////", nullptr},
      {"file:///tmp/..", nullptr},
      {"file:///tmp/../", nullptr},
      {"file:///tmp/.", nullptr},
      {"file:///tmp/%2E%2E", nullptr},
      {"file:///tmp/a%00b", nullptr},
      {"file:///tmp/a%2F..", nullptr},
  };
  // Neither the comment nor the empty line may add an entry or fail the list.
  std::string list = "# a comment\r\n\r\n";
  std::vector<fs::path> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::optional<fs::path> path = native_local_path_from_pasteboard_url(c.url);
    if (c.path == nullptr) {
      EXPECT_EQ(path, std::nullopt);
    } else {
      EXPECT_EQ(path, fs::path(c.path));
      expected.emplace_back(c.path);
    }
    list += std::string(c.url) + "\n";  // LF alone ends a line as well
  }
  auto read = native_paths_from_uri_list(list);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, expected);
}

// The clipboard's payload takes the URLs without making paths of them: they
// must be the written URLs of the very paths a list gives, however another
// program escaped them, and the lines already written so are kept as they are.
TEST(PasteboardUriList, TheUrlsOfAListAreTheWrittenFormOfItsPaths) {
  // The nine lines from the writer come first, so the URLs of the hand-written lines start at
  // index nine.
  std::string list = native_uri_list_text(awkward_paths());
  for (const char* line :
       {"file:///tmp/%c3%a9t%c3%a9", "file:///tmp/%41bc", "file:///tmp/x%20y/", "file://localhost/tmp/b.txt",
        "file:///tmp/raw space", "file:///tmp/a%00b", "file:///tmp/%2E%2E", "file:///tmp/a%2F..", "file:///tmp/..",
        "file:///tmp/.", "file:///", "file:///tmp/50%", "file:///tmp/%zz", "http://example.com/a", "# comment", ""}) {
    list += std::string(line) + "\n";
  }
  // Gives the reference result by the longer way, encoding each path that the path reader
  // returned.
  const auto written = [](const std::vector<fs::path>& paths) {
    std::vector<std::string> urls;
    for (const fs::path& path : paths) urls.push_back(file_url_from_path(path));
    return urls;
  };
  auto paths = native_paths_from_uri_list(list);
  auto urls = native_file_urls_from_uri_list(list);
  ASSERT_TRUE(paths.has_value() && urls.has_value());
  EXPECT_EQ(*urls, written(*paths));
  // Seven of the added lines name a file: the first five, and "50%" and "%zz", whose percent signs
  // begin no valid escape and stand for themselves.
  EXPECT_EQ(urls->size(), awkward_paths().size() + 7);
  // Lower-case hex digits come out in upper case, and below, the needless escape "%41" becomes a
  // plain "A".
  EXPECT_EQ((*urls)[awkward_paths().size()], "file:///tmp/%C3%A9t%C3%A9");
  EXPECT_EQ((*urls)[awkward_paths().size() + 1], "file:///tmp/Abc");

  const std::string gnome = "cut\n" + list;
  auto gnome_paths = native_paths_from_gnome_copied_files(gnome);
  auto gnome_urls = native_file_urls_from_gnome_copied_files(gnome);
  ASSERT_TRUE(gnome_paths.has_value() && gnome_urls.has_value());
  EXPECT_EQ(*gnome_urls, written(*gnome_paths));
  // An unknown action gives an empty list, not an error.
  EXPECT_EQ(native_file_urls_from_gnome_copied_files("move\nfile:///a"), std::vector<std::string>{});

  auto refused = native_file_urls_from_uri_list("file:///a\nfile:///b\n", 1);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "the clipboard holds too many items");
}

TEST(PasteboardUriList, AListLongerThanTheLimitIsRefusedWhole) {
  const std::string three = "# comments do not count\r\nfile:///a\r\nhttp://b/\r\nfile:///c\r\n";
  auto within = native_paths_from_uri_list(three, 3);
  ASSERT_TRUE(within.has_value());
  EXPECT_EQ(*within, (std::vector<fs::path>{"/a", "/c"}));

  for (const std::string& text : {three + "file:///d\r\n", "copy\n" + std::string("file:///a\nfile:///b")}) {
    auto refused =
        text.starts_with("copy") ? native_paths_from_gnome_copied_files(text, 1) : native_paths_from_uri_list(text, 3);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), ErrorKind::Other);
    EXPECT_EQ(refused.error().message(), "the clipboard holds too many items");
  }
}

// "copy" and "cut" give the same paths, and the result does not tell the caller which it was. Text
// without a known action line reads as an empty list.
TEST(PasteboardUriList, TheGnomeListsActionIsReadAsCopy) {
  struct Case {
    std::string text;
    std::vector<fs::path> paths;
  };
  const Case cases[] = {
      {"copy\nfile:///a\nfile:///b", {"/a", "/b"}},
      {"cut\r\nfile:///a\r\nfile:///b\r\n", {"/a", "/b"}},
      {"copy", {}},
      {"", {}},
      {"file:///a\nfile:///b", {}},  // no action line: not this list
      {"move\nfile:///a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = native_paths_from_gnome_copied_files(c.text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, c.paths);
  }
}

}  // namespace
}  // namespace quillmere::native
