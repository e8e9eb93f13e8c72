#pragma once
// A text field's caret stops and widths, which the toolkit asks of us
// through hooks of our own patch (GImGuiInputTextHooks in imgui_internal.h):
// the caret stands only between grapheme clusters (ICU's character break
// iterator: a letter with its marks, a flag, a joined emoji, a skin tone, an
// Indic conjunct move, select and delete as one), and a field's text drawn
// shaped (text_draw_hook.cpp) is measured as it is drawn, so the caret, the
// selection and a click agree with the glyphs. Text with right-to-left
// letters is drawn in a field as it is written, character by character, and
// measured the toolkit's own way.

#include <string_view>
#include <vector>

namespace quillmere::shell {

// Sets the toolkit's hooks (they belong to the toolkit, not to a context).
void install_text_field_hooks();

// The caret stops of a text as offsets in code points: 0, the start of each
// grapheme cluster after the first, and the text's length.
std::vector<int> caret_stops(std::u32string_view text);

}  // namespace quillmere::shell
