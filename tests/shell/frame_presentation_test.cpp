#include "shell/frame_presentation.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "app/support/headless_toolkit.h"

namespace quillmere::shell {
namespace {

class FrameDigests : public ::testing::Test {
 protected:
  void SetUp() override { context_ = ImGui::CreateContext(); }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // The digest of a frame that draws `text` at `at`, with the texture counter given.
  std::uint64_t frame(const std::string& text, ImVec2 at = {10, 10}, std::uint64_t textures = 0) {
    testing::prepare_headless_toolkit_io({800, 600});
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(at);
    ImGui::Begin("window", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextUnformatted(text.c_str());
    ImGui::End();
    ImGui::Render();
    return frame_draw_digest(*ImGui::GetDrawData(), textures);
  }

  ImGuiContext* context_ = nullptr;
};

TEST_F(FrameDigests, TheSameDrawingGivesTheSameDigestAndAnyChangeAnother) {
  frame("Ready");  // the window settles its size in its first frames
  frame("Ready");
  const std::uint64_t ready = frame("Ready");
  EXPECT_EQ(frame("Ready"), ready);
  EXPECT_NE(frame("Readz"), ready);          // one glyph
  EXPECT_NE(frame("Ready", {11, 10}), ready);  // moved by a point
  EXPECT_NE(frame("Ready", {10, 10}, 1), ready);  // a texture made since: its name may be an old one's
  EXPECT_EQ(frame("Ready"), ready);
}

TEST(FramePresentation, OnlyATimersFrameThatDrawsWhatIsShownIsSkipped) {
  FramePresentation presentation;
  int digests = 0;
  auto drawn = [&](std::uint64_t digest) {
    return [&digests, digest] {
      ++digests;
      return digest;
    };
  };
  // Frames after input are shown, whatever they draw.
  EXPECT_TRUE(presentation.needs_showing(false, drawn(1)));
  EXPECT_TRUE(presentation.needs_showing(false, drawn(1)));
  // A timer's frame that draws what input's frame showed is not shown; one
  // drawing something else is, and the next one drawing that again is not.
  EXPECT_FALSE(presentation.needs_showing(true, drawn(1)));
  EXPECT_TRUE(presentation.needs_showing(true, drawn(2)));
  EXPECT_FALSE(presentation.needs_showing(true, drawn(2)));
  // Input in between: shown again even if it draws the same.
  EXPECT_TRUE(presentation.needs_showing(false, drawn(2)));
  EXPECT_FALSE(presentation.needs_showing(true, drawn(2)));
  EXPECT_TRUE(presentation.needs_showing(true, drawn(1)));
  EXPECT_EQ(digests, 8);
}

}  // namespace
}  // namespace quillmere::shell
