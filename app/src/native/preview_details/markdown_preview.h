#pragma once
// The Markdown of the preview pane: a small line-based dialect read in one
// pass (a list item or a quote is one line, no nesting, no reference links,
// no HTML), the styled runs of a block's text, and the columns of a table.
// Everything is owned text: nothing refers back into the document.
//
// Inline runs are found in time linear in the text: every closing marker
// remembers where it was last found (or that it is absent further on), and a
// marker that no closer follows stays inside its plain run, so a text made
// only of opening markers is one run found in one scan.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::native {

enum class NativeMarkdownBlockKind : std::uint8_t {
  Heading,
  Paragraph,
  Task,
  Bullet,
  Numbered,
  Quote,
  Code,
  Rule,
  Table,
};

// One block; only the fields of its kind are set.
struct NativeMarkdownPreviewBlock {
  NativeMarkdownBlockKind kind = NativeMarkdownBlockKind::Paragraph;
  int level = 0;                 // Heading: 1 to 6
  std::string text;              // Heading, Paragraph, Task, Bullet, Numbered, Quote
  bool done = false;             // Task
  std::uint64_t number = 0;      // Numbered, as written
  std::optional<std::string> language;  // Code
  std::string code;              // Code: its lines, each ended by a line feed
  std::vector<std::string> header;             // Table
  std::vector<std::vector<std::string>> rows;  // Table: at most 80
  std::size_t omitted_rows = 0;                // Table: rows beyond 80

  bool operator==(const NativeMarkdownPreviewBlock&) const = default;
};

inline constexpr std::size_t native_markdown_table_row_limit = 80;

enum class NativeMarkdownInlineStyle : std::uint8_t { Plain, Bold, Emphasis, Strikethrough, Code, Link };

// Never empty; two neighbours never share a style.
struct NativeMarkdownInlineSegment {
  std::string text;
  NativeMarkdownInlineStyle style = NativeMarkdownInlineStyle::Plain;

  bool operator==(const NativeMarkdownInlineSegment&) const = default;
};
using NativeMarkdownInlineSegments = std::vector<NativeMarkdownInlineSegment>;

struct NativeMarkdownTableLayout {
  std::vector<float> column_widths;  // equal, one per column
  float total_width = 0;
};

inline constexpr float native_markdown_table_column_gap = 16;

std::vector<NativeMarkdownPreviewBlock> native_markdown_preview_blocks(std::string_view document);
NativeMarkdownInlineSegments native_markdown_preview_inline_segments(std::string_view text);
// Columns are the widest of the header and the rows; a width that is not a
// positive finite number gives 96 points a column.
NativeMarkdownTableLayout native_markdown_table_layout(const std::vector<std::string>& header,
                                                       const std::vector<std::vector<std::string>>& rows,
                                                       float available_width);
// ".md" or ".markdown", ASCII case ignored.
bool native_markdown_preview_supported_for_path(const std::filesystem::path& path);

// The line tests, each on a trimmed line.
struct NativeMarkdownFence {
  std::string marker;  // three backticks or "~~~"
  std::optional<std::string> language;
};
std::optional<NativeMarkdownFence> native_markdown_fence_start(std::string_view line);
std::optional<std::pair<int, std::string>> native_markdown_heading(std::string_view line);
bool native_markdown_horizontal_rule(std::string_view line);
// At least two cells; the line itself may carry white space around it.
std::optional<std::vector<std::string>> native_markdown_table_cells(std::string_view line);
std::optional<std::pair<bool, std::string>> native_markdown_task_list_item(std::string_view line);
std::optional<std::string> native_markdown_unordered_list_item(std::string_view line);
std::optional<std::pair<std::uint64_t, std::string>> native_markdown_ordered_list_item(std::string_view line);
// Appends, or merges into the last segment of the same style; empty text
// adds nothing.
void native_markdown_push_segment(NativeMarkdownInlineSegments& segments, std::string_view text,
                                  NativeMarkdownInlineStyle style);

// A parsed document as the pane keeps it: the blocks, and the inline runs
// of each block's text and of each table cell, found once.
struct NativeMarkdownPreviewDocument {
  std::vector<NativeMarkdownPreviewBlock> blocks;
  std::vector<NativeMarkdownInlineSegments> block_segments;  // one per block (empty for Code, Rule, Table)
  // Per block: for a Table, the runs of each row's cells; empty otherwise.
  std::vector<std::vector<std::vector<NativeMarkdownInlineSegments>>> table_cell_segments;
};
NativeMarkdownPreviewDocument native_markdown_preview_document(std::string_view document);

}  // namespace quillmere::native
