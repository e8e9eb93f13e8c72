// The searches match a name as a person reads it: both spellings of an
// accented name (precomposed, or a letter and its combining mark), in any
// case, whichever spelling the query was typed in.

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "native/folder_options/search_name_rules.h"
#include "native/folder_options/spotlight_query.h"
#include "shell/search_query.h"
#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

const struct {
  const char* query;
  const char* name;
  bool matches;
} kCases[] = {
    {"caf\u00E9", "cafe\u0301 menu.pdf", true},  // precomposed query, decomposed name
    {"cafe\u0301", "caf\u00E9 menu.pdf", true},  // decomposed query, precomposed name
    {"caf\u00E9", "caf\u00E9.txt", true},
    {"cafe\u0301", "CAFE\u0301.txt", true},  // and upper case
    {"CAF\u00C9", "cafe\u0301.txt", true},
    {"\u00E9t\u00E9", "E\u0301TE\u0301 2024", true},  // two marks, upper case
    {"cafe", "cafe\u0301.txt", false},                // an e is not an é, in either spelling
    {"cafe", "caf\u00E9.txt", false},
    {"\u00C5ngstr\u00F6m", "A\u030Angstro\u0308m.dat", true},
    {"\u1112\u1161\u11ab", "\uD55C.txt", true},       // Hangul jamo query, syllable name
    {"stra\u00DFe", "STRASSE.txt", true},             // case folding
    {"caf\u00E9*.pdf", "cafe\u0301 menu.pdf", true},  // wildcards fold the same way
    {"caf\u00E9?menu", "CAFE\u0301 menu", true},
    {"menu", "cafe\u0301 menu.pdf", true},
    {"\u0301", "caf\u00E9", false},  // a lone mark is in no composed name
};

TEST(ComposedNamesSearch, TheFolderSearchAndTheSharedTextTestMatchBothSpellings) {
  for (const auto& c : kCases) {
    const fs::path path = fs::path("/f") / c.name;
    const FileKind kind = FileKind::from_path(path, false);
    SCOPED_TRACE(std::string(c.query) + " / " + c.name);
    EXPECT_EQ(native_search_name_matches(path, c.name, kind, c.query), c.matches);
    EXPECT_EQ(NativeSearchNameMatcher(c.query).matches(c.name, c.name, kind), c.matches);
    EXPECT_EQ(SearchQueryMatcher(c.query).matches(path, c.name, kind), c.matches);
    if (!search_query_uses_wildcard(c.query)) {
      EXPECT_EQ(native_text_contains_query(c.name, c.query), c.matches);
    }
  }
}

TEST(ComposedNamesSearch, TheIndexPatternLetsEitherSpellingThrough) {
  // The index's glob only narrows what the name test then decides: it must
  // never drop a name of the other spelling.
  for (const auto& c : kCases) {
    if (!c.matches) continue;
    const std::optional<std::string> pattern = native_file_index_pattern("/home/me", c.query);
    ASSERT_TRUE(pattern) << c.query;
    const std::string path = std::string("/home/me/") + c.name;
    EXPECT_EQ(fnmatch(pattern->c_str(), path.c_str(), FNM_CASEFOLD), 0) << *pattern << " " << path;
  }
}

TEST(ComposedNamesSearch, TheSharedTextTestTakesAnEmptyQueryAsEverything) {
  EXPECT_TRUE(native_text_contains_query("anything", "   "));
  EXPECT_TRUE(native_text_contains_query("R\u00E9sum\u00E9.pdf", " RE\u0301SUM "));
  EXPECT_FALSE(native_text_contains_query("report.pdf", "r\u00E9"));
}

TEST(UnicodeFold, GivesBothSpellingsTheSameBytesAndLeavesAsciiLowerCased) {
  EXPECT_EQ(unicode_fold("Caf\u00E9"), unicode_fold("CAFE\u0301"));
  EXPECT_EQ(unicode_fold("Caf\u00E9"), "caf\u00E9");  // composed after folding
  EXPECT_EQ(unicode_fold("Report-2024.TXT"), "report-2024.txt");
  EXPECT_EQ(unicode_fold("Stra\u00DFe"), "strasse");
  EXPECT_EQ(unicode_fold("\u212A"), "k");
  EXPECT_EQ(unicode_fold("\xff"), unicode_fold("\uFFFD"));  // invalid bytes made lossy
  EXPECT_EQ(unicode_nfc("A\u030A"), "\u00C5");
  EXPECT_EQ(unicode_nfc("plain"), "plain");
}

}  // namespace
}  // namespace quillmere::native
