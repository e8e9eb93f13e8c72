/*
 * Parses a simple form of Markdown into blocks and styled runs of text for the preview. The
 * document is cut into lines, and the block parser tries the line recognisers in a fixed order,
 * where an earlier match wins. The text of the blocks, and of table cells, then goes through the
 * inline parser, which cuts it into segments of one style each without nesting. The recognisers
 * expect a line already trimmed at its start, since they test its first bytes. The inline parser
 * keeps its marker searches between steps, so it relies on moving forward through the text.
 */
#include "native/preview_details/markdown_preview.h"

#include <array>
#include <charconv>
#include <cmath>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

std::string_view trim(std::string_view text) { return trim_unicode_whitespace(text); }

bool is_blank(std::string_view line) { return trim(line).empty(); }

// The lines are views into the document, which must outlive them. A final line break adds no empty
// line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> document_lines(std::string_view document) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < document.size()) {
    std::size_t end = document.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(document.substr(start));
      break;
    }
    std::string_view line = document.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The code point at `at` and its length in bytes; a byte that starts no
// valid sequence counts as one character that is no white space.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t at) {
  // Needs `at` to be inside the text.
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  // The lead byte only suggests a length; the check below rejects cut-off sequences and lead bytes
  // that are not valid.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || at + length > text.size() || !is_valid_utf8(text.substr(at, length))) return {0xFFFD, 1};
  // The mask keeps the lead byte's payload bits, 0x1F for two bytes, 0x0F for three and 0x07 for
  // four. The bytes C2 A0 give 2, then (2 << 6) | 0x20 = 0xA0, the no-break space.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return {value, length};
}

// Tells whether a line ends the paragraph before it. A table is left out because one line cannot
// prove it, so a table header directly under paragraph text joins that paragraph.
bool line_is_block_start_other_than_table(std::string_view trimmed) {
  return native_markdown_fence_start(trimmed) || native_markdown_heading(trimmed) ||
         native_markdown_horizontal_rule(trimmed) || native_markdown_task_list_item(trimmed) ||
         native_markdown_unordered_list_item(trimmed) || native_markdown_ordered_list_item(trimmed) ||
         trimmed.starts_with('>');
}

// Each cell needs at least three hyphens, and besides them only colons and white space may occur:
// ":---:" passes, "--" and an empty cell do not.
bool is_table_separator(const std::vector<std::string>& cells) {
  for (const std::string& raw : cells) {
    const std::string_view cell = trim(raw);
    if (cell.empty()) return false;
    std::size_t hyphens = 0;
    for (std::size_t at = 0; at < cell.size();) {
      const auto [code_point, length] = code_point_at(cell, at);
      if (code_point == '-') {
        ++hyphens;
      } else if (code_point != ':' && !is_unicode_whitespace(code_point)) {
        return false;
      }
      at += length;
    }
    if (hyphens < 3) return false;
  }
  return true;
}

// The next occurrence of one marker at or after a position. Positions asked
// for only grow (give or take the one or two bytes a marker's own length
// steps back), so a found position is reused until it is passed and a miss
// stays a miss: every marker scans the text once.
class MarkerFinder {
 public:
  explicit MarkerFinder(std::string_view needle) : needle_(needle) {}

  std::size_t next(std::string_view text, std::size_t from) {
    // Between searched_from_ and found_ there is known to be no marker, so after a step back only
    // the few bytes before searched_from_ need a look. If they hold none, the kept answer still
    // stands.
    if (searched_ && from < searched_from_) {
      for (std::size_t at = from; at < searched_from_; ++at) {
        if (text.substr(at).starts_with(needle_)) return at;
      }
      return found_;
    }
    // Searches again only when the kept position has been passed. In "a`b`c" a search from 0 finds
    // 1, a search from 1 reuses it, and one from 2 looks again and finds 3.
    if (!searched_ || (found_ != std::string_view::npos && found_ < from)) {
      found_ = from <= text.size() ? text.find(needle_, from) : std::string_view::npos;
      searched_from_ = from;
      searched_ = true;
    }
    return found_;
  }

 private:
  std::string_view needle_;
  std::size_t searched_from_ = 0;
  std::size_t found_ = std::string_view::npos;
  bool searched_ = false;
};

// Where each closing marker occurs last. A marker opens a styled run only
// when its closer follows it, so past these positions none can open.
struct LastClosers {
  std::size_t last_backtick = std::string_view::npos;
  std::size_t last_double_tilde = std::string_view::npos;
  std::size_t last_star = std::string_view::npos;
  // The last "](" that a ")" follows: a "[" opens a link only before it.
  std::size_t last_link_middle = std::string_view::npos;
};

LastClosers last_closers(std::string_view text) {
  LastClosers closers;
  closers.last_backtick = text.rfind('`');
  closers.last_double_tilde = text.rfind("~~");
  closers.last_star = text.rfind('*');
  // The "](" must lie wholly before the last ")". In "[a](b) [c" the parenthesis is at 5 and the
  // middle at 2, so the "[" at 7 cannot open a link.
  if (const std::size_t paren = text.rfind(')'); paren != std::string_view::npos) {
    closers.last_link_middle = text.substr(0, paren).rfind("](");
  }
  return closers;
}

// Where an address without angle brackets stops. The closing brackets are included so that an
// address inside parentheses or brackets does not swallow them.
bool ends_bare_address(char32_t code_point) {
  return code_point == ')' || code_point == '<' || code_point == '>' || code_point == ']' ||
         is_unicode_whitespace(code_point);
}

}  // namespace

// The marker kept is the three characters that opened the fence, since the closing line must start
// with the same ones. "```cpp" gives the language "cpp"; a bare fence gives none.
std::optional<NativeMarkdownFence> native_markdown_fence_start(std::string_view line) {
  if (line.size() < 3 || !(line.starts_with("```") || line.starts_with("~~~"))) return std::nullopt;
  NativeMarkdownFence fence{std::string(line.substr(0, 3)), std::nullopt};
  const std::string_view language = trim(line.substr(3));
  if (!language.empty()) fence.language = std::string(language);
  return fence;
}

std::optional<std::pair<int, std::string>> native_markdown_heading(std::string_view line) {
  std::size_t level = 0;
  while (level < line.size() && line[level] == '#') ++level;
  // One to six hashes with a space right after them: "## Title" gives level 2 and "Title", while
  // "#Title" and seven hashes are no heading. The size test also keeps the index valid for a line
  // of hashes alone.
  if (level < 1 || level > 6 || level >= line.size() || line[level] != ' ') return std::nullopt;
  return std::pair(static_cast<int>(level), std::string(trim(line.substr(level + 1))));
}

bool native_markdown_horizontal_rule(std::string_view line) {
  if (line.size() < 3) return false;
  // The line may hold one kind of mark plus white space, so "- - -" is a rule and "-*-" is not.
  // Each mark gets its own pass over the line.
  for (const char mark : {'-', '*', '_'}) {
    std::size_t count = 0;
    bool only_mark = true;
    for (std::size_t at = 0; at < line.size() && only_mark;) {
      const auto [code_point, length] = code_point_at(line, at);
      if (code_point == static_cast<char32_t>(mark)) {
        ++count;
      } else if (!is_unicode_whitespace(code_point)) {
        only_mark = false;
      }
      at += length;
    }
    if (only_mark && count >= 3) return true;
  }
  return false;
}

// Splits at the bars after dropping those at the ends: "| a | b |" gives "a" and "b". Empty cells
// between bars are kept, so "a||b" gives three cells.
std::optional<std::vector<std::string>> native_markdown_table_cells(std::string_view line) {
  if (line.find('|') == std::string_view::npos) return std::nullopt;
  std::string_view inner = trim(line);
  while (inner.starts_with('|')) inner.remove_prefix(1);
  while (inner.ends_with('|')) inner.remove_suffix(1);
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = inner.find('|', start);
    cells.emplace_back(trim(inner.substr(start, bar == std::string_view::npos ? inner.size() - start : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // A single cell is not taken as a table row, so "|a|" stays ordinary text.
  if (cells.size() < 2) return std::nullopt;
  return cells;
}

// The space is part of the marker, so "-5" and "**bold**" are not list items.
std::optional<std::string> native_markdown_unordered_list_item(std::string_view line) {
  for (const std::string_view marker : {"- ", "* ", "+ "}) {
    if (line.starts_with(marker)) return std::string(trim(line.substr(marker.size())));
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint64_t, std::string>> native_markdown_ordered_list_item(std::string_view line) {
  const std::size_t dot = line.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view digits = line.substr(0, dot);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // Checked by hand so that ordinary text with a dot later in the line is turned away before the
  // conversion.
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // A number beyond 64 bits makes the conversion fail, and the line is then no list item:
  // 18446744073709551615 is the largest accepted.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // The space after the dot keeps "3.14 metres" from becoming item 3.
  if (dot + 1 >= line.size() || line[dot + 1] != ' ') return std::nullopt;
  return std::pair(number, std::string(trim(line.substr(dot + 2))));
}

// Builds on the two list recognisers, so "1. [x] done" is a task as well as "- [x] done"; its
// number is not kept.
std::optional<std::pair<bool, std::string>> native_markdown_task_list_item(std::string_view line) {
  std::optional<std::string> text = native_markdown_unordered_list_item(line);
  if (!text) {
    if (auto numbered = native_markdown_ordered_list_item(line)) text = std::move(numbered->second);
  }
  if (!text) return std::nullopt;
  const std::string_view item = *text;
  // The box needs a space and text after it. The item's text is already trimmed, so "- [x]" alone
  // does not match and stays a bullet.
  for (const auto& [box, done] : {std::pair("[ ] ", false), std::pair("[x] ", true), std::pair("[X] ", true)}) {
    if (item.starts_with(box)) return std::pair(done, std::string(trim(item.substr(4))));
  }
  return std::nullopt;
}

// Each turn of the loop consumes at least one line. Branches that end in `continue` move the index
// themselves; the others leave it on their last line for the shared step at the end. The order of
// the tests decides between kinds: "* * *" is a rule because rules come before bullets.
std::vector<NativeMarkdownPreviewBlock> native_markdown_preview_blocks(std::string_view document) {
  const std::vector<std::string_view> lines = document_lines(document);
  std::vector<NativeMarkdownPreviewBlock> blocks;
  std::size_t index = 0;
  while (index < lines.size()) {
    const std::string_view line = trim(lines[index]);
    if (line.empty()) {
      ++index;
      continue;
    }
    NativeMarkdownPreviewBlock block;
    if (auto fence = native_markdown_fence_start(line)) {
      block.kind = NativeMarkdownBlockKind::Code;
      block.language = std::move(fence->language);
      ++index;
      // Code lines are kept untrimmed, so indentation survives. Any line whose trimmed text starts
      // with the marker closes the block, and without one the block runs to the end of the
      // document.
      while (index < lines.size() && !trim(lines[index]).starts_with(fence->marker)) {
        block.code.append(lines[index]);
        block.code.push_back('\n');
        ++index;
      }
      if (index < lines.size()) ++index;  // the closing line
      blocks.push_back(std::move(block));
      continue;
    }
    if (auto heading = native_markdown_heading(line)) {
      block.kind = NativeMarkdownBlockKind::Heading;
      block.level = heading->first;
      block.text = std::move(heading->second);
      blocks.push_back(std::move(block));
      ++index;
      continue;
    }
    if (native_markdown_horizontal_rule(line)) {
      block.kind = NativeMarkdownBlockKind::Rule;
      blocks.push_back(std::move(block));
      ++index;
      continue;
    }
    // A table needs its header and a separator line below it. If either test fails, nothing has
    // been consumed and the line goes on to the tests below.
    if (auto header = native_markdown_table_cells(line); header && index + 1 < lines.size()) {
      auto separator = native_markdown_table_cells(lines[index + 1]);
      // The separator may have more cells than the header but not fewer.
      if (separator && separator->size() >= header->size() && is_table_separator(*separator)) {
        block.kind = NativeMarkdownBlockKind::Table;
        block.header = std::move(*header);
        index += 2;
        while (index < lines.size() && !is_blank(lines[index])) {
          auto row = native_markdown_table_cells(lines[index]);
          // A line that is no table row ends the table without being consumed, so it starts the
          // next block.
          if (!row) break;
          // Rows past the limit are still read and counted, so the block knows how many were left
          // out and the next block starts after the whole table.
          if (block.rows.size() < native_markdown_table_row_limit) {
            block.rows.push_back(std::move(*row));
          } else {
            ++block.omitted_rows;
          }
          ++index;
        }
        blocks.push_back(std::move(block));
        continue;
      }
    }
    // Tasks come before bullets and numbers, because each task line is also a list item and would
    // otherwise lose its check box.
    if (auto task = native_markdown_task_list_item(line)) {
      block.kind = NativeMarkdownBlockKind::Task;
      block.done = task->first;
      block.text = std::move(task->second);
    } else if (auto bullet = native_markdown_unordered_list_item(line)) {
      block.kind = NativeMarkdownBlockKind::Bullet;
      block.text = std::move(*bullet);
    } else if (auto numbered = native_markdown_ordered_list_item(line)) {
      block.kind = NativeMarkdownBlockKind::Numbered;
      block.number = numbered->first;
      block.text = std::move(numbered->second);
    } else if (line.starts_with('>')) {
      // One block for each quoted line, with just the first ">" removed: "> > a" gives "> a".
      block.kind = NativeMarkdownBlockKind::Quote;
      block.text = std::string(trim(line.substr(1)));
    } else {
      block.kind = NativeMarkdownBlockKind::Paragraph;
      block.text = std::string(line);
      // Lines up to a blank one or another block's start are joined with single spaces. The index
      // stops on the last joined line, as the shared step below moves past it.
      while (index + 1 < lines.size()) {
        const std::string_view next = trim(lines[index + 1]);
        if (next.empty() || line_is_block_start_other_than_table(next)) break;
        block.text.push_back(' ');
        block.text.append(next);
        ++index;
      }
    }
    blocks.push_back(std::move(block));
    ++index;
  }
  return blocks;
}

// Drops empty text and joins text to a last segment of the same style, so neighbouring segments
// made through this function always differ in style. The inline parser depends on that when it
// cuts a plain run early.
void native_markdown_push_segment(NativeMarkdownInlineSegments& segments, std::string_view text,
                                  NativeMarkdownInlineStyle style) {
  if (text.empty()) return;
  if (!segments.empty() && segments.back().style == style) {
    segments.back().text.append(text);
    return;
  }
  segments.push_back({std::string(text), style});
}

// At each position the styled forms are tried first, and a form whose closer is missing falls
// through to the plain run at the bottom. Text inside a styled run is not parsed again: "**a
// `b`**" is one bold segment with the backticks in it.
NativeMarkdownInlineSegments native_markdown_preview_inline_segments(std::string_view text) {
  using Style = NativeMarkdownInlineStyle;
  constexpr std::size_t npos = std::string_view::npos;
  MarkerFinder backtick("`");
  MarkerFinder double_star("**");
  MarkerFinder double_tilde("~~");
  MarkerFinder star("*");
  MarkerFinder link_middle("](");
  MarkerFinder close_paren(")");
  MarkerFinder close_angle(">");
  MarkerFinder open_bracket("[");
  MarkerFinder angle_http("<http://");
  MarkerFinder angle_https("<https://");
  MarkerFinder http("http://");
  MarkerFinder https("https://");

  const LastClosers closers = last_closers(text);

  NativeMarkdownInlineSegments segments;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    const char first = rest.front();
    if (first == '`') {
      if (const std::size_t close = backtick.next(text, at + 1); close != npos) {
        native_markdown_push_segment(segments, text.substr(at + 1, close - at - 1), Style::Code);
        at = close + 1;
        continue;
      }
    }
    if (rest.starts_with("**")) {
      if (const std::size_t close = double_star.next(text, at + 2); close != npos) {
        native_markdown_push_segment(segments, text.substr(at + 2, close - at - 2), Style::Bold);
        at = close + 2;
        continue;
      }
    }
    if (rest.starts_with("~~")) {
      if (const std::size_t close = double_tilde.next(text, at + 2); close != npos) {
        native_markdown_push_segment(segments, text.substr(at + 2, close - at - 2), Style::Strikethrough);
        at = close + 2;
        continue;
      }
    }
    // Two stars without a closing pair are not read as emphasis at this position. "**a*" gives a
    // plain "*" first, and then the second star opens the emphasis "a".
    if (first == '*' && !rest.starts_with("**")) {
      if (const std::size_t close = star.next(text, at + 1); close != npos) {
        native_markdown_push_segment(segments, text.substr(at + 1, close - at - 1), Style::Emphasis);
        at = close + 1;
        continue;
      }
    }
    if (first == '[') {
      if (const std::size_t middle = link_middle.next(text, at + 1); middle != npos) {
        if (const std::size_t close = close_paren.next(text, middle + 2); close != npos) {
          // Only the label is kept; the target between the parentheses is skipped. "[docs](x) now"
          // gives the link "docs" and the plain " now".
          native_markdown_push_segment(segments, text.substr(at + 1, middle - at - 1), Style::Link);
          at = close + 1;
          continue;
        }
      }
    }
    if (first == '<') {
      if (const std::size_t close = close_angle.next(text, at + 1); close != npos) {
        const std::string_view between = text.substr(at + 1, close - at - 1);
        // Other text in angle brackets, such as an HTML tag, is left to the plain run.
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
        const auto [code_point, length] = code_point_at(rest, end);
        if (ends_bare_address(code_point)) break;
        end += length;
      }
      // Punctuation at the end belongs to the sentence, so it is left for the next plain run. The
      // scheme ends in "/", which is not trimmed, so the address is never empty and the loop
      // always advances.
      std::string_view address = rest.substr(0, end);
      while (!address.empty() && std::string_view("!,.:;?").find(address.back()) != npos) address.remove_suffix(1);
      native_markdown_push_segment(segments, address, Style::Link);
      at += address.size();
      continue;
    }
    // A plain run up to the next marker that may open a styled run; markers
    // are ASCII, so searching from the next byte never lands inside the
    // first character. A marker with no closer anywhere after it would only
    // give a plain run that merges into this one, so it does not end the run:
    // 64 KiB of "[" is one step, not one step per bracket.
    std::size_t end = text.size();
    // Keeps the nearest position. The searches start one byte on, so the run holds at least one
    // byte even when it begins with a marker that could not open.
    const auto take = [&](std::size_t found, bool can_open) {
      if (found != npos && can_open) end = std::min(end, found);
    };
    const std::size_t tick = backtick.next(text, at + 1);
    take(tick, tick != npos && closers.last_backtick != npos && tick < closers.last_backtick);
    const std::size_t tildes = double_tilde.next(text, at + 1);
    // The closer must start after the opener's two bytes, hence the + 2.
    take(tildes, tildes != npos && closers.last_double_tilde != npos && tildes + 2 <= closers.last_double_tilde);
    const std::size_t lone_star = star.next(text, at + 1);
    // This finder covers "**" too. The test is loose for pairs, and a needless stop only splits a
    // plain run that is merged again.
    take(lone_star, lone_star != npos && closers.last_star != npos && lone_star < closers.last_star);
    const std::size_t bracket = open_bracket.next(text, at + 1);
    take(bracket, bracket != npos && closers.last_link_middle != npos && bracket < closers.last_link_middle);
    // Addresses need no closer, so they always end the run.
    for (MarkerFinder* marker : {&angle_http, &angle_https, &http, &https}) take(marker->next(text, at + 1), true);
    native_markdown_push_segment(segments, text.substr(at, end - at), Style::Plain);
    at = end;
  }
  return segments;
}

NativeMarkdownTableLayout native_markdown_table_layout(const std::vector<std::string>& header,
                                                       const std::vector<std::vector<std::string>>& rows,
                                                       float available_width) {
  // The widest row sets the number of columns, as rows may have more cells than the header.
  std::size_t columns = header.size();
  for (const auto& row : rows) columns = std::max(columns, row.size());
  NativeMarkdownTableLayout layout;
  if (columns == 0) return layout;
  const float count = static_cast<float>(columns);
  const float gaps = (count - 1) * native_markdown_table_column_gap;
  // A width that is infinite, NaN or not positive falls back to 96 for each column plus the gaps.
  layout.total_width =
      std::isfinite(available_width) && available_width > 0 ? available_width : count * 96 + gaps;
  // The columns share what the gaps leave equally. The floor of 1 keeps widths positive when the
  // gaps alone fill the space; columns and gaps together are then wider than total_width.
  layout.column_widths.assign(columns, std::max(layout.total_width - gaps, 1.0f) / count);
  return layout;
}

// Letter case does not matter, so ".MD" is accepted. A file named just ".md" has no extension by
// the rules of std::filesystem and is refused.
bool native_markdown_preview_supported_for_path(const std::filesystem::path& path) {
  const std::string extension = ascii_lower(path.extension().native());
  return extension == ".md" || extension == ".markdown";
}

NativeMarkdownPreviewDocument native_markdown_preview_document(std::string_view document) {
  NativeMarkdownPreviewDocument parsed;
  parsed.blocks = native_markdown_preview_blocks(document);
  // Both lists run parallel to the blocks, with an entry left empty where it does not apply, so
  // one index serves all three.
  parsed.block_segments.resize(parsed.blocks.size());
  parsed.table_cell_segments.resize(parsed.blocks.size());
  for (std::size_t i = 0; i < parsed.blocks.size(); ++i) {
    const NativeMarkdownPreviewBlock& block = parsed.blocks[i];
    if (block.kind == NativeMarkdownBlockKind::Table) {
      auto& table = parsed.table_cell_segments[i];
      table.reserve(block.rows.size());
      // Only the body rows get segments; the header cells stay as plain strings in the block.
      for (const auto& row : block.rows) {
        auto& cells = table.emplace_back();
        cells.reserve(row.size());
        for (const std::string& cell : row) cells.push_back(native_markdown_preview_inline_segments(cell));
      }
    } else if (block.kind != NativeMarkdownBlockKind::Code && block.kind != NativeMarkdownBlockKind::Rule) {
      // Code and rules are left out: code must show its markers as written, and a rule has no
      // text.
      parsed.block_segments[i] = native_markdown_preview_inline_segments(block.text);
    }
  }
  return parsed;
}

}  // namespace quillmere::native
