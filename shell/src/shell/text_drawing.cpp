#include "shell/text_drawing.h"

#include <imgui_internal.h>

#include <string_view>

#include "shell/display_text.h"

namespace quillmere::shell {

namespace {

std::string_view text_of(const char* begin, const char* end) {
  if (begin == nullptr) return {};
  return end != nullptr ? std::string_view(begin, static_cast<std::size_t>(end - begin)) : std::string_view(begin);
}

}  // namespace

void draw_text(ImDrawList& list, const ImVec2& position, ImU32 colour, const char* begin, const char* end) {
  draw_text(list, nullptr, 0, position, colour, begin, end);
}

void draw_text(ImDrawList& list, const ImFont* font, float font_size, const ImVec2& position, ImU32 colour,
               const char* begin, const char* end, float wrap_width, const ImVec4* fine_clip_rect) {
  // The display form is taken where every text is drawn (text_draw_hook.cpp).
  const std::string_view text = text_of(begin, end);
  if (text.empty()) return;
  const DisplayFormRequired display;
  list.AddText(font, font_size, position, colour, text.data(), text.data() + text.size(), wrap_width,
               fine_clip_rect);
}

void draw_text_with_ellipsis(ImDrawList& list, const ImVec2& position_min, const ImVec2& position_max,
                             float clip_max_x, float ellipsis_max_x, const char* begin, const char* end) {
  // Cut in the order the text is written; the part kept takes its display form where it is drawn.
  const std::string_view text = text_of(begin, end);
  if (text.empty()) return;
  const DisplayFormRequired display;
  ImGui::RenderTextEllipsis(&list, position_min, position_max, clip_max_x, ellipsis_max_x, text.data(),
                            text.data() + text.size(), nullptr);
}

}  // namespace quillmere::shell
