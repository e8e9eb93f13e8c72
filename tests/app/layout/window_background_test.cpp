// The window's background as the whole window draws it: the window's own
// fill when the shell keeps its clear colour, the shell's clear when it
// clears to the background, and in neither case a pane or area that paints
// the same colour again over it.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdint>

#include "app/support/scaled_window.h"
#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"
#include "native/theme/theme_mode.h"

namespace quillmere::native {
namespace {

using quillmere::testing::ScaledWindow;
using Mode = NativeWindows11ThemeMode;

// The area of every triangle drawn wholly in `color`, over all draw lists.
double area_drawn_in(ImU32 color) {
  double area = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    const ImDrawList& list = *data->CmdLists[i];
    for (const ImDrawCmd& command : list.CmdBuffer) {
      for (unsigned e = 0; e + 2 < command.ElemCount; e += 3) {
        const ImDrawVert* v[3];
        for (int k = 0; k < 3; ++k)
          v[k] = &list.VtxBuffer[command.VtxOffset + list.IdxBuffer[command.IdxOffset + e + k]];
        if (v[0]->col != color || v[1]->col != color || v[2]->col != color) continue;
        const ImVec2 a(v[1]->pos.x - v[0]->pos.x, v[1]->pos.y - v[0]->pos.y);
        const ImVec2 b(v[2]->pos.x - v[0]->pos.x, v[2]->pos.y - v[0]->pos.y);
        area += std::abs(a.x * b.y - a.y * b.x) / 2;
      }
    }
  }
  return area;
}

TEST(WindowBackground, DrawnOnceOrLeftToTheClear) {
  quillmere::testing::TempFolder temp;
  temp.folder("Documents");
  for (int i = 0; i < 5; ++i) temp.file("notes " + std::to_string(i) + ".txt", "x");
  const ImVec2 size(1200, 800);
  const double window_area = static_cast<double>(size.x) * size.y;
  for (const Mode mode : {Mode::Light, Mode::Dark, Mode::HighContrast}) {
    ScaledWindow window(temp.path(), 1, size);
    window.app->theme.theme_mode = mode;
    for (const bool clears : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode)
                                        << (clears ? ", cleared" : ", not cleared"));
      window.frame.clears = clears;
      window.frame.clear_colors.clear();
      window.frames(3);
      const ImU32 background = ImGui::GetColorU32(ImGuiCol_WindowBg);
      const double covered = area_drawn_in(background) / window_area;
      if (clears) {
        ASSERT_FALSE(window.frame.clear_colors.empty());
        EXPECT_EQ(window.frame.clear_colors.back(), background);
        EXPECT_LT(covered, 0.05) << "the background is drawn over the clear of its own colour";
      } else {
        // The panes and areas in the background colour were filled again
        // over it: two and a half window areas in all.
        EXPECT_GT(covered, 0.9) << "the background is left out though the shell does not clear to it";
        EXPECT_LT(covered, 1.2) << "panes or areas paint the background colour again";
      }
    }
  }
}

}  // namespace
}  // namespace quillmere::native
