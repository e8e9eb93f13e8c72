// Every text the toolkit draws passes through ImDrawList::AddText: its
// widgets (labels, input fields, menus) and the window's own drawing alike.
// The link wraps both AddText calls (`--wrap`, set in shell/CMakeLists.txt,
// where the names below are listed again) so that the characters the
// interface font lacks are noted as they are drawn (glyph_demand.h). The
// toolkit is a static library; its calls from one of its files to another
// are wrapped too, which covers every text of its widgets.
// It is also where right-to-left text takes its display form (display_text.h),
// so that labels, menus, tooltips, dialogs and the window's own drawing alike
// show it in visual order; a text field's contents are the exception, drawn in
// the order they are written, as the field edits them: shaped where shaping
// keeps that order (text without right-to-left letters), else character by
// character (text_field_caret.h measures a field's text as drawn here).
// Text that needs shaping is drawn shaped here (shaped_text.h), and the
// toolkit's measuring of text (ImFont::CalcTextSizeA, wrapped as well) gives
// the shaped text's width, so that alignment, clipping and the "…" of a name
// too wide agree with what is drawn; the "…" cuts between clusters.

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "shell/display_text.h"
#include "shell/glyph_demand.h"
#include "shell/shaped_text.h"

namespace {

// The font a draw call uses: its own, else the list's current one.
const ImFont* drawing_font(const ImDrawList* list, const ImFont* font) {
  if (font == nullptr && list->_Data != nullptr) font = list->_Data->Font;
  return font;
}

const ImFontAtlas* atlas_of(const ImDrawList* list, const ImFont* font) {
  font = drawing_font(list, font);
  return font != nullptr ? font->ContainerAtlas : nullptr;
}

// The toolkit draws a text field's contents (or its hint) right after the
// field's item is added with the flag that marks it as one.
bool drawing_text_field() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  return context != nullptr && (context->LastItemData.InFlags & ImGuiItemFlags_Inputable) != 0;
}

bool in_text_field() { return drawing_text_field() && !quillmere::shell::DisplayFormRequired::held(); }

// A field's text that shaping would reorder is drawn as it is written.
bool as_written(std::string_view text) { return in_text_field() && quillmere::shell::contains_right_to_left(text); }

std::string_view text_of(const char* begin, const char* end) {
  if (begin == nullptr) return {};
  return end != nullptr ? std::string_view(begin, static_cast<std::size_t>(end - begin)) : std::string_view(begin);
}

// The text to draw: shaped where it needs it, else its display form; a text
// field's in the order it is written.
std::string_view drawn_form(const ImDrawList* list, const ImFont* font, const char* begin, const char* end) {
  const std::string_view text = text_of(begin, end);
  if (text.empty() || as_written(text)) return text;
  if (const quillmere::shell::ShapedText* shaped = quillmere::shell::shaped_text(text, drawing_font(list, font))) {
    return shaped->drawn;
  }
  return in_text_field() ? text : quillmere::shell::display_form(text);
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

ImVec2 real_calc_text_size(const ImFont* font, float size, float max_width, float wrap_width, const char* text_begin,
                           const char* text_end,
                           const char** remaining) __asm__("__real__ZNK6ImFont13CalcTextSizeAEfffPKcS1_PS1_");
ImVec2 wrapped_calc_text_size(const ImFont* font, float size, float max_width, float wrap_width, const char* text_begin,
                              const char* text_end,
                              const char** remaining) __asm__("__wrap__ZNK6ImFont13CalcTextSizeAEfffPKcS1_PS1_");

ImVec2 wrapped_calc_text_size(const ImFont* font, float size, float max_width, float wrap_width, const char* text_begin,
                              const char* text_end, const char** remaining) {
  const std::string_view text = text_of(text_begin, text_end);
  const quillmere::shell::ShapedText* shaped =
      text.empty() || as_written(text) ? nullptr : quillmere::shell::shaped_text(text, font);
  if (shaped == nullptr) return real_calc_text_size(font, size, max_width, wrap_width, text_begin, text_end, remaining);
  const char* drawn = shaped->drawn.data();
  if (remaining == nullptr) {
    return real_calc_text_size(font, size, max_width, wrap_width, drawn, drawn + shaped->drawn.size(), nullptr);
  }
  if (shaped->clusters.empty() || wrap_width > 0) {
    // Text of several lines cut to a width: as it is written.
    return real_calc_text_size(font, size, max_width, wrap_width, text_begin, text_end, remaining);
  }
  // Where a width runs out: between the clusters, in the order they are written.
  const float scale = size / font->FontSize;
  float width = 0;
  for (const quillmere::shell::ShapedText::Cluster& cluster : shaped->clusters) {
    const float cluster_width = cluster.width * scale;
    if (width + cluster_width >= max_width) {
      *remaining = text.data() + cluster.start;
      return ImVec2(width, size);
    }
    width += cluster_width;
  }
  *remaining = text.data() + text.size();
  return ImVec2(width, size);
}

void wrapped_add_text_with_font(ImDrawList* list, const ImFont* font, float font_size, const ImVec2& pos, ImU32 col,
                                const char* text_begin, const char* text_end, float wrap_width,
                                const ImVec4* cpu_fine_clip_rect) {
  const std::string_view text = drawn_form(list, font, text_begin, text_end);
  if (text.empty()) return;
  quillmere::shell::note_drawn_text(atlas_of(list, font), text.data(), text.data() + text.size());
  real_add_text_with_font(list, font, font_size, pos, col, text.data(), text.data() + text.size(), wrap_width,
                          cpu_fine_clip_rect);
}

void wrapped_add_text(ImDrawList* list, const ImVec2& pos, ImU32 col, const char* text_begin, const char* text_end) {
  const std::string_view text = drawn_form(list, nullptr, text_begin, text_end);
  if (text.empty()) return;
  quillmere::shell::note_drawn_text(atlas_of(list, nullptr), text.data(), text.data() + text.size());
  real_add_text(list, pos, col, text.data(), text.data() + text.size());
}
