#pragma once
// Draws the window's dialogs in a headless toolkit frame and presses their
// controls through the accessibility bridge, as assistive technology would.

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

  void frame(NativeQuillmereApp& app) { frame(app, {}); }

  // A frame with these input events, as the window takes them before it
  // draws (the modal dialog's keys); `typed` goes to the toolkit as the
  // characters a text field takes.
  RecordingFrame frame(NativeQuillmereApp& app, shell::InputEventList events, const char* typed = nullptr) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1600, 1000});
    io.MousePos = ImVec2(-1, -1);
    if (typed != nullptr) io.AddInputCharactersUTF8(typed);
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    RecordingFrame shell_frame;
    shell_frame.list = std::move(events);
    app.take_modal_dialog_input_before_drawing(shell_frame.list);
    app.show_dialogs(shell_frame);
    ImGui::Render();
    return shell_frame;
  }

  // The label of the control the dialog on top has its focus on.
  static std::string focused_label(const NativeQuillmereApp& app) {
    if (!app.dialog_keyboard.focused) return {};
    for (const NativeAccessibilityNode& node : native_accessibility_tree().nodes()) {
      if (node.id == *app.dialog_keyboard.focused) return node.label;
    }
    return "(not described)";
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
