// The whole window at the text scales from 100 to 200 % and at its narrow
// widths, read back from what it draws: no text hidden by anything but the
// edge of a pane that scrolls, no two texts over each other, the top panel on
// screen, and the panes that grow wider than they are scrolling sideways.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/support/scaled_window.h"
#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"
#include "native/app/startup.h"
#include "native/navigation_pane/navigation_tree_rows.h"
#include "native/theme/text_size_scope.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::DrawnGlyph;
using quillmere::testing::DrawnRun;
using quillmere::testing::ScaledWindow;

constexpr const char* kLongName =
    "A rather long file name that will not fit in a tile at all, really it is very long indeed.txt";

// A folder at the end of a long path, with names of every shape.
struct Fixture {
  quillmere::testing::TempFolder temp;
  fs::path here = temp.folder("Projects/a_very_long_folder_name_with_underscores_that_goes_on/home");
  Fixture() {
    temp.file("Projects/a_very_long_folder_name_with_underscores_that_goes_on/home/my_file_gjpq.txt", "text");
    temp.file(fs::path("Projects/a_very_long_folder_name_with_underscores_that_goes_on/home") / kLongName, "x");
    temp.file("Projects/a_very_long_folder_name_with_underscores_that_goes_on/home/notes.txt", "n");
    temp.folder("Projects/a_very_long_folder_name_with_underscores_that_goes_on/home/Music");
  }
};

std::string describe(const DrawnRun& run) {
  char at[96];
  std::snprintf(at, sizeof at, " at (%.0f,%.0f)-(%.0f,%.0f)", run.rect.Min.x, run.rect.Min.y, run.rect.Max.x,
                run.rect.Max.y);
  return "\"" + run.text + "\"" + at;
}

// The inner clip rectangles of the child windows that can scroll on each
// axis: the only edges that may hide text.
struct ScrollEdges {
  std::vector<ImRect> sideways, vertical;
};

ScrollEdges scroll_edges() {
  ScrollEdges edges;
  for (ImGuiWindow* w : GImGui->Windows) {
    if (!w->WasActive || (w->Flags & ImGuiWindowFlags_ChildWindow) == 0) continue;
    if (w->ScrollMax.x > 0) edges.sideways.push_back(w->InnerClipRect);
    if (w->ScrollMax.y > 0) edges.vertical.push_back(w->InnerClipRect);
  }
  return edges;
}

bool near(float a, float b) { return std::abs(a - b) <= 1.0f; }

// Whether what hides part of `glyph` is the edge of a pane it scrolls in.
bool hidden_by_scrolling_edge(const DrawnGlyph& glyph, const ScrollEdges& edges) {
  const ImRect& r = glyph.rect;
  const ImRect& v = glyph.visible;
  auto at_edge = [](const std::vector<ImRect>& clips, auto side) {
    for (const ImRect& clip : clips) {
      if (side(clip)) return true;
    }
    return false;
  };
  constexpr float kPixel = 0.5f;
  if (v.Min.x > r.Min.x + kPixel && !at_edge(edges.sideways, [&](const ImRect& c) { return near(v.Min.x, c.Min.x); }))
    return false;
  if (v.Max.x < r.Max.x - kPixel && !at_edge(edges.sideways, [&](const ImRect& c) { return near(v.Max.x, c.Max.x); }))
    return false;
  if (v.Min.y > r.Min.y + kPixel && !at_edge(edges.vertical, [&](const ImRect& c) { return near(v.Min.y, c.Min.y); }))
    return false;
  if (v.Max.y < r.Max.y - kPixel && !at_edge(edges.vertical, [&](const ImRect& c) { return near(v.Max.y, c.Max.y); }))
    return false;
  return true;
}

bool is_search_hint(const DrawnRun& run) { return run.text.starts_with("Search") || run.text.starts_with("Sea"); }

// Everything a person would call cut or overlapping in the frame drawn last.
std::vector<std::string> layout_faults(const ScaledWindow& window) {
  std::vector<std::string> faults;
  const std::vector<DrawnRun> runs = window.runs();
  const ScrollEdges edges = scroll_edges();
  const ImVec2 size = window.size();
  for (const DrawnRun& run : runs) {
    if (run.visible.GetWidth() <= 0 || run.visible.GetHeight() <= 0) continue;
    if (run.visible.Min.x < -0.5f || run.visible.Max.x > size.x + 0.5f || run.visible.Max.y > size.y + 0.5f) {
      faults.push_back("off the window: " + describe(run));
    }
    if (is_search_hint(run)) continue;  // the field's own edge clips its hint
    for (const DrawnGlyph& glyph : run.glyphs) {
      if (glyph.cut && glyph.visible.GetWidth() > 0 && glyph.visible.GetHeight() > 0 &&
          !hidden_by_scrolling_edge(glyph, edges)) {
        faults.push_back("cut: " + describe(run));
        break;
      }
    }
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    for (std::size_t j = i + 1; j < runs.size(); ++j) {
      ImRect a = runs[i].visible, b = runs[j].visible;
      a.Expand(-1);
      b.Expand(-1);
      if (a.GetWidth() > 0 && a.GetHeight() > 0 && b.GetWidth() > 0 && b.GetHeight() > 0 && a.Overlaps(b)) {
        faults.push_back("over each other: " + describe(runs[i]) + " and " + describe(runs[j]));
      }
    }
  }
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

const DrawnRun* run_exactly(const std::vector<DrawnRun>& runs, std::string_view text) {
  for (const DrawnRun& run : runs) {
    if (run.text == text) return &run;
  }
  return nullptr;
}

struct Size {
  float scale;
  float width, height;
};

// 100, 150 and 200 % at a roomy window, at 800 pixels and at the narrowest
// window.
std::vector<Size> sizes() {
  std::vector<Size> out;
  for (const float scale : {1.0f, 1.5f, 2.0f}) {
    out.push_back({scale, 1400, 900});
    out.push_back({scale, 800, 700});
    out.push_back({scale, native_minimum_window_width, native_minimum_window_height});
  }
  return out;
}

TEST(WindowAtTextScale, NoTextCutOrOverAnotherAtAnyScaleOrWidth) {
  Fixture fixture;
  for (const Size& s : sizes()) {
    SCOPED_TRACE(::testing::Message() << s.scale * 100 << " % at " << s.width << "x" << s.height);
    ScaledWindow window(fixture.here, s.scale, {s.width, s.height});
    window.app->set_group_key(NativeGroupKey::Type);  // group headers among the rows
    window.frames(6);
    const std::vector<std::string> faults = layout_faults(window);
    EXPECT_TRUE(faults.empty()) << joined(faults);

    const std::vector<DrawnRun> runs = window.runs();
    const ImGuiWindow* top = ScaledWindow::window("##top-panel");
    ASSERT_NE(top, nullptr);
    // The current folder's own segment whole, not shortened to "hom"; at
    // 200 % the narrowest window leaves the address bar 100 pixels beside the
    // navigation buttons, and there it is shortened, but with its "…".
    const bool room_for_the_folder = s.width > native_minimum_window_width || s.scale < 2;
    const DrawnRun* last = nullptr;
    for (const DrawnRun& run : runs) {
      const bool in_address_row =
          run.rect.Min.y > top->Rect().Min.y + 30 * s.scale && run.rect.Max.y <= top->Rect().Max.y;
      const bool shown =
          room_for_the_folder ? run.text == "home" : run.text.starts_with("h") && run.text.ends_with("\u2026");
      if (in_address_row && shown) last = &run;
    }
    EXPECT_NE(last, nullptr) << "no whole \"home\" segment in the address bar";
    // The search field on screen, narrower but still one to type in.
    const DrawnRun* hint = nullptr;
    for (const DrawnRun& run : runs) {
      if (is_search_hint(run)) hint = &run;
    }
    ASSERT_NE(hint, nullptr) << "no search field";
    EXPECT_GE(hint->visible.GetWidth(), 40 * s.scale);
    EXPECT_LE(hint->visible.Max.x, s.width);
    // Text grows with the scale: the rows' names are drawn at 15 points.
    const DrawnRun* music = run_exactly(runs, "Music");
    ASSERT_NE(music, nullptr);
    EXPECT_GT(music->height, 8 * s.scale);
  }
}

// Columns wider than the pane at 200 %: the rows and their header scroll
// sideways together, and the last column can be brought into view whole.
TEST(WindowAtTextScale, DetailsScrollSidewaysWhenTheColumnsAreWiderThanThePane) {
  Fixture fixture;
  ScaledWindow window(fixture.here, 2, {1100, 700});
  window.frames(6);
  ImGuiWindow* rows = ScaledWindow::window("native_file_workspace_scroll");
  ASSERT_NE(rows, nullptr);
  ASSERT_GT(rows->ScrollMax.x, 0) << "the columns are wider than the pane and cannot be reached";
  EXPECT_TRUE(quillmere::testing::runs_with(window.runs(), "Size").empty()) << "the Size column fits after all";

  ImGui::SetScrollX(rows, rows->ScrollMax.x);
  window.frames(3);
  const std::vector<DrawnRun> after = window.runs();
  const DrawnRun* size = run_exactly(after, "Size");
  ASSERT_NE(size, nullptr) << "no Size header after scrolling";
  EXPECT_FALSE(size->cut);
  EXPECT_LE(size->rect.Max.x, rows->InnerClipRect.Max.x);
  // The header moved with the rows: its Type title stands over the rows' types.
  const DrawnRun* type = run_exactly(after, "Type");
  const DrawnRun* folder = run_exactly(after, "File folder");
  ASSERT_TRUE(type != nullptr && folder != nullptr);
  EXPECT_NEAR(type->rect.Min.x, folder->rect.Min.x, 4);
  EXPECT_TRUE(layout_faults(window).empty()) << joined(layout_faults(window));
}

// Fifty nested folders: the tree shows them as deep as it goes and scrolls
// sideways to the deepest row it shows.
TEST(WindowAtTextScale, TheFolderTreeScrollsSidewaysToItsDeepestRow) {
  quillmere::testing::TempFolder temp;
  fs::path deepest = temp.path() / "chain";
  for (int level = 1; level <= 50; ++level) deepest /= (level < 10 ? "level_0" : "level_") + std::to_string(level);
  fs::create_directories(deepest);
  ScaledWindow window(deepest, 1, {1200, 800});
  window.app->state.tree_root = temp.path();
  ASSERT_TRUE(window.frames_until([&] {
    return window.app->navigation_tree.snapshot &&
           window.app->navigation_tree.snapshot->rows.size() >= kNavigationTreeMaxDepth;
  }));
  const std::string deepest_shown = window.app->navigation_tree.snapshot->rows.back().label;
  ImGuiWindow* tree = ScaledWindow::window("native_navigation_folder_tree_scroll");
  ASSERT_NE(tree, nullptr);
  ASSERT_GT(tree->ScrollMax.x, 0) << "the deep rows fit a pane of " << tree->InnerRect.GetWidth();
  ImGui::SetScrollX(tree, tree->ScrollMax.x);
  ImGui::SetScrollY(tree, tree->ScrollMax.y);
  window.frames(3);
  const DrawnRun* row = run_exactly(window.runs(), deepest_shown);
  ASSERT_NE(row, nullptr) << "the deepest row, " << deepest_shown << ", is not drawn";
  EXPECT_FALSE(row->cut);
  EXPECT_GE(row->rect.Min.x, tree->InnerClipRect.Min.x);
  EXPECT_LE(row->rect.Max.x, tree->InnerClipRect.Max.x);
}

// A toast sits in the status bar's band, over no row, shown or hidden.
TEST(WindowAtTextScale, ToastsCoverNoRow) {
  quillmere::testing::TempFolder temp;
  for (int i = 0; i < 60; ++i) temp.file((i < 10 ? "file_0" : "file_") + std::to_string(i) + ".txt", "x");
  for (const float scale : {1.0f, 2.0f}) {
    for (const bool status_bar : {true, false}) {
      SCOPED_TRACE(::testing::Message() << scale * 100 << " %, status bar " << (status_bar ? "shown" : "hidden"));
      ScaledWindow window(temp.path(), scale, {1000, 700});
      window.app->folder_options.folder_options_view.show_status_bar = status_bar;
      window.frames(4);
      window.app->handle_ui_command(NativeCommandKind::ToggleDetailsPane);
      window.frames(3);
      ImGuiWindow* rows = ScaledWindow::window("native_file_workspace_scroll");
      ASSERT_NE(rows, nullptr);
      const std::vector<DrawnRun> runs = window.runs();
      const auto toast = quillmere::testing::runs_with(runs, "Details pane shown");
      ASSERT_FALSE(toast.empty()) << "no toast drawn";
      EXPECT_FALSE(toast.front()->cut);
      EXPECT_GE(toast.front()->visible.Min.y, rows->InnerClipRect.Max.y) << describe(*toast.front());
      EXPECT_LE(toast.front()->visible.Max.y, 700);
    }
  }
}

// Tiles and Content: a long name ends in "…" on its one line, and the type
// and size line stays under it.
TEST(WindowAtTextScale, TilesAndContentKeepTheirMetadataUnderALongName) {
  Fixture fixture;
  for (const NativeFileViewMode mode : {NativeFileViewMode::Tiles, NativeFileViewMode::Content}) {
    for (const float scale : {1.0f, 2.0f}) {
      SCOPED_TRACE(::testing::Message() << mode.token() << " at " << scale * 100 << " %");
      ScaledWindow window(fixture.here, scale, {1200, 800});
      window.app->set_file_view_mode(mode);
      window.frames(6);
      const std::vector<DrawnRun> runs = window.runs();
      // The name's own runs (the Content view's path line holds it too).
      std::vector<const DrawnRun*> names;
      for (const DrawnRun* run : quillmere::testing::runs_with(runs, "A rather long")) {
        if (run->text.starts_with("A")) names.push_back(run);
      }
      ASSERT_EQ(names.size(), 1u);
      const DrawnRun& name = *names.front();
      // On one line: whole, or ending in "…".
      EXPECT_TRUE(name.text.ends_with("\u2026") || name.text.ends_with("indeed")) << name.text;
      EXPECT_TRUE(quillmere::testing::runs_with(runs, "indeed").size() <= 1) << "the long name wraps";
      EXPECT_FALSE(name.cut);
      bool metadata = false;
      for (const DrawnRun& run : runs) {
        if (&run == &name || run.visible.GetHeight() <= 0) continue;
        const bool below = run.rect.Min.y >= name.rect.Max.y - 2 && run.rect.Min.y < name.rect.Max.y + name.height;
        if (below && std::abs(run.rect.Min.x - name.rect.Min.x) < 2 * scale && !run.cut) metadata = true;
      }
      EXPECT_TRUE(metadata) << "no line under the long name";
      EXPECT_TRUE(layout_faults(window).empty()) << joined(layout_faults(window));
    }
  }
}

// Text in the small style is the interface font drawn smaller: its thin
// glyphs (the underscore, the hyphen) must still cover a row of pixel
// centres, or they leave nothing on screen.
TEST(WindowAtTextScale, SmallTextKeepsItsThinGlyphs) {
  Fixture fixture;
  for (const float scale : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(::testing::Message() << scale * 100 << " %");
    ScaledWindow window(fixture.here, scale, {600, 400});
    window.frames(1);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 400));
    ImGui::Begin("small text", nullptr, ImGuiWindowFlags_NoDecoration);
    const float small_sizes[] = {11, 12, 12.5f, 13};
    for (const float points : small_sizes) {
      NativeTextSizeScope small(points);
      ImGui::TextUnformatted("my_file-gjpq_");
    }
    ImGui::End();
    ImGui::Render();
    int thin = 0;
    for (const DrawnRun& run : window.runs()) {
      for (const DrawnGlyph& glyph : run.glyphs) {
        if (glyph.codepoint != '_' && glyph.codepoint != '-') continue;
        ++thin;
        const float centre_row = std::floor(glyph.rect.Min.y - 0.5f) + 1.5f;  // the first centre at or below the top
        EXPECT_LT(centre_row, glyph.rect.Max.y)
            << "a '" << static_cast<char>(glyph.codepoint) << "' from " << glyph.rect.Min.y << " to "
            << glyph.rect.Max.y << " covers no pixel centre";
      }
    }
    EXPECT_EQ(thin, 4 * 3);
  }
}

// The first tab starts at the window's left edge: the frame's buttons are
// the window manager's, outside the window.
TEST(WindowAtTextScale, TheFirstTabStartsAtTheLeftEdge) {
  Fixture fixture;
  for (const float scale : {1.0f, 2.0f}) {
    ScaledWindow window(fixture.here, scale, {1200, 800});
    window.app->tab_bar.tabs.front().title = "home";
    window.frames(4);
    const DrawnRun* title = nullptr;
    for (const DrawnRun& run : window.runs()) {
      if (run.text == "home" && (title == nullptr || run.rect.Min.y < title->rect.Min.y)) title = &run;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_LT(title->rect.Min.x, 40 * scale) << "the tab title starts at " << title->rect.Min.x;
  }
}

}  // namespace
}  // namespace quillmere::native
