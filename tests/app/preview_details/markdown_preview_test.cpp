/*
 * Pins down how Markdown text becomes preview blocks, how a text becomes styled runs, and how
 * table columns are sized. Small builders make the expected blocks, which are compared whole with
 * what the parser returns. Later tests cover the table limit, parsing time on long repeated
 * markers, and the combined document, whose run lists are looked up by block index.
 */
#include "native/preview_details/markdown_preview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillmere::native {
namespace {

using Kind = NativeMarkdownBlockKind;
using Style = NativeMarkdownInlineStyle;

// The other builders start from this one and add the field their kind needs; whatever is not set
// keeps its default.
NativeMarkdownPreviewBlock block(Kind kind, std::string text = {}) {
  NativeMarkdownPreviewBlock b;
  b.kind = kind;
  b.text = std::move(text);
  return b;
}
NativeMarkdownPreviewBlock heading(int level, std::string text) {
  auto b = block(Kind::Heading, std::move(text));
  b.level = level;
  return b;
}
NativeMarkdownPreviewBlock task(bool done, std::string text) {
  auto b = block(Kind::Task, std::move(text));
  b.done = done;
  return b;
}
NativeMarkdownPreviewBlock numbered(std::uint64_t number, std::string text) {
  auto b = block(Kind::Numbered, std::move(text));
  b.number = number;
  return b;
}
// The body goes into the code field, and text stays empty.
NativeMarkdownPreviewBlock code(std::optional<std::string> language, std::string text) {
  auto b = block(Kind::Code);
  b.language = std::move(language);
  b.code = std::move(text);
  return b;
}

// The name is printed on a mismatch, so it should say which rule the document exercises.
struct BlocksCase {
  const char* name;
  std::string document;
  std::vector<NativeMarkdownPreviewBlock> expected;
};

TEST(MarkdownBlocks, DocumentsGiveTheirBlocks) {
  // Lines that fail a rule fall back to paragraph text, and neighbouring ones join with a space.
  // That is why the four rejected numbered items form one paragraph; the 20-digit number is
  // refused because it does not fit 64 bits. A fence uses three marker characters, so a fourth
  // backtick becomes the language, and text behind a closing marker is dropped.
  const std::vector<BlocksCase> cases = {
      {"empty", "", {}},
      {"blank lines only", "\n  \n\t\r\n", {}},
      {"heading keeps closing hashes", "## Title ##", {heading(2, "Title ##")}},
      {"hash without space is text", "#tag", {block(Kind::Paragraph, "#tag")}},
      {"seven hashes are text", "####### x", {block(Kind::Paragraph, "####### x")}},
      {"tab after hash is text", "#\tx", {block(Kind::Paragraph, "#\tx")}},
      {"unclosed fence swallows the rest", "```sh\nls\n\n# not a heading",
       {code("sh", "ls\n\n# not a heading\n")}},
      {"fence closes on an indented marker", "~~~\n  a\n  ~~~ trailing\nafter",
       {code(std::nullopt, "  a\n"), block(Kind::Paragraph, "after")}},
      {"four backticks give a backtick language", "````\nx\n```", {code("`", "x\n")}},
      {"rules", "- - -\n***\n-*-", {block(Kind::Rule), block(Kind::Rule), block(Kind::Paragraph, "-*-")}},
      {"paragraph joins lines and ends at a bullet", "one\n  two \n- three",
       {block(Kind::Paragraph, "one two"), block(Kind::Bullet, "three")}},
      {"table lines under a paragraph join it", "text\n| a | b |\n|---|---|",
       {block(Kind::Paragraph, "text | a | b | |---|---|")}},
      {"tasks", "- [ ] open\n* [x] shut\n3. [X] numbered\n- [x]",
       {task(false, "open"), task(true, "shut"), task(true, "numbered"), block(Kind::Bullet, "[x]")}},
      {"numbered items", "+7. plus\n12. twelve\n1.a\n1.\n.5 x\n99999999999999999999. big",
       {numbered(7, "plus"), numbered(12, "twelve"), block(Kind::Paragraph, "1.a 1. .5 x 99999999999999999999. big")}},
      {"quotes stay apart", "> one\n>\n>two",
       {block(Kind::Quote, "one"), block(Kind::Quote, ""), block(Kind::Quote, "two")}},
      {"CRLF lines", "a\r\nb\r\n", {block(Kind::Paragraph, "a b")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_markdown_preview_blocks(c.document), c.expected) << c.name;
  }
}

TEST(MarkdownBlocks, TablesNeedAFullSeparatorAndStopAtTheirLimit) {
  // Colons in the separator are accepted. Rows keep the cells they have, so one may be wider than
  // the header, and a line without a pipe ends the table.
  auto blocks = native_markdown_preview_blocks("| a | b |\n|:---|---:|\n| 1 | |\n| 1 | 2 | 3 |\nafter");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].kind, Kind::Table);
  EXPECT_EQ(blocks[0].header, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(blocks[0].rows, (std::vector<std::vector<std::string>>{{"1", ""}, {"1", "2", "3"}}));
  EXPECT_EQ(blocks[1], block(Kind::Paragraph, "after"));

  // A separator with fewer cells, or a cell of two hyphens, makes no table.
  for (const char* separator : {"|---|", "|---|--|"}) {
    blocks = native_markdown_preview_blocks(std::string("| a | b |\n") + separator);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0].kind, Kind::Paragraph) << separator;
  }
  // A one-column table is never one.
  EXPECT_FALSE(native_markdown_table_cells("| a |"));

  // Of the 100 rows, numbers 0 to 79 are kept. The other 20 are still consumed and counted in
  // omitted_rows, which is why only one block results.
  std::string long_table = "a|b\n---|---\n";
  for (int i = 0; i < 100; ++i) long_table += std::to_string(i) + "|x\n";
  blocks = native_markdown_preview_blocks(long_table);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].rows.size(), 80u);
  EXPECT_EQ(blocks[0].rows.back().front(), "79");
  EXPECT_EQ(blocks[0].omitted_rows, 20u);
}

// A text with the runs it must give, markers already removed.
struct SegmentsCase {
  const char* text;
  NativeMarkdownInlineSegments expected;
};

TEST(MarkdownInline, TextsGiveTheirRuns) {
  // A bare link leaves the sentence's final dot outside, and a labelled link yields the label
  // without its target. Markers inside code stay literal. Three tildes open with the first two, so
  // the third becomes part of the struck text. The byte 0xFF is not valid UTF-8 and must pass
  // through unchanged.
  const std::vector<SegmentsCase> cases = {
      {"a **b** c", {{"a ", Style::Plain}, {"b", Style::Bold}, {" c", Style::Plain}}},
      {"see https://x.org/a.", {{"see ", Style::Plain}, {"https://x.org/a", Style::Link}, {".", Style::Plain}}},
      {"[label](http://target) end", {{"label", Style::Link}, {" end", Style::Plain}}},
      {"**word", {{"**word", Style::Plain}}},
      {"``", {}},
      {"`a*b*`", {{"a*b*", Style::Code}}},
      {"*em* ~~gone~~", {{"em", Style::Emphasis}, {" ", Style::Plain}, {"gone", Style::Strikethrough}}},
      {"<https://a.b> <ftp://x>", {{"https://a.b", Style::Link}, {" <ftp://x>", Style::Plain}}},
      {"(http://a.b/c) [x]", {{"(", Style::Plain}, {"http://a.b/c", Style::Link}, {") [x]", Style::Plain}}},
      {"\xED\x95\x9C\xEA\xB8\x80 **b**", {{"\xED\x95\x9C\xEA\xB8\x80 ", Style::Plain}, {"b", Style::Bold}}},
      {"*a **b* c**", {{"a b", Style::Emphasis}, {" c**", Style::Plain}}},
      {"100% \xFF", {{"100% \xFF", Style::Plain}}},
      // A marker with no closer after it stays text inside the plain run.
      {"a [ `b` *c", {{"a [ ", Style::Plain}, {"b", Style::Code}, {" *c", Style::Plain}}},
      {"x ~~~ y~~", {{"x ", Style::Plain}, {"~ y", Style::Strikethrough}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_markdown_preview_inline_segments(c.text), c.expected) << c.text;
  }
}

// 64 KiB of one opening marker used to cost a search to the end from every
// position; each must now be one pass.
TEST(MarkdownInline, HostileMarkersStayLinear) {
  for (const char* unit : {"[", "`", "*", "**", "~", "<", "](", "|", "\"", "<http://", "[a](", "http://"}) {
    std::string text;
    while (text.size() < 65536) text += unit;
    const auto start = std::chrono::steady_clock::now();
    // Two lines, because a table is recognised from a line and the one after it.
    const auto document = native_markdown_preview_document(text + "\n" + text);
    const auto segments = native_markdown_preview_inline_segments(text);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // A search to the end from each of 65536 positions would take about 2.1 billion steps, while a
    // single pass stays far below this limit even on a slow machine.
    EXPECT_LT(elapsed, std::chrono::seconds(2)) << unit;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      // Runs are never empty, and two neighbours never share a style: text of the same style has
      // to be merged into one run.
      EXPECT_FALSE(segments[i].text.empty()) << unit;
      if (i > 0) {
        EXPECT_NE(segments[i].style, segments[i - 1].style) << unit;
      }
    }
    ASSERT_FALSE(document.blocks.empty());
  }
}

TEST(MarkdownTableLayout, EqualColumnsBetweenGaps) {
  struct Case {
    std::size_t header;
    std::size_t widest_row;
    float available;
    float total;
    float column;
  };
  // The column count is the larger of header and widest row. No width, or an infinite one, falls
  // back to 320. The numbers imply gaps of 16: three columns in 320 leave 288, or 96 each, and
  // four in 400 leave 352, or 88 each. At 10 the gap alone does not fit, yet the columns stay
  // above zero.
  const std::vector<Case> cases = {
      {3, 0, 0, 320, 96},
      {2, 4, 400, 400, 88},
      {3, 1, std::numeric_limits<float>::infinity(), 320, 96},
      {2, 0, 10, 10, 0.5f},
  };
  for (const auto& c : cases) {
    const auto layout = native_markdown_table_layout(std::vector<std::string>(c.header),
                                                     {std::vector<std::string>(c.widest_row)}, c.available);
    ASSERT_EQ(layout.column_widths.size(), std::max(c.header, c.widest_row));
    EXPECT_FLOAT_EQ(layout.total_width, c.total);
    for (const float width : layout.column_widths) EXPECT_FLOAT_EQ(width, c.column);
  }
  const auto none = native_markdown_table_layout({}, {}, 300);
  EXPECT_TRUE(none.column_widths.empty());
  EXPECT_EQ(none.total_width, 0);
}

TEST(MarkdownPreview, SupportedPathsAndTheParsedDocument) {
  // The extension is matched without regard to case, and it must be a real extension: a file
  // simply named md does not count.
  EXPECT_TRUE(native_markdown_preview_supported_for_path("/a/READ.MD"));
  EXPECT_TRUE(native_markdown_preview_supported_for_path("notes.Markdown"));
  EXPECT_FALSE(native_markdown_preview_supported_for_path("/a/md"));
  EXPECT_FALSE(native_markdown_preview_supported_for_path("a.mdx"));

  const auto document = native_markdown_preview_document("# **T**\n\n| a | b |\n|---|---|\n| `c` | d |\n---");
  ASSERT_EQ(document.blocks.size(), 3u);
  // block_segments and table_cell_segments share the index of blocks, here a heading, a table and
  // a rule.
  EXPECT_EQ(document.block_segments[0], (NativeMarkdownInlineSegments{{"T", Style::Bold}}));
  // Only body rows are in table_cell_segments, so a table with a header and one row gives one
  // entry, indexed by row and then by column.
  ASSERT_EQ(document.table_cell_segments[1].size(), 1u);
  EXPECT_EQ(document.table_cell_segments[1][0][0], (NativeMarkdownInlineSegments{{"c", Style::Code}}));
  // A rule has no text, but it still takes up its slot so that the indices line up.
  EXPECT_TRUE(document.block_segments[2].empty());
}

}  // namespace
}  // namespace quillmere::native
