/*
 * Checks how a typed search text becomes a query for a file name index: a Spotlight metadata query
 * in one test, a path glob for plocate in the other. Both give nothing when the text asks only for
 * a kind of file. The glob may accept more than the search does, but it must not lose a wanted
 * name, so the last table runs derived globs through fnmatch.
 */
#include "native/folder_options/spotlight_query.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

TEST(NativeSpotlightQuery, NamePatternsAndTheirEscapedQuery) {
  // Plain text gets a star on either side, but text with its own wildcard stands for the whole
  // name, so "report?2024" gets none and only its "?" becomes "*". Quotes and backslashes are
  // escaped, since the pattern sits inside a quoted string.
  const struct {
    const char* text;
    std::optional<std::string> query;
  } cases[] = {
      {"  Kind:Image  ", std::nullopt},
      {"type:docs", std::nullopt},
      {" \t ", std::nullopt},
      {".TXT", R"(kMDItemFSName == "*.txt"c)"},
      {"ext:txt", R"(kMDItemFSName == "*.txt"c)"},
      {"extension: .txt", R"(kMDItemFSName == "*.txt"c)"},
      {"ext:t*", R"(kMDItemFSName == "ext:t*"c)"},
      {"report?2024", R"(kMDItemFSName == "report*2024"c)"},
      {"My File", R"(kMDItemFSName == "*my file*"c)"},
      {"say \"hi\\", R"(kMDItemFSName == "*say \"hi\\*"c)"},
      {"...", R"(kMDItemFSName == "*...*"c)"},
      {"ext:", R"(kMDItemFSName == "*ext:*"c)"},
      {"extension:", R"(kMDItemFSName == "*extension:*"c)"},
      {".tar gz", R"(kMDItemFSName == "*.tar gz*"c)"},
      {"kind", R"(kMDItemFSName == "*kind*"c)"},
  };
  for (const auto& c : cases) EXPECT_EQ(native_spotlight_file_name_query(c.text), c.query) << c.text;
}

TEST(NativeSpotlightQuery, IndexPatternIsAsciiAndCoversTheNamesBelowTheFolder) {
  const struct {
    const char* folder;
    const char* text;
    const char* pattern;
  } cases[] = {
      {"/home/me", "Report", "/home/me/*report*"},
      {"/", "notes", "/*notes*"},
      {"/home/me", "ext:TXT", "/home/me/*.txt"},
      {"/home/me", "report?2024", "/home/me/*report*2024"},
      // "i" and "k" may come from "İ" and the Kelvin sign; other letters only from themselves.
      {"/home/me", "kiwi", "/home/me/*w*"},
      {"/home/me", "ext:ink", "/home/me/*.ink"},
      // Only ASCII: plocate's locale must not matter.
      {"/home/Jürgen", "Éclair", "/home/J*rgen/*cla*r*"},
      {"/data/[x]\\y", "a[b]c\\", "/data/?x??y/*a?b?c?*"},
  };
  for (const auto& c : cases) EXPECT_EQ(native_file_index_pattern(c.folder, c.text), c.pattern) << c.text;
  EXPECT_FALSE(native_file_index_pattern("/home", "kind:image"));

  // The derived globs accept the names the search accepts.
  const struct {
    const char* text;
    const char* path;
  } found[] = {{"éclair",
                "/home/J\xc3\xbcrgen/sub/\xc3\x89"
                "CLAIR.txt"},
               {"kelvin",
                "/home/J\xc3\xbcrgen/\xe2\x84\xaa"
                "elvin"},
               {"a[b]c", "/home/J\xc3\xbcrgen/x/A[B]C"},
               {"report?2024", "/home/J\xc3\xbcrgen/a/b/Report-2024"}};
  for (const auto& f : found) {
    auto pattern = native_file_index_pattern("/home/J\xc3\xbcrgen", f.text);
    ASSERT_TRUE(pattern);
    // Without FNM_PATHNAME a star also crosses "/", so one pattern reaches names in subfolders at
    // any depth.
    EXPECT_EQ(fnmatch(pattern->c_str(), f.path, FNM_CASEFOLD), 0) << *pattern << " " << f.path;
  }
}

}  // namespace
}  // namespace quillmere::native
