/*
 * Drives the title row, the information area and the pane through headless ImGui frames and checks
 * what they leave behind: vertices in the draw list, item rectangles and the path the folder
 * loader holds. Each drawing test creates the ImGui context before its first frame and destroys it
 * after the last. Geometry is copied out while the window is still open and compared later.
 */
#include "native/preview_details/details_pane_view.h"

#include <gtest/gtest.h>

#include "app/preview_details/english_texts.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

// Needs a current ImGui context. Render closes the frame, so the next call can start a new one.
template <class Draw>
void frame(Draw draw) {
  quillmere::testing::prepare_headless_toolkit_io({800, 600});
  ImGui::NewFrame();
  // A fixed position and size keep the layout equal from frame to frame; the icon test compares
  // coordinates taken from two separate frames.
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({300, 600});
  ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
  draw();
  ImGui::End();
  ImGui::Render();
}

FileEntry image_entry() {
  FileEntry entry;
  entry.set_path("/data/a.png");
  entry.name = "a.png";
  entry.kind = FileKind::Image;
  entry.size = 100;
  return entry;
}

struct ImageQuad {
  ImVec2 min, max;
  ImU32 tint = 0;
};

// Draws the title row and gives the quad painted with the icon texture.
std::optional<ImageQuad> title_row_icon(float texture_width, float texture_height) {
  std::optional<ImageQuad> quad;
  // The id 42 is no real texture, only a mark by which the row's draw command is recognised below.
  const NativeDetailsIconTexture icon{reinterpret_cast<ImTextureID>(std::intptr_t{42}), texture_width, texture_height};
  frame([&] {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The window may already hold vertices, so the row's own start here. The icon has to be the
    // first thing the row paints for the offsets below to hit its quad.
    const int first = list->VtxBuffer.Size;
    show_details_pane_title_row_with_text(icon, "a.png", image_entry(), NativeDetailsTitleStyle::DetailsPane, nullptr);
    for (const auto& command : list->CmdBuffer) {
      if (command.TextureId != icon.id || command.ElemCount == 0) continue;
      const ImDrawVert& a = list->VtxBuffer[first];
      // ImGui writes an image's corners clockwise from the top left, so the third vertex is the
      // bottom right one.
      const ImDrawVert& c = list->VtxBuffer[first + 2];
      quad = ImageQuad{a.pos, c.pos, a.col};
    }
  });
  return quad;
}

TEST(DetailsPaneView, IconsFitTheTitleBox) {
  ImGui::CreateContext();
  // The longer side is limited to 18 and the other keeps the proportion: 64 by 32 is scaled by
  // 18/64 to 18 by 9, and 10 by 40 by 18/40 to 4.5 by 18. A 16 by 16 picture is not enlarged.
  const struct {
    float width, height, drawn_width, drawn_height;
  } cases[] = {
      {512, 512, 18, 18},
      {16, 16, 16, 16},
      {64, 32, 18, 9},
      {10, 40, 4.5f, 18},
  };
  for (const auto& c : cases) {
    const auto size = native_details_pane_icon_draw_size({c.width, c.height});
    EXPECT_EQ(size.x, c.drawn_width);
    EXPECT_EQ(size.y, c.drawn_height);
  }
  const auto big = title_row_icon(512, 512);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->max.x - big->min.x, 18);
  EXPECT_EQ(big->max.y - big->min.y, 18);
  EXPECT_EQ(big->tint, native_imgui_color_u32({79, 102, 126, 255}));  // the image kind's colour
  const auto small = title_row_icon(16, 16);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->max.x - small->min.x, 16);
  // Both are centred in the same 22-point box.
  EXPECT_EQ((big->min.x + big->max.x) / 2, (small->min.x + small->max.x) / 2);
  EXPECT_EQ((big->min.y + big->max.y) / 2, (small->min.y + small->max.y) / 2);
  ImGui::DestroyContext();

  EXPECT_EQ(native_details_pane_kind_color(FileKind::Folder), (NativeColor{31, 111, 160, 255}));
  EXPECT_EQ(native_details_pane_kind_color(FileKind::Other), (NativeColor{103, 111, 122, 255}));
  // Goes to the nearest step, not down: 7.02 * 32 is 224.64, which becomes 225 / 32 = 7.03125.
  EXPECT_EQ(native_details_round_to_32nd(12.51f), 12.5f);
  EXPECT_EQ(native_details_round_to_32nd(7.02f), 7.03125f);
}

// Without a picture the row paints the kind's drawn icon in the same box and
// the label is the name alone: no glyph in front that the fonts may lack.
TEST(DetailsPaneView, ATitleRowWithoutAPictureDrawsTheKindsIconAndTheName) {
  ImGui::CreateContext();
  for (const NativeDetailsTitleStyle style : {NativeDetailsTitleStyle::DetailsPane, NativeDetailsTitleStyle::InformationArea}) {
    ImVec2 start, name_min, name_size, wanted_size;
    int shapes = 0;
    frame([&] {
      start = ImGui::GetCursorScreenPos();
      ImDrawList* list = ImGui::GetWindowDrawList();
      const int before = list->VtxBuffer.Size;
      show_details_pane_title_row_with_text(std::nullopt, "a.png", image_entry(), style, nullptr);
      name_min = ImGui::GetItemRectMin();
      name_size = ImGui::GetItemRectSize();
      wanted_size = ImGui::CalcTextSize("a.png");
      for (int i = before; i < list->VtxBuffer.Size; ++i) {
        const ImVec2 at = list->VtxBuffer[i].pos;
        // Counts vertices, not whole shapes. The name begins 4 points right of the box, so its
        // glyphs stay out of the count.
        if (at.x >= start.x && at.x <= start.x + native_details_pane_icon_box) ++shapes;
      }
    });
    EXPECT_GT(shapes, 0);
    EXPECT_FLOAT_EQ(name_min.x, start.x + native_details_pane_icon_box + 4);
    EXPECT_GE(name_size.x, 1.0f);
    const float points = style == NativeDetailsTitleStyle::DetailsPane ? 17 : 12;
    // A glyph and a space in front would add about a third again.
    EXPECT_LE(name_size.x, wanted_size.x * points / ImGui::GetFontSize() + 2);
  }
  ImGui::DestroyContext();
}

TEST(DetailsPaneView, TheInformationAreaAsksTheLoaderOnlyWhileItShowsAFolder) {
  testing::TempFolder temp;
  temp.file("photos/a.jpg", "jpeg");
  FileEntry folder;
  folder.set_path(temp / "photos");
  folder.name = "photos";
  folder.is_dir = true;
  folder.kind = FileKind::Folder;

  ImGui::CreateContext();
  NativeFolderDetailsLoader loader;
  NativeDetailsPaneView view;
  view.loader = &loader;
  // The request has to fall between begin_frame and end_frame; a frame that makes none leaves the
  // loader without a path.
  auto shown = [&](const FileEntry& entry) {
    loader.begin_frame();
    frame([&] { show_preview_file_information(view, entry); });
    loader.end_frame();
  };
  shown(folder);
  EXPECT_EQ(loader.path, folder.path());
  shown(image_entry());  // a file: the loader is not asked and lets go
  EXPECT_FALSE(loader.path);

  // The details pane never asks for folder sizes; a message block draws.
  loader.begin_frame();
  // The frame before left no path, so one found afterwards could only come from this frame.
  frame([&] {
    show_details_pane(view, folder, "Folder");
    show_details_empty_selection_message("No selected item", "3 items");
  });
  loader.end_frame();
  EXPECT_FALSE(loader.path);
  ImGui::DestroyContext();

  FileEntry desktop;
  desktop.set_path("/usr/share/applications/x.desktop");
  EXPECT_TRUE(native_details_loader_shows_entry(desktop));
  EXPECT_TRUE(native_details_loader_shows_entry(folder));
  EXPECT_FALSE(native_details_loader_shows_entry(image_entry()));
}

}  // namespace
}  // namespace quillmere::native
