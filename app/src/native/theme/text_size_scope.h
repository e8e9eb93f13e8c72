#pragma once
// Text of a given size in points (and, where one is given, another font) for
// the items drawn while the scope lives. The fonts are built at the Body
// size times the text scale; the size is reached by scaling the font, on top
// of the text scale.
//
//   { NativeTextSizeScope title(17); ImGui::TextUnformatted(name.c_str()); }

#include <imgui.h>

namespace quillmere::native {

class NativeTextSizeScope {
 public:
  // `font`: the font to draw with, the current one when null.
  explicit NativeTextSizeScope(float points, ImFont* font = nullptr);
  NativeTextSizeScope(const NativeTextSizeScope&) = delete;
  NativeTextSizeScope& operator=(const NativeTextSizeScope&) = delete;
  ~NativeTextSizeScope();

 private:
  ImFont* font_;
  float saved_scale_;
};

// The colour of weak (secondary) text.
ImVec4 native_weak_text_color();

}  // namespace quillmere::native
