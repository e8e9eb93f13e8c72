#pragma once
// Frames of the toolkit drawn without a window: the tests make a context and
// call this before each frame.
#include <imgui.h>

namespace quillmere::testing {

// Sets the current context's display to `display_size` at 60 frames a
// second, keeps it from writing a settings file and builds its font atlas
// (once: a built atlas is only handed back), so text can be measured and
// drawn. Gives the context's input and output state.
inline ImGuiIO& prepare_headless_toolkit_io(ImVec2 display_size) {
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = display_size;
  io.DeltaTime = 1.0f / 60;
  // An atlas built with colour glyphs holds RGBA pixels only.
  if (io.Fonts->TexPixelsRGBA32 == nullptr) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  }
  return io;
}

}  // namespace quillmere::testing
