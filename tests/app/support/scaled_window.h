#pragma once
// The whole window drawn headless with the interface fonts at a text scale
// and a window size, frame after frame as the shell draws it, so that a test
// can read what a person would see (drawn_text.h).
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app/window_test_support.h"
#include "app/support/drawn_text.h"
#include "app/support/headless_toolkit.h"
#include "native/app/app_creation.h"
#include "native/theme/visuals.h"
#include "shell/glyph_demand.h"
#include "shell/window_fonts.h"

namespace quillmere::testing {

class ScaledWindow {
 public:
  ScaledWindow(const std::filesystem::path& folder, float scale, ImVec2 size)
      : app(native::testing::app_on(folder)), scale_(scale) {
    context_ = ImGui::CreateContext();
    native::NativeAppCreatorOptions options;
    options.text_scale = scale;
    options.text_scale_from_command_line = true;
    native::native_font_preparation(options)(*ImGui::GetIO().Fonts);
    prepare_headless_toolkit_io(size);
    ImGui::StyleColorsLight();
    app->theme.text_scale = scale;
    app->theme.text_scale_from_command_line = true;
    frame.width = size.x;
    frame.height = size.y;
  }
  ~ScaledWindow() {
    // The text scale and the fonts' built scale are the process's: the next
    // test starts at 100 %.
    native::apply_native_windows11_text_scale(ImGui::GetIO(), 1);
    shell::set_interface_font_scale(1);
    shell::rebuild_interface_fonts_if_needed(*ImGui::GetIO().Fonts);
    ImGui::DestroyContext(context_);
  }
  ScaledWindow(const ScaledWindow&) = delete;
  ScaledWindow& operator=(const ScaledWindow&) = delete;

  float scale() const { return scale_; }
  ImVec2 size() const { return ImGui::GetIO().DisplaySize; }

  // Frames as the shell draws them; a frame that lacked glyphs is drawn
  // again with them built, as the shell does before showing it.
  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      for (int attempt = 0; attempt < 3; ++attempt) {
        ImGuiIO& io = ImGui::GetIO();
        if (shell::rebuild_interface_fonts_if_needed(*io.Fonts)) {
          unsigned char* pixels = nullptr;
          int w = 0, h = 0;
          io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
        }
        ImGui::NewFrame();
        app->run_frame_logic(frame);
        app->draw(frame);
        ImGui::Render();
        if (!shell::interface_glyphs_missing()) break;
      }
    }
  }

  // Frames until `done` holds (the listing of a folder arrives on a thread).
  template <typename Done>
  bool frames_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      frames();
    }
    frames(4);  // pop-ups and measured widths settle
    return true;
  }

  std::vector<DrawnRun> runs() const { return drawn_text_runs(*ImGui::GetDrawData(), *ImGui::GetIO().Fonts); }

  // The window (or child window) whose name holds `name`, as last drawn.
  static ImGuiWindow* window(std::string_view name) {
    for (ImGuiWindow* w : GImGui->Windows) {
      if (w->WasActive && std::string_view(w->Name).find(name) != std::string_view::npos) return w;
    }
    return nullptr;
  }

  std::unique_ptr<native::NativeQuillmereApp> app;
  native::testing::RecordingFrame frame;

 private:
  ImGuiContext* context_ = nullptr;
  float scale_ = 1;
};

}  // namespace quillmere::testing
