// Feeds arbitrary text to the preview pane's Markdown reader: the blocks,
// the inline runs of every block and table cell, and the table layout.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "native/preview_details/markdown_preview.h"

namespace {

using namespace quillmere::native;

// Runs are never empty and two neighbours never share a style.
void check_segments(const NativeMarkdownInlineSegments& segments) {
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].text.empty()) std::abort();
    if (i > 0 && segments[i - 1].style == segments[i].style) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The pane reads 64 KiB of a file at most.
  if (size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NativeMarkdownPreviewDocument document = native_markdown_preview_document(text);
  if (document.block_segments.size() != document.blocks.size()) std::abort();
  if (document.table_cell_segments.size() != document.blocks.size()) std::abort();
  for (std::size_t b = 0; b < document.blocks.size(); ++b) {
    const NativeMarkdownPreviewBlock& block = document.blocks[b];
    check_segments(document.block_segments[b]);
    if (block.kind != NativeMarkdownBlockKind::Table) continue;
    if (block.rows.size() > native_markdown_table_row_limit) std::abort();
    if (block.omitted_rows > 0 && block.rows.size() != native_markdown_table_row_limit) std::abort();
    if (document.table_cell_segments[b].size() != block.rows.size()) std::abort();
    for (const auto& row : document.table_cell_segments[b]) {
      for (const auto& cell : row) check_segments(cell);
    }
    std::size_t columns = block.header.size();
    for (const auto& row : block.rows) columns = std::max(columns, row.size());
    for (const float width : {static_cast<float>(size % 1000), -1.0f, NAN}) {
      const NativeMarkdownTableLayout layout = native_markdown_table_layout(block.header, block.rows, width);
      if (layout.column_widths.size() != columns) std::abort();
      for (const float column : layout.column_widths) {
        if (!std::isfinite(column) || column < 0) std::abort();
      }
      if (!std::isfinite(layout.total_width)) std::abort();
    }
  }
  // Inline runs of the raw text too, which holds every marker at once.
  check_segments(native_markdown_preview_inline_segments(text));
  return 0;
}
