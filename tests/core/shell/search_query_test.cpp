/*
 * Checks how a typed query is read and matched: as an extension, a kind, a wildcard pattern or,
 * failing those, plain text to find in the name. The parsing functions are tested both alone and
 * through the matches helper, which runs the whole search on one name. The last test covers a
 * separate fixed list of protected system file names.
 */
#include <gtest/gtest.h>

#include "shell/protected_names.h"
#include "shell/search_query.h"

namespace quillmere {
namespace {

// The path is built from the name so the two agree. The kind is passed in, not derived from the
// name, so "cat.png" is an Image only when a test says so.
bool matches(const char* name, const char* query, FileKind kind = FileKind::Other) {
  return search_entry_matches_query(std::string("/x/") + name, name, kind, query);
}

TEST(SearchQuery, ExtensionQueries) {
  // Every spelling here asks for "pdf". "report.pdf.bak" fails because its extension is "bak", and
  // the bare name "pdf" has none.
  for (const char* query : {"ext:PDF", "Ext: .pdf", "extension:pdf", ".pdf", "..pdf", "  .PDF  "}) {
    EXPECT_TRUE(matches("report.pdf", query)) << query;
    EXPECT_TRUE(matches("REPORT.PDF", query)) << query;
    EXPECT_FALSE(matches("report.pdf.bak", query)) << query;
    EXPECT_FALSE(matches("pdf", query)) << query;
  }
  // Extensions never carry a dot.
  EXPECT_FALSE(matches("a.tar.gz", "ext:tar.gz"));
  // A plain word is a name search.
  EXPECT_TRUE(matches("my-pdf-notes.txt", "pdf"));
}

TEST(SearchQuery, ExtensionParsing) {
  EXPECT_EQ(search_query_extension("..pdf"), "pdf");
  EXPECT_EQ(search_query_extension("ext:"), std::nullopt);
  EXPECT_EQ(search_query_extension("ext:*"), std::nullopt);
  EXPECT_EQ(search_query_extension("ext:a b"), std::nullopt);
  EXPECT_EQ(search_query_extension(".a\u3000b"), std::nullopt);  // Unicode white space
  EXPECT_EQ(search_query_extension("pdf"), std::nullopt);
  EXPECT_EQ(search_query_extension("extension:  .md "), "md");
  EXPECT_EQ(search_query_extension("."), std::nullopt);
}

TEST(SearchQuery, KindQueries) {
  EXPECT_EQ(search_query_kind("kind:folders"), FileKind::Folder);
  EXPECT_EQ(search_query_kind("type:source code"), FileKind::SourceCode);
  EXPECT_EQ(search_query_kind("kind:source-code"), FileKind::SourceCode);
  EXPECT_EQ(search_query_kind("kind: source_code"), FileKind::SourceCode);
  EXPECT_EQ(search_query_kind("kind:compressed"), FileKind::Archive);
  // A word that names no kind gives nullopt, so the query stays plain text and
  // search_query_is_structured denies it below.
  EXPECT_EQ(search_query_kind("kind:video"), std::nullopt);
  EXPECT_EQ(search_query_kind("kind"), std::nullopt);
  EXPECT_TRUE(matches("anything", "kind:folders", FileKind::Folder));
  EXPECT_FALSE(matches("anything.png", "kind:folders", FileKind::Image));
  EXPECT_TRUE(matches("cat.png", "TYPE:Photos", FileKind::Image));
  // An unknown kind is matched as text.
  EXPECT_TRUE(matches("kind:video.txt", "kind:video"));
}

TEST(SearchQuery, Wildcards) {
  struct Case {
    const char* name;
    const char* query;
    bool expected;
  };
  // A pattern must cover the whole name, and "?" takes exactly one character. "abcbd" against
  // "a*bd" needs a second try: after the first "b" comes "c", so "*" must stretch over "bc" before
  // "bd" fits.
  const Case cases[] = {
      {"README.md", "*.md", true},       {"README.md.bak", "*.md", false}, {"abc", "a?c", true},
      {"ac", "a?c", false},              {"anything", "*", true},          {"report-12", "report-??", true},
      {"report-1", "report-??", false},  {"a.tar.gz", "*.tar.gz", true},   {"aXbXc", "a*b*c", true},
      {"abcbd", "a*bd", true},           {"abcbe", "a*bd", false},          {"Été.md", "été*", true},
      {"한글", "?", false},              {"x", "**", true},
  };
  for (const auto& c : cases) EXPECT_EQ(matches(c.name, c.query), c.expected) << c.name << " " << c.query;
}

TEST(SearchQuery, EmptyQueriesMatchNothingAndStructureIsDetected) {
  EXPECT_FALSE(matches("a", ""));
  EXPECT_FALSE(matches("a b", "   "));
  EXPECT_TRUE(matches("Ünïcode Name", "ÜNÏ"));
  EXPECT_TRUE(search_query_is_structured("  EXT:PDF "));
  EXPECT_TRUE(search_query_is_structured("Kind:Images"));
  EXPECT_TRUE(search_query_is_structured("a*"));
  EXPECT_FALSE(search_query_is_structured("report"));
  EXPECT_FALSE(search_query_is_structured("kind:video"));
}

TEST(ProtectedNames, FixedListIgnoringAsciiCase) {
  for (const char* name : {" Thumbs.db ", "SYSTEM VOLUME INFORMATION", "$Recycle.Bin", ".DS_Store", "bootmgr",
                           ".Spotlight-V100", "pagefile.sys", "Desktop.ini\t", "\u3000hiberfil.sys",
                           "thumbs.db\u00A0"}) {
    EXPECT_TRUE(is_protected_operating_system_file_name(name)) << name;
  }
  // The whole name must match once outer white space is gone, so an added ".bak" or a leading "x"
  // makes a name ordinary.
  for (const char* name : {"thumbs.db.bak", "", "   ", "System", "recovery2", "bootmgr\u00E9", "x.ds_store"}) {
    EXPECT_FALSE(is_protected_operating_system_file_name(name)) << name;
  }
}

}  // namespace
}  // namespace quillmere
