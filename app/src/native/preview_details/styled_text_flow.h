#pragma once
// Formatted text on a toolkit without rich text: styled runs cut into words
// and laid out left to right, wrapping at a width. Lines break after white
// space and on either side of a CJK character (those scripts wrap at any
// character); a word wider than the whole width is cut between characters.
// A line's leading white space is kept (a wrapped line's is not), and a tab
// moves on to the next stop, four spaces apart.
// The layout only places pieces; drawing them is the caller's.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "native/preview_details/markdown_preview.h"

namespace quillmere::native {

struct NativeStyledRun {
  std::string_view text;
  NativeMarkdownInlineStyle style = NativeMarkdownInlineStyle::Plain;
};

// A piece of one run placed at (x, y) from the flow's top left.
struct NativeFlowPiece {
  std::size_t run = 0;
  std::size_t begin = 0;  // byte range in the run's text
  std::size_t end = 0;
  float x = 0;
  float y = 0;
  float width = 0;
};

struct NativeFlowLayout {
  std::vector<NativeFlowPiece> pieces;
  float width = 0;   // of the widest line
  float height = 0;  // lines x line height; 0 without text
};

// The width of a text drawn in a style.
using NativeFlowMeasure = std::function<float(NativeMarkdownInlineStyle, std::string_view)>;

// Lines are `line_height` apart; a line feed starts a new line.
NativeFlowLayout native_layout_styled_runs(std::span<const NativeStyledRun> runs, float width, float line_height,
                                           const NativeFlowMeasure& measure);

// Whether a line may break before and after the character (CJK scripts).
bool native_flow_breaks_around(char32_t code_point);

}  // namespace quillmere::native
