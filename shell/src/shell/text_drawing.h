#pragma once
// The program's own text drawing: the names, labels and lines the window
// draws itself go through here rather than to ImDrawList::AddText. Every
// drawn text, the toolkit's widgets' included, is shaped where it needs it
// (shaped_text.h), else takes its right-to-left display form
// (display_text.h), and has its characters noted for the atlas where the
// toolkit draws it (text_draw_hook.cpp); these also do so beside a text
// field, whose own contents are drawn as they are written.

#include <imgui.h>

namespace quillmere::shell {

// As ImDrawList::AddText with the draw list's current font.
void draw_text(ImDrawList& list, const ImVec2& position, ImU32 colour, const char* begin, const char* end = nullptr);

// As ImDrawList::AddText with a font and size (null and 0: the current ones).
void draw_text(ImDrawList& list, const ImFont* font, float font_size, const ImVec2& position, ImU32 colour,
               const char* begin, const char* end = nullptr, float wrap_width = 0,
               const ImVec4* fine_clip_rect = nullptr);

// As ImGui::RenderTextEllipsis: the text clipped at `clip_max_x` with "…"
// where it does not fit before `ellipsis_max_x`, in the current text colour.
void draw_text_with_ellipsis(ImDrawList& list, const ImVec2& position_min, const ImVec2& position_max,
                             float clip_max_x, float ellipsis_max_x, const char* begin, const char* end = nullptr);

}  // namespace quillmere::shell
