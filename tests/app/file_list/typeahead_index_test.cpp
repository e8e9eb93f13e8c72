#include "native/file_list/typeahead_index.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

std::vector<FileEntry> named(const std::vector<std::string>& names) {
  std::vector<FileEntry> entries;
  for (const std::string& name : names) {
    FileEntry entry;
    entry.set_path(std::filesystem::path("/data") / name);
    entry.name = name;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Names whose first eight folded bytes say nothing (long shared beginnings),
// both spellings of an accented name, case, Hangul as jamo and as
// syllables, names shorter than the texts typed, a name beyond U+FFFF.
const std::vector<std::string> kNames = {
    "report-1.txt",
    "report-10.txt",
    "REPORT-100.txt",
    "report-1000.txt",
    "Report-2.txt",
    "caf\u00E9 menu.pdf",
    "cafe\u0301 bar.pdf",
    "CAFE\u0301.doc",
    "cafe.txt",
    "ca",
    "c",
    "\u1112\u1161\u11ab",
    "\uD55C\uAE00.md",
    "Stra\u00DFe.txt",
    "strasse-2.txt",
    "\U00020000\u6587.txt",
    "\u212Aelvin.txt",
    "zz-end",
    "Zz-end-2",
    ".hidden",
};

TEST(TypeaheadIndex, GivesTheWalksAnswerForEveryBeginningAndStart) {
  const std::vector<FileEntry> entries = named(kNames);
  for (const bool extensions : {false, true}) {
    NativeViewOptions options;
    options.show_extensions = extensions;
    const std::optional<NativeTypeaheadIndex> index = NativeTypeaheadIndex::build(entries, options);
    ASSERT_TRUE(index);
    // Every beginning of every folded name, and texts that begin none.
    std::vector<std::string> queries = {"x", "report-10000", "cafe\u0301 menu!", "zz-end-2-more-than-eight"};
    for (const FileEntry& entry : entries) {
      const std::string folded = native_typeahead_folded_name(entry, options);
      for (std::size_t length = 1; length <= folded.size(); ++length) queries.push_back(folded.substr(0, length));
    }
    for (const std::string& query : queries) {
      for (std::size_t start = 0; start < entries.size(); ++start) {
        EXPECT_EQ(index->find(entries, query, start), native_typeahead_walk(entries, options, query, start))
            << "\"" << query << "\" from " << start << (extensions ? " with extensions" : "");
      }
    }
  }
}

TEST(TypeaheadIndex, BothSpellingsAndEveryCaseFindEachOther) {
  const std::vector<FileEntry> entries = named({"alpha", "cafe\u0301 bar.pdf", "CAF\u00C9 MENU.pdf", "Stra\u00DFe"});
  const NativeViewOptions options;
  const std::optional<NativeTypeaheadIndex> index = NativeTypeaheadIndex::build(entries, options);
  ASSERT_TRUE(index);
  const struct {
    const char* typed;
    std::size_t start;
    std::optional<std::size_t> found;
  } cases[] = {
      {"caf\u00E9", 0, 1},        // precomposed typed, decomposed on disk
      {"cafe\u0301", 2, 2},       // decomposed typed, precomposed upper case on disk
      {"CAF\u00C9 m", 0, 2},      // longer than eight bytes
      {"cafe", 0, std::nullopt},  // an e is not an é
      {"strasse", 0, 3},          // case folding: ß is ss
  };
  for (const auto& c : cases) {
    const std::string folded = unicode_fold(c.typed);
    EXPECT_EQ(index->find(entries, folded, c.start), c.found) << c.typed;
    EXPECT_EQ(native_typeahead_walk(entries, options, folded, c.start), c.found) << c.typed;
  }
}

TEST(TypeaheadIndex, ACancelledBuildGivesNone) {
  const std::atomic<bool> cancel{true};
  EXPECT_FALSE(NativeTypeaheadIndex::build(named(kNames), {}, &cancel));
}

}  // namespace
}  // namespace quillmere::native
