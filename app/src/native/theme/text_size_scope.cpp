#include "native/theme/text_size_scope.h"

#include "shell/window_fonts.h"

namespace quillmere::native {

NativeTextSizeScope::NativeTextSizeScope(float points, ImFont* font)
    : font_(font != nullptr ? font : ImGui::GetFont()), saved_scale_(font_->Scale) {
  // The font is built at the text scale; the points are of a scale of 1.
  const float built = shell::interface_font_built_scale();
  if (font_->FontSize > 0) font_->Scale = points * built / font_->FontSize;
  ImGui::PushFont(font_);
}

NativeTextSizeScope::~NativeTextSizeScope() {
  // The scale goes back first, so the font restored by PopFont (possibly this
  // same one) gets its own size again.
  font_->Scale = saved_scale_;
  ImGui::PopFont();
}

ImVec4 native_weak_text_color() { return ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]; }

}  // namespace quillmere::native
