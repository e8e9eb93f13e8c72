// The toolkit keeps characters in 32 bits: a text field takes characters
// beyond U+FFFF from the input method and from pasted text whole (with
// 16 bits each became U+FFFD), and the cursor steps over them as one.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "app/support/headless_toolkit.h"

namespace {

constexpr int kV = 'V';

std::string& clipboard() {
  static std::string text;
  return text;
}

void field_frame(std::string& text, bool focus) {
  ImGui::NewFrame();
  ImGui::Begin("field");
  if (focus) ImGui::SetKeyboardFocusHere();
  ImGui::InputText("##name", &text);
  ImGui::End();
  ImGui::Render();
}

TEST(WideCharacters, ATextFieldTakesTypedAndPastedCharactersBeyondSixteenBits) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({800, 600});
  io.KeyMap[ImGuiKey_V] = kV;
  io.KeyMap[ImGuiKey_LeftArrow] = 1;
  io.GetClipboardTextFn = [](void*) { return clipboard().c_str(); };
  clipboard() = "\U0001F1EF\U0001F1F5\U00020000";  // a flag and a Han character of plane 2

  std::string text;
  field_frame(text, true);
  field_frame(text, false);
  io.AddInputCharactersUTF8("\U0001F389");  // committed by the input method
  field_frame(text, false);
  EXPECT_EQ(text, "\U0001F389");

  io.KeyCtrl = true;
  io.KeysDown[kV] = true;
  field_frame(text, false);
  io.KeysDown[kV] = false;
  io.KeyCtrl = false;
  field_frame(text, false);
  EXPECT_EQ(text, "\U0001F389\U0001F1EF\U0001F1F5\U00020000");

  // One step left passes the whole plane-2 character: typed there, the new
  // letter comes before it.
  io.KeysDown[1] = true;
  field_frame(text, false);
  io.KeysDown[1] = false;
  field_frame(text, false);
  io.AddInputCharactersUTF8("b");
  field_frame(text, false);
  EXPECT_EQ(text, "\U0001F389\U0001F1EF\U0001F1F5b\U00020000");
  ImGui::DestroyContext(context);
}

}  // namespace
