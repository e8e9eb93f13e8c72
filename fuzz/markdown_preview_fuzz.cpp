// Feeds arbitrary text to the preview pane's Markdown reader: the blocks,
// the inline runs of every block and table cell, and the table layout.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "native/preview_details/markdown_preview.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace {

using namespace quillmere::native;

// Runs are never empty and two neighbours never share a style.
void check_segments(const NativeMarkdownInlineSegments& segments) {
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].text.empty()) std::abort();
    if (i > 0 && segments[i - 1].style == segments[i].style) std::abort();
  }
}

// The inline rules read literally: every closer is searched for from the
// position that needs it, and a plain run ends at the first marker of any
// kind. Quadratic, so only short texts are compared with it.
NativeMarkdownInlineSegments literal_segments(std::string_view text) {
  using Style = NativeMarkdownInlineStyle;
  constexpr std::size_t npos = std::string_view::npos;
  NativeMarkdownInlineSegments segments;
  std::size_t at = 0;
  // Gives the position of the first match at or after `from`, or npos. Callers may pass a position
  // past the end, such as at + 2 on the last byte, without checking it first.
  const auto after = [&](std::string_view needle, std::size_t from) {
    return from <= text.size() ? text.find(needle, from) : npos;
  };
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    // Code is tried before the other markers, so markers inside a closed pair stay as text:
    // "`a*b*`" is one Code run holding "a*b*". An opener with no closer falls through the later
    // branches down to the plain run.
    if (rest.starts_with('`')) {
      if (const std::size_t close = after("`", at + 1); close != npos) {
        native_markdown_push_segment(segments, text.substr(at + 1, close - at - 1), Style::Code);
        at = close + 1;
        continue;
      }
    }
    if (rest.starts_with("**")) {
      if (const std::size_t close = after("**", at + 2); close != npos) {
        native_markdown_push_segment(segments, text.substr(at + 2, close - at - 2), Style::Bold);
        at = close + 2;
        continue;
      }
    }
    if (rest.starts_with("~~")) {
      if (const std::size_t close = after("~~", at + 2); close != npos) {
        native_markdown_push_segment(segments, text.substr(at + 2, close - at - 2), Style::Strikethrough);
        at = close + 2;
        continue;
      }
    }
    // The second test keeps an unclosed "**" from being read as an empty emphasis. "**a*" first
    // gives a plain "*", then the next pass starts at the second star and gives "a" as Emphasis.
    if (rest.starts_with('*') && !rest.starts_with("**")) {
      if (const std::size_t close = after("*", at + 1); close != npos) {
        native_markdown_push_segment(segments, text.substr(at + 1, close - at - 1), Style::Emphasis);
        at = close + 1;
        continue;
      }
    }
    if (rest.starts_with('[')) {
      // Only the label becomes text and the address is dropped. In "[a](b)" middle is 2 and close
      // is 5, so the run is "a" and reading goes on at 6.
      if (const std::size_t middle = after("](", at + 1); middle != npos) {
        if (const std::size_t close = after(")", middle + 2); close != npos) {
          native_markdown_push_segment(segments, text.substr(at + 1, middle - at - 1), Style::Link);
          at = close + 1;
          continue;
        }
      }
    }
    if (rest.starts_with('<')) {
      if (const std::size_t close = after(">", at + 1); close != npos) {
        const std::string_view between = text.substr(at + 1, close - at - 1);
        // Other bracketed text, such as "<b>", is not a link and goes on to the plain run,
        // brackets included.
        if (between.starts_with("http://") || between.starts_with("https://")) {
          native_markdown_push_segment(segments, between, Style::Link);
          at = close + 1;
          continue;
        }
      }
    }
    if (rest.starts_with("http://") || rest.starts_with("https://")) {
      std::size_t end = 0;
      while (end < rest.size()) {
        // A byte that starts no valid sequence is one character, not white space.
        const auto lead = static_cast<unsigned char>(rest[end]);
        // The length comes from the lead byte alone. A stray continuation byte (0x80 to 0xBF) gets
        // length 1 here and is turned into U+FFFD below.
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t code_point = lead;
        if (lead >= 0x80) {
          if (length == 1 || end + length > rest.size() || !quillmere::is_valid_utf8(rest.substr(end, length))) {
            length = 1;
            code_point = 0xFFFD;
          } else {
            // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for
            // lengths 2, 3 and 4. E3 80 80 gives 3, then 0xC0, then 0x3000, an ideographic space,
            // which ends the address.
            code_point = lead & (0x7F >> length);
            for (std::size_t i = 1; i < length; ++i) {
              code_point = (code_point << 6) | (static_cast<unsigned char>(rest[end + i]) & 0x3F);
            }
          }
        }
        if (std::u32string_view(U")<>]").find(code_point) != std::u32string_view::npos ||
            quillmere::is_unicode_whitespace(code_point)) {
          break;
        }
        end += length;
      }
      std::string_view address = rest.substr(0, end);
      while (!address.empty() && std::string_view("!,.:;?").find(address.back()) != npos) address.remove_suffix(1);
      native_markdown_push_segment(segments, address, Style::Link);
      at += address.size();
      continue;
    }
    // Searching from at + 1 steps over a marker that found no closer, so each pass takes at least
    // one byte. "a`b" pushes "a" and then "`b", both Plain; the comparison at the end relies on
    // the push helper joining such neighbours.
    std::size_t end = text.size();
    for (const std::string_view marker : {"`", "**", "~~", "*", "[", "<http://", "<https://", "http://", "https://"}) {
      end = std::min(end, after(marker, at + 1));
    }
    native_markdown_push_segment(segments, text.substr(at, end - at), Style::Plain);
    at = end;
  }
  return segments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The pane reads 64 KiB of a file at most.
  if (size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NativeMarkdownPreviewDocument document = native_markdown_preview_document(text);
  // Both segment lists are indexed by block number in the loop below, so their sizes must be
  // checked first.
  if (document.block_segments.size() != document.blocks.size()) std::abort();
  if (document.table_cell_segments.size() != document.blocks.size()) std::abort();
  for (std::size_t b = 0; b < document.blocks.size(); ++b) {
    const NativeMarkdownPreviewBlock& block = document.blocks[b];
    check_segments(document.block_segments[b]);
    if (block.kind != NativeMarkdownBlockKind::Table) continue;
    if (block.rows.size() > native_markdown_table_row_limit) std::abort();
    // Rows may be left out only once the table is full.
    if (block.omitted_rows > 0 && block.rows.size() != native_markdown_table_row_limit) std::abort();
    if (document.table_cell_segments[b].size() != block.rows.size()) std::abort();
    for (const auto& row : document.table_cell_segments[b]) {
      for (const auto& cell : row) check_segments(cell);
    }
    // A row may have more cells than the header: a header of 2 and a row of 3 need 3 column
    // widths.
    std::size_t columns = block.header.size();
    for (const auto& row : block.rows) columns = std::max(columns, row.size());
    // The input size gives a width from 0 to 999; the negative and NaN widths must still produce a
    // usable layout.
    for (const float width : {static_cast<float>(size % 1000), -1.0f, NAN}) {
      const NativeMarkdownTableLayout layout = native_markdown_table_layout(block.header, block.rows, width);
      if (layout.column_widths.size() != columns) std::abort();
      for (const float column : layout.column_widths) {
        // NaN compares false with everything, so `column < 0` alone would let it through.
        if (!std::isfinite(column) || column < 0) std::abort();
      }
      if (!std::isfinite(layout.total_width)) std::abort();
    }
  }
  // Inline runs of the raw text too, which holds every marker at once; a
  // short one gives what the rules read literally give.
  const NativeMarkdownInlineSegments segments = native_markdown_preview_inline_segments(text);
  check_segments(segments);
  if (size <= 4096 && segments != literal_segments(text)) std::abort();
  return 0;
}
