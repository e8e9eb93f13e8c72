#include "native/preview_details/styled_text_flow.h"

#include <algorithm>
#include <cmath>

#include "text/unicode_text.h"

namespace quillmere::native {

namespace {

enum class TokenKind : std::uint8_t { Word, Space, Breakable, LineFeed };

// Tab stops lie this many spaces apart.
constexpr float kTabColumns = 4;

struct Decoded {
  char32_t code_point = 0xFFFD;
  std::size_t length = 1;
};

Decoded decode(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || at + length > text.size()) return {0xFFFD, 1};
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

TokenKind kind_of(char32_t code_point) {
  if (code_point == '\n') return TokenKind::LineFeed;
  if (is_unicode_whitespace(code_point)) return TokenKind::Space;
  if (native_flow_breaks_around(code_point)) return TokenKind::Breakable;
  return TokenKind::Word;
}

class Placer {
 public:
  Placer(float width, float line_height, NativeFlowLayout& layout)
      : width_(std::max(width, 1.0f)), line_height_(line_height), layout_(layout) {}

  // `wrapped`: the line goes on from the one before (no line feed ended it).
  void new_line(bool wrapped) {
    y_ += line_height_;
    x_ = 0;
    wrapped_ = wrapped;
  }
  float x() const { return x_; }
  float room() const { return width_ - x_; }
  float width() const { return width_; }

  void place(std::size_t run, std::size_t begin, std::size_t end, float width) {
    layout_.pieces.push_back({run, begin, end, x_, y_, width});
    x_ += width;
    layout_.width = std::max(layout_.width, x_);
    layout_.height = y_ + line_height_;
  }
  // Moves on to the next tab stop, `stop` apart from the line's start.
  void tab(float stop) {
    if (stop <= 0) return;
    x_ = (std::floor(x_ / stop) + 1) * stop;
    layout_.width = std::max(layout_.width, x_);
    layout_.height = y_ + line_height_;
  }
  bool at_line_start() const { return x_ == 0; }
  bool at_wrapped_line_start() const { return x_ == 0 && wrapped_; }

 private:
  float width_;
  float line_height_;
  NativeFlowLayout& layout_;
  float x_ = 0;
  float y_ = 0;
  bool wrapped_ = false;
};

}  // namespace

bool native_flow_breaks_around(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

NativeFlowLayout native_layout_styled_runs(std::span<const NativeStyledRun> runs, float width, float line_height,
                                           const NativeFlowMeasure& measure) {
  NativeFlowLayout layout;
  Placer placer(width, line_height, layout);
  for (std::size_t run = 0; run < runs.size(); ++run) {
    const std::string_view text = runs[run].text;
    const auto style = runs[run].style;
    std::size_t at = 0;
    while (at < text.size()) {
      const Decoded first = decode(text, at);
      const TokenKind kind = kind_of(first.code_point);
      std::size_t end = at + first.length;
      if (kind == TokenKind::LineFeed) {
        placer.new_line(false);
        at = end;
        continue;
      }
      if (kind == TokenKind::Word || kind == TokenKind::Space) {
        while (end < text.size()) {
          const Decoded next = decode(text, end);
          if (kind_of(next.code_point) != kind) break;
          end += next.length;
        }
      }
      const std::string_view token = text.substr(at, end - at);
      if (kind == TokenKind::Space) {
        // White space never starts a wrapped line and never wraps one; at
        // the start of a line of its own it is the line's indent, and kept.
        // A tab moves to the next stop (every 4 spaces); it is no piece, so
        // nothing draws its glyph.
        if (placer.at_wrapped_line_start()) {
          at = end;
          continue;
        }
        std::size_t spaces = at;
        for (std::size_t i = at; i <= end; ++i) {
          if (i < end && token[i - at] != '\t') continue;
          if (i > spaces) placer.place(run, spaces, i, measure(style, text.substr(spaces, i - spaces)));
          if (i < end) placer.tab(kTabColumns * measure(style, " "));
          spaces = i + 1;
        }
        at = end;
        continue;
      }
      float token_width = measure(style, token);
      if (token_width > placer.room() && !placer.at_line_start()) placer.new_line(true);
      if (token_width <= placer.room() || kind == TokenKind::Breakable) {
        placer.place(run, at, end, token_width);
        at = end;
        continue;
      }
      // Wider than the whole line: as many characters as fit, then the rest
      // on the following lines (at least one character a line). Characters
      // are measured one by one, so a long word costs one pass.
      std::size_t cut = at;
      float piece_width = 0;
      std::size_t piece_end = at;
      while (piece_end < end) {
        const std::size_t next = piece_end + decode(text, piece_end).length;
        const float char_width = measure(style, text.substr(piece_end, next - piece_end));
        if (piece_width + char_width > placer.room() && piece_end > cut) {
          placer.place(run, cut, piece_end, piece_width);
          placer.new_line(true);
          cut = piece_end;
          piece_width = 0;
        }
        piece_width += char_width;
        piece_end = next;
      }
      if (cut < end) placer.place(run, cut, end, piece_width);
      at = end;
    }
  }
  return layout;
}

}  // namespace quillmere::native
