// Every text the toolkit draws passes through ImDrawList::AddText: its
// widgets (labels, input fields, menus) and the window's own drawing alike.
// The link wraps both AddText calls (`--wrap`, set in shell/CMakeLists.txt,
// where the names below are listed again) so that the characters the
// interface font lacks are noted as they are drawn (glyph_demand.h). The
// toolkit is a static library; its calls from one of its files to another
// are wrapped too, which covers every text of its widgets.

#include <imgui.h>
#include <imgui_internal.h>

#include "shell/glyph_demand.h"

namespace {

const ImFontAtlas* atlas_of(const ImDrawList* list, const ImFont* font) {
  if (font == nullptr && list->_Data != nullptr) font = list->_Data->Font;
  return font != nullptr ? font->ContainerAtlas : nullptr;
}

}  // namespace

// The toolkit's own functions, under the names the link gives them.
void real_add_text_with_font(
    ImDrawList* list, const ImFont* font, float font_size, const ImVec2& pos, ImU32 col, const char* text_begin,
    const char* text_end, float wrap_width,
    const ImVec4* cpu_fine_clip_rect) __asm__("__real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4");
void real_add_text(ImDrawList* list, const ImVec2& pos, ImU32 col, const char* text_begin,
                   const char* text_end) __asm__("__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_");

void wrapped_add_text_with_font(
    ImDrawList* list, const ImFont* font, float font_size, const ImVec2& pos, ImU32 col, const char* text_begin,
    const char* text_end, float wrap_width,
    const ImVec4* cpu_fine_clip_rect) __asm__("__wrap__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4");
void wrapped_add_text(ImDrawList* list, const ImVec2& pos, ImU32 col, const char* text_begin,
                      const char* text_end) __asm__("__wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_");

void wrapped_add_text_with_font(ImDrawList* list, const ImFont* font, float font_size, const ImVec2& pos, ImU32 col,
                                const char* text_begin, const char* text_end, float wrap_width,
                                const ImVec4* cpu_fine_clip_rect) {
  quillmere::shell::note_drawn_text(atlas_of(list, font), text_begin, text_end);
  real_add_text_with_font(list, font, font_size, pos, col, text_begin, text_end, wrap_width, cpu_fine_clip_rect);
}

void wrapped_add_text(ImDrawList* list, const ImVec2& pos, ImU32 col, const char* text_begin, const char* text_end) {
  quillmere::shell::note_drawn_text(atlas_of(list, nullptr), text_begin, text_end);
  real_add_text(list, pos, col, text_begin, text_end);
}
