#pragma once
// Draws the window's dialogs in a headless toolkit frame and presses their
// controls through the accessibility bridge, as assistive technology would.

#include <imgui.h>

#include <optional>
#include <string_view>

#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "native/accessibility/accessibility_tree.h"

namespace quillmere::native::testing {

class DialogFrameDriver {
 public:
  DialogFrameDriver() {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    native_accessibility_tree().set_active(true);
  }
  ~DialogFrameDriver() { ImGui::DestroyContext(); }
  DialogFrameDriver(const DialogFrameDriver&) = delete;
  DialogFrameDriver& operator=(const DialogFrameDriver&) = delete;

  void frame(NativeQuillmereApp& app) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1600, 1000});
    io.MousePos = ImVec2(-1, -1);
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    RecordingFrame shell_frame;
    app.show_dialogs(shell_frame);
    ImGui::Render();
  }

  // The node drawn in the last frame with this label.
  static const NativeAccessibilityNode* node(std::string_view label) {
    for (const NativeAccessibilityNode& node : native_accessibility_tree().nodes()) {
      if (node.label == label) return &node;
    }
    return nullptr;
  }

  // Clicks the control with this label in the next frame; false when the
  // last frame drew none.
  bool click(NativeQuillmereApp& app, std::string_view label) {
    const NativeAccessibilityNode* found = node(label);
    if (found == nullptr) return false;
    native_accessibility_tree().submit({found->id, NativeAccessibilityAction::Click, {}});
    frame(app);
    return true;
  }
};

}  // namespace quillmere::native::testing
