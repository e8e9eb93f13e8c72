// Every text the toolkit draws takes its display form where it is drawn: a
// label, a menu or a tooltip with a right-to-left name shows it in visual
// order as the program's own drawing does, while a text field shows what it
// edits in the order it is written.
#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>

#include "shell/text_drawing.h"

namespace quillmere::shell {
namespace {

// A right-to-left paragraph (its first strong letter is Hebrew) ending in a
// Latin run, which its display form puts to the left of the Hebrew letter.
constexpr const char* kName = "\u05D0 ab";

class TextDrawHook : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // Whether the Latin letter was drawn left of the Hebrew one (drawn as the
  // font's fallback glyph) among the vertices added since `first_vertex`.
  static bool latin_drawn_first(const ImDrawList& list, int first_vertex) {
    const ImFont* font = ImGui::GetFont();
    const ImFontGlyph* latin = font->FindGlyph('a');
    const ImFontGlyph* hebrew = font->FindGlyph(0x05D0);
    std::optional<float> latin_x;
    std::optional<float> hebrew_x;
    for (int at = first_vertex; at < list.VtxBuffer.Size; ++at) {
      const ImDrawVert& vertex = list.VtxBuffer[at];
      if (vertex.uv.x == latin->U0 && vertex.uv.y == latin->V0 && !latin_x) latin_x = vertex.pos.x;
      if (vertex.uv.x == hebrew->U0 && vertex.uv.y == hebrew->V0 && !hebrew_x) hebrew_x = vertex.pos.x;
    }
    EXPECT_TRUE(latin_x && hebrew_x) << "both letters drawn";
    return latin_x && hebrew_x && *latin_x < *hebrew_x;
  }

  ImGuiContext* context_ = nullptr;
};

TEST_F(TextDrawHook, LabelsAndTheProgramsTextsInVisualOrderAFieldAsWritten) {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(600, 400));
  ImGui::Begin("labels");
  ImDrawList& list = *ImGui::GetWindowDrawList();

  int first = list.VtxBuffer.Size;
  ImGui::TextUnformatted(kName);
  EXPECT_TRUE(latin_drawn_first(list, first)) << "a label";

  static char typed[32] = "\u05D0 ab";
  first = list.VtxBuffer.Size;
  ImGui::InputText("##name", typed, sizeof(typed));
  EXPECT_FALSE(latin_drawn_first(list, first)) << "a text field";

  // Right after the field, the program's own drawing still takes the display form.
  first = list.VtxBuffer.Size;
  draw_text(list, ImGui::GetCursorScreenPos(), IM_COL32_WHITE, kName);
  EXPECT_TRUE(latin_drawn_first(list, first)) << "the program's own text beside a field";

  first = list.VtxBuffer.Size;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  draw_text_with_ellipsis(list, at, ImVec2(at.x + 400, at.y + 20), at.x + 400, at.x + 400, kName);
  EXPECT_TRUE(latin_drawn_first(list, first)) << "a text cut to its width";

  ImGui::End();
  ImGui::Render();
}

}  // namespace
}  // namespace quillmere::shell
