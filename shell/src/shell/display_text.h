#pragma once
// Text as it is drawn, from text as it is stored. A name holding Hebrew or
// Arabic letters is laid out with GNU FriBiDi: its runs put in visual order
// by the Unicode bidirectional algorithm (the paragraph direction from its
// first strong letter) and brackets mirrored in right-to-left runs. Text that
// needs shaping (Arabic's joined letters among it) is laid out by the shaper
// instead (shaped_text.h), where the atlas has its glyphs; this form is the
// one drawn before it does and by the fonts text is not shaped in. Tag characters (the hidden
// letters of subdivision flags) are left out. Everything else (sorting,
// type-ahead, renaming, the clipboard, text fields) keeps the logical order:
// only drawing asks for this form.

#include <string_view>

namespace quillmere::shell {

// Whether the text needs a display form other than itself (a quick look at
// its bytes, for the many texts that do not).
bool needs_display_form(std::string_view text);

// Whether the text holds a Hebrew or Arabic letter (or another of a
// right-to-left script).
bool contains_right_to_left(std::string_view text);

// The text's display form: `text` itself when it needs none, else a form
// kept from the first time it was asked for (the view stays valid until the
// next call).
std::string_view display_form(std::string_view text);

// Every text the toolkit draws takes its display form where it is drawn
// (text_draw_hook.cpp), except a text field's contents. The program's own
// drawing (text_drawing.h) holds this while it draws, so that its texts take
// the display form wherever they are drawn, beside a field too.
class DisplayFormRequired {
 public:
  DisplayFormRequired();
  ~DisplayFormRequired();
  DisplayFormRequired(const DisplayFormRequired&) = delete;
  DisplayFormRequired& operator=(const DisplayFormRequired&) = delete;
  static bool held();
};

}  // namespace quillmere::shell
