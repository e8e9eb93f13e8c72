// The status bar's Details and Icons buttons: which is selected in each
// mode, what a click on Icons chooses, and what a button draws with and
// without its icon texture.

#include "native/status_bar/status_bar_view_mode.h"

#include <gtest/gtest.h>

#include "native/localization/localization.h"
#include "app/support/headless_toolkit.h"

namespace quillmere::native {
namespace {

using M = NativeFileViewMode;

// Details lights the first button and each of the four icon sizes lights the second. List, Tiles
// and Content light neither, so a caller can't assume that one item is selected.
TEST(StatusBarViewMode, OnlyTheModesOfAButtonSelectIt) {
  const struct {
    M current;
    bool details, icons;
  } cases[] = {
      {M::Details, true, false},        {M::SmallIcons, false, true}, {M::MediumIcons, false, true},
      {M::LargeIcons, false, true},     {M::ExtraLargeIcons, false, true}, {M::List, false, false},
      {M::Tiles, false, false},         {M::Content, false, false},
  };
  for (const auto& c : cases) {
    const auto items = native_status_bar_view_mode_items(c.current);
    EXPECT_EQ(items[0].selected, c.details) << c.current.token();
    EXPECT_EQ(items[1].selected, c.icons) << c.current.token();
  }
  const auto items = native_status_bar_view_mode_items(M::Details);
  EXPECT_EQ(items[0].mode, M::Details);
  EXPECT_EQ(items[0].glyph, "▤");
  EXPECT_EQ(items[0].label, native_text("view.status_details"));
  // Four modes select this item, but it carries only LargeIcons. The mode a click really gives
  // comes from native_status_bar_view_mode_choice.
  EXPECT_EQ(items[1].mode, M::LargeIcons);
  EXPECT_EQ(items[1].glyph, "▦");
  EXPECT_EQ(items[1].label, native_text("view.status_icons"));
}

TEST(StatusBarViewMode, IconsKeepsAnIconViewLargeAndElseTakesThePreferredSize) {
  // Built once for Details and reused for each row, so items[1].selected stays false even where
  // the row's current mode is an icon size. The rows differ only in the two modes passed in.
  const auto items = native_status_bar_view_mode_items(M::Details);
  const struct {
    M current, preferred, chosen;
  } cases[] = {
      {M::SmallIcons, M::ExtraLargeIcons, M::LargeIcons},
      {M::ExtraLargeIcons, M::SmallIcons, M::LargeIcons},
      {M::Details, M::MediumIcons, M::MediumIcons},
      {M::Tiles, M::ExtraLargeIcons, M::ExtraLargeIcons},
      // A preference that is no icon size (a hand-edited setting) still gives icons.
      {M::List, M::Content, M::LargeIcons},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_status_bar_view_mode_choice(items[1], c.current, c.preferred), c.chosen) << c.current.token();
    EXPECT_EQ(native_status_bar_view_mode_choice(items[0], c.current, c.preferred), M::Details);
  }
}

class StatusBarViewModeButton : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    // Works on the current context, so it has to follow CreateContext. It also builds the font
    // atlas, which NewFrame needs.
    quillmere::testing::prepare_headless_toolkit_io({200, 100});
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // The button drawn in one frame; the textures its window's draw list used.
  struct Drawn {
    NativeWidgetResponse response;
    std::vector<ImTextureID> textures;
  };
  Drawn draw(const NativeStatusBarViewModeItem& item, std::optional<NativeIconTexture> texture) {
    // One whole frame per call, so a test can draw several times within the same context.
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    // As large as the display set in SetUp, so nothing of the button is clipped away.
    ImGui::SetNextWindowSize({200, 100});
    ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
    Drawn drawn;
    drawn.response = native_add_status_bar_view_mode_button(item, texture);
    // Read before End, while "bar" is still the current window. After it GetWindowDrawList would
    // no longer mean this window.
    for (const ImDrawCmd& cmd : ImGui::GetWindowDrawList()->CmdBuffer) {
      // A command without elements draws nothing, and its texture would be a false hit.
      if (cmd.ElemCount > 0) drawn.textures.push_back(cmd.TextureId);
    }
    ImGui::End();
    // Nothing is rendered, but the frame must be closed before the next NewFrame.
    ImGui::EndFrame();
    return drawn;
  }

  ImGuiContext* context_ = nullptr;
};

TEST_F(StatusBarViewModeButton, TwentyPointsWithTheTextureOrTheGlyph) {
  const auto items = native_status_bar_view_mode_items(M::Details);
  int texture_pixels = 0;
  // Any unique address will do as a texture id: no renderer runs, so it is only compared.
  const ImTextureID icon = &texture_pixels;
  for (const auto& item : items) {
    const Drawn textured = draw(item, NativeIconTexture{icon, {24, 24}});
    // The texture is 24 by 24, so 20 shows that the button sets the size and not the picture.
    EXPECT_FLOAT_EQ(textured.response.max.x - textured.response.min.x, 20);
    EXPECT_FLOAT_EQ(textured.response.max.y - textured.response.min.y, 20);
    EXPECT_NE(std::find(textured.textures.begin(), textured.textures.end(), icon), textured.textures.end());
    // Without a texture the glyph is drawn from the font atlas's white pixel.
    const Drawn plain = draw(item, std::nullopt);
    EXPECT_EQ(std::find(plain.textures.begin(), plain.textures.end(), icon), plain.textures.end());
    EXPECT_FALSE(plain.textures.empty());
  }
}

TEST_F(StatusBarViewModeButton, AnotherModeIsATextButtonOfItsGlyph) {
  const NativeStatusBarViewModeItem list{"L", "List", M::List, false};
  const Drawn drawn = draw(list, std::nullopt);
  // A mode other than those of the two buttons gets the usual frame height of the toolkit, font
  // size plus padding, in place of the fixed 20.
  EXPECT_FLOAT_EQ(drawn.response.max.y - drawn.response.min.y, ImGui::GetFrameHeight());
}

}  // namespace
}  // namespace quillmere::native
