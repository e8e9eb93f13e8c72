// The interface faces are pointers into an atlas someone else owns: once
// that atlas is gone (its context destroyed, a test's own atlas freed) they
// must not be handed out to the next context.
#include "shell/window_fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <memory>

namespace quillmere::shell {
namespace {

TEST(InterfaceFonts, FacesAreGivenOnlyWhileTheirAtlasIsTheCurrentContexts) {
  if (!std::filesystem::exists("/usr/share/fonts/opentype/inter/Inter-Regular.otf")) {
    GTEST_SKIP() << "Inter is not installed";
  }
  EXPECT_EQ(interface_fonts().regular, nullptr) << "no context";

  ImGuiContext* first = ImGui::CreateContext();
  ASSERT_TRUE(load_interface_fonts(*ImGui::GetIO().Fonts, 15, CjkFace::Japanese, "Home"));
  ASSERT_NE(interface_fonts().regular, nullptr);
  EXPECT_TRUE(ImGui::GetIO().Fonts->Fonts.contains(interface_fonts().regular));
  EXPECT_TRUE(interface_fonts_built_into(*ImGui::GetIO().Fonts));
  ImGui::DestroyContext(first);

  // A later context with an atlas of its own: none of the freed faces.
  ImGuiContext* second = ImGui::CreateContext();
  ImGui::GetIO().Fonts->AddFontDefault();
  ImGui::GetIO().Fonts->Build();
  EXPECT_EQ(interface_fonts().regular, nullptr);
  EXPECT_EQ(interface_fonts().bold, nullptr);
  EXPECT_FALSE(interface_fonts_built_into(*ImGui::GetIO().Fonts));
  ImGui::DestroyContext(second);

  // An atlas of its own that is freed, then a context drawing with another.
  auto own = std::make_unique<ImFontAtlas>();
  ASSERT_TRUE(load_interface_fonts(*own, 15, CjkFace::Japanese, "Home"));
  own.reset();
  ImGuiContext* third = ImGui::CreateContext();
  EXPECT_EQ(interface_fonts().regular, nullptr);
  // Built into this context's atlas, the faces are given again.
  ASSERT_TRUE(load_interface_fonts(*ImGui::GetIO().Fonts, 15, CjkFace::Japanese, "Home"));
  EXPECT_NE(interface_fonts().regular, nullptr);
  ImGui::DestroyContext(third);
}

}  // namespace
}  // namespace quillmere::shell
