// The folder tree of a window on real folders: its keyboard operations, the
// status texts they give, type-ahead, expand-all down to the deepest level,
// a vanished folder, and the rows kept current by background builds.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "paths/path_parts.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;

// root/ alpha/ (a1/, a2/) beta/ docs/ (deep/...) gamma/; the window shows root.
struct Tree {
  quillmere::testing::TempFolder temp;
  fs::path root = temp.folder("root");
  fs::path alpha = temp.folder("root/alpha");
  fs::path a1 = temp.folder("root/alpha/a1");
  fs::path a2 = temp.folder("root/alpha/a2");
  fs::path beta = temp.folder("root/beta");
  fs::path docs = temp.folder("root/docs/deep");
  fs::path gamma = temp.folder("root/gamma");
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(root);

  Tree() { app->keyboard_focus.focus_region = NativeFocusRegion::NavigationPane; }

  std::vector<std::string> labels() {
    std::vector<std::string> out;
    auto rows = app->navigation_folder_tree_rows();
    EXPECT_TRUE(rows);
    if (rows) {
      for (const auto& row : *rows) out.push_back(std::string(row.depth * 2, ' ') + row.label);
    }
    return out;
  }
  void command(NativeQuillmereCommand c) { app->handle_ui_command(c); }
  std::string status() { return app->status.status_message.value_or(""); }
};

TEST(NavigationTree, ArrowsMoveExpandOpenAndGoBackUp) {
  Tree t;
  EXPECT_EQ(t.labels(), (std::vector<std::string>{"root", "  alpha", "  beta", "  docs", "  gamma"}));

  t.command(NativeQuillmereCommand::move_navigation_tree_focus(true));
  EXPECT_EQ(t.status(), "alpha focused in navigation pane.");
  t.command(K::ExpandNavigationTreeSelection);
  EXPECT_EQ(t.status(), "alpha expanded in navigation pane.");
  EXPECT_EQ(t.labels(),
            (std::vector<std::string>{"root", "  alpha", "    a1", "    a2", "  beta", "  docs", "  gamma"}));
  // Plus again on an expanded row does nothing.
  t.app->status.status_message.reset();
  t.command(K::ExpandNavigationTreeSelection);
  EXPECT_EQ(t.status(), "");

  // Right on an expanded row opens its first child.
  t.command(K::ExpandOrEnterNavigationTreeSelection);
  EXPECT_EQ(t.app->state.current_path, t.a1);
  EXPECT_EQ(t.status(), "a1 opened from navigation pane.");
  // Left on a row without children opens its parent.
  t.command(K::CollapseOrParentNavigationTreeSelection);
  EXPECT_EQ(t.app->state.current_path, t.alpha);
  // Left on the expanded alpha collapses it; Minus then does nothing.
  t.command(K::CollapseOrParentNavigationTreeSelection);
  EXPECT_EQ(t.status(), "alpha collapsed in navigation pane.");
  t.app->state.expanded_tree_paths.clear();
  // Up stops at the root row, reporting it.
  for (int i = 0; i < 4; ++i) t.command(NativeQuillmereCommand::move_navigation_tree_focus(false));
  EXPECT_EQ(t.status(), "Root focused in navigation pane.");
  // Left on the root does nothing; Enter opens the focused row.
  t.command(K::CollapseOrParentNavigationTreeSelection);
  t.command(K::OpenFocusedNavigationTreeItem);
  EXPECT_EQ(t.app->state.current_path, t.root);
  EXPECT_EQ(t.status(), "Root opened from navigation pane.");
  // Down past the last row stays on it.
  for (int i = 0; i < 10; ++i) t.command(NativeQuillmereCommand::move_navigation_tree_focus(true));
  EXPECT_EQ(t.status(), "gamma focused in navigation pane.");
}

// One frame of the navigation pane alone, 300 points wide.
void draw_pane(Tree& t) {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({300, 600});
  ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
  t.app->show_navigation_pane_body(200, 300, 4);
  ImGui::End();
  ImGui::Render();
}

// Each Quick access row carries the pin at its right end, which names
// itself while hovered and to assistive technology; the row's own hover
// text is the folder's path.
TEST(NavigationTree, QuickAccessRowsShowThePinWithItsOwnHoverText) {
  Tree t;
  t.app->folder_lists.quick_access_pins = {t.alpha, t.beta};
  ImGuiContext* context = ImGui::CreateContext();
  quillmere::testing::prepare_headless_toolkit_io({400, 600});
  NativeAccessibilityTree& tree = native_accessibility_tree();
  const std::string pinned = "Pinned to Quick access";
  // A frame with the pointer at `at`: the pins named to assistive
  // technology, and the width of the hover text shown, if any.
  struct Shown {
    std::size_t pins = 0;
    std::optional<float> tooltip_width;
  };
  const auto frame = [&](ImVec2 at) {
    tree.set_active(true);
    tree.begin_frame();
    ImGui::GetIO().MousePos = at;
    draw_pane(t);
    Shown shown;
    for (const NativeAccessibilityNode& node : tree.nodes()) {
      if (node.identifier == "navigation-quick-access-pin" && node.label == pinned) ++shown.pins;
    }
    // A hover text set again in the same frame replaces the first in a
    // window of the next number: the last one shown is the one seen.
    for (int i = 0; i < 4; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "##Tooltip_%02d", i);
      ImGuiWindow* tooltip = ImGui::FindWindowByName(name);
      if (tooltip != nullptr && tooltip->Active && !tooltip->Hidden) shown.tooltip_width = tooltip->Size.x;
    }
    return shown;
  };
  // A hover text's window is its text and the window's padding wide.
  const auto width_of = [](const std::string& text) {
    return ImGui::CalcTextSize(text.c_str()).x + 2 * ImGui::GetStyle().WindowPadding.x;
  };
  frame({-100, -100});
  EXPECT_EQ(frame({-100, -100}).pins, 2u);
  // Alpha's row is the first place whose hover text is as wide as alpha's
  // path (the Quick access rows come before the tree); on its pin the hover
  // text says what the pin is instead.
  const float path_width = width_of(t.alpha.string());
  std::optional<float> row_y;
  for (float y = 0; y < 400 && !row_y; y += 2) {
    const Shown shown = frame({60, y});
    if (shown.tooltip_width && std::abs(*shown.tooltip_width - path_width) < 1) row_y = y;
  }
  ASSERT_TRUE(row_y) << "no row of alpha hovered";
  // The pin sits in the middle of the row's height, its first hovered
  // point at the row's top edge.
  // (A hover text window seen for the first time shows from its second frame.)
  frame({300 - 8 - 8 - 6, *row_y + 10});
  const Shown on_pin = frame({300 - 8 - 8 - 6, *row_y + 10});
  ASSERT_TRUE(on_pin.tooltip_width);
  EXPECT_NEAR(*on_pin.tooltip_width, width_of(pinned), 1);
  ImGui::DestroyContext(context);
  tree.set_active(false);
}

// The pane focused from the keyboard rings its first row, Home; once the
// arrows move the tree's focus to a folder row, the ring goes to that row
// while the fill stays on the current folder, so the two are told apart.
TEST(NavigationTree, TheFocusRingFollowsTheTreesFocusApartFromTheCurrentFolder) {
  Tree t;
  ImGuiContext* context = ImGui::CreateContext();
  quillmere::testing::prepare_headless_toolkit_io({400, 600});
  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  const ImU32 accent = native_imgui_color_u32(native_accent_color);
  const ImU32 fill = native_imgui_color_u32(visuals.selection_background);
  struct Painted {
    std::optional<float> ring_top;  // the top of what is painted in the ring's colour
    std::vector<float> fill;        // the heights painted in the selection's fill
    bool filled_at(float y) const {
      return std::any_of(fill.begin(), fill.end(), [&](float f) { return std::abs(f - y) < 1.5f; });
    }
  };
  const auto frame = [&] {
    draw_pane(t);
    Painted painted;
    const ImDrawData& drawn = *ImGui::GetDrawData();
    for (int i = 0; i < drawn.CmdListsCount; ++i) {
      for (const ImDrawVert& vertex : drawn.CmdLists[i]->VtxBuffer) {
        if (vertex.col == accent) painted.ring_top = std::min(painted.ring_top.value_or(vertex.pos.y), vertex.pos.y);
        if (vertex.col == fill) painted.fill.push_back(vertex.pos.y);
      }
    }
    std::sort(painted.fill.begin(), painted.fill.end());
    return painted;
  };
  t.app->set_focus_region(NativeFocusRegion::NavigationPane);
  ASSERT_EQ(t.app->keyboard_focus.focus_region, NativeFocusRegion::NavigationPane);
  frame();
  const Painted home = frame();
  ASSERT_TRUE(home.ring_top);

  t.command(NativeQuillmereCommand::move_navigation_tree_focus(true));
  EXPECT_EQ(t.status(), "alpha focused in navigation pane.");
  frame();
  const Painted alpha = frame();
  ASSERT_TRUE(alpha.ring_top);
  EXPECT_GT(*alpha.ring_top, *home.ring_top);
  // The fill stays where it was, on root; the ring is on alpha, the row
  // right below it (root's fill begins a row of 22 above, less the ring's
  // 2 points of reach), and clear of root's fill.
  EXPECT_EQ(alpha.fill, home.fill);
  ASSERT_FALSE(alpha.fill.empty());
  EXPECT_TRUE(alpha.filled_at(*alpha.ring_top - 20));
  EXPECT_LT(alpha.fill.back(), *alpha.ring_top);

  // Focused again from the keyboard, Home has the ring again.
  t.app->set_focus_region(NativeFocusRegion::NavigationPane);
  EXPECT_EQ(frame().ring_top, home.ring_top);
  ImGui::DestroyContext(context);
}

// Walking down a deep tree with the keyboard scrolls it sideways, so that
// each focused row's name is in view; walking back up scrolls it back.
TEST(NavigationTree, KeyboardMovesScrollTheTreeSidewaysToTheFocusedName) {
  quillmere::testing::TempFolder temp;
  fs::path deep = temp.folder("root");
  for (int level = 0; level < 50; ++level) {
    deep /= "level" + std::to_string(level);
    fs::create_directory(deep);
  }
  auto app = testing::app_on(temp / "root");
  app->state.expand_tree_path_chain(deep, true);
  app->set_focus_region(NativeFocusRegion::NavigationPane);
  ImGuiContext* context = ImGui::CreateContext();
  quillmere::testing::prepare_headless_toolkit_io({400, 600});
  const auto frame = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({300, 600});
    ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
    app->show_navigation_pane_body(200, 300, 4);
    ImGui::End();
    ImGui::Render();
  };
  const auto tree_window = [] {
    for (ImGuiWindow* window : GImGui->Windows) {
      if (std::string_view(window->Name).ends_with("native_navigation_folder_tree_scroll") ||
          std::string_view(window->Name).find("native_navigation_folder_tree_scroll_") != std::string_view::npos) {
        return window;
      }
    }
    return static_cast<ImGuiWindow*>(nullptr);
  };
  frame();
  frame();
  ImGuiWindow* tree = tree_window();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->Scroll.x, 0.0f);
  // Where a row's name lies on the screen, as the tree draws it.
  const auto name_in_view = [&](const FolderTreeRow& row) {
    // The tree's indent of 14 and rows of 22 points at 100 %.
    const float indent = std::round(static_cast<float>(row.depth) * native_scaled(14) * 32) / 32;
    const float start = tree->Pos.x + tree->WindowPadding.x - tree->Scroll.x + 4 + indent;
    const float row_h = native_scaled(22);
    const float name_start = start + 2 * row_h + 2;
    const float name_end = name_start + ImGui::CalcTextSize(row.label.c_str()).x;
    return name_start >= tree->InnerClipRect.Min.x - 0.5f && name_end <= tree->InnerClipRect.Max.x + 0.5f;
  };
  float widest_scroll = 0;
  for (int step = 0; step < 50; ++step) {
    app->handle_ui_command(NativeQuillmereCommand::move_navigation_tree_focus(true));
    frame();
    frame();
    const auto rows = *app->navigation_folder_tree_rows();
    const auto active = native_navigation_tree_active_row(rows, app->navigation_tree.tree_focus_path);
    ASSERT_TRUE(active);
    EXPECT_TRUE(name_in_view(rows[*active])) << "row " << *active << " scrolled to " << tree->Scroll.x;
    widest_scroll = std::max(widest_scroll, tree->Scroll.x);
  }
  EXPECT_GT(widest_scroll, 100.0f);
  for (int step = 0; step < 50; ++step) app->handle_ui_command(NativeQuillmereCommand::move_navigation_tree_focus(false));
  frame();
  frame();
  EXPECT_EQ(tree->Scroll.x, 0.0f);
  ImGui::DestroyContext(context);
}

TEST(NavigationTree, TypeAheadFindsKeepsAndReports) {
  Tree t;
  const auto start = NativeInstant::clock::now();
  auto landed = t.app->focus_navigation_tree_by_typeahead_text("g", start);
  ASSERT_TRUE(landed);
  EXPECT_EQ(*landed, t.gamma);
  EXPECT_EQ(t.status(), "gamma focused in navigation pane by typed text.");
  // "a" then "l" quickly: alpha, kept while it matches.
  landed = t.app->focus_navigation_tree_by_typeahead_text("A", start + std::chrono::seconds(3));
  EXPECT_EQ(*landed, t.alpha);
  landed = t.app->focus_navigation_tree_by_typeahead_text("l", start + std::chrono::milliseconds(3500));
  EXPECT_EQ(*landed, t.alpha);
  landed = t.app->focus_navigation_tree_by_typeahead_text("x", start + std::chrono::milliseconds(3600));
  EXPECT_EQ(*landed, std::nullopt);
  EXPECT_EQ(t.status(), "No navigation pane item starts with \"alx\".");
  // Punctuation alone starts nothing.
  t.app->status.status_message.reset();
  landed = t.app->focus_navigation_tree_by_typeahead_text("*", start + std::chrono::seconds(10));
  EXPECT_EQ(*landed, std::nullopt);
  EXPECT_EQ(t.status(), "");
}

TEST(NavigationTree, ExpandAllGoesDownToTheDeepestLevel) {
  quillmere::testing::TempFolder temp;
  fs::path deep = temp.folder("root");
  for (int level = 0; level < 30; ++level) deep = temp.folder(fs::relative(deep, temp.path()) / "d");
  auto app = testing::app_on(temp / "root");
  app->keyboard_focus.focus_region = NativeFocusRegion::NavigationPane;
  app->handle_ui_command(K::ExpandAllNavigationTreeSubfolders);
  EXPECT_EQ(app->status.status_message, "Root and all subfolders expanded in navigation pane.");
  auto rows = app->navigation_folder_tree_rows();
  ASSERT_TRUE(rows);
  // The root and 24 levels below it; the last shows expanded, with no rows.
  ASSERT_EQ(rows->size(), 25u);
  EXPECT_EQ(rows->back().depth, 24u);
  EXPECT_TRUE(rows->back().expanded);
  EXPECT_TRUE(rows->back().has_children);
}

TEST(NavigationTree, AFolderThatVanishesWhileExpanded) {
  Tree t;
  t.app->state.expand_tree_path(t.alpha);
  EXPECT_EQ(t.labels().size(), 7u);
  fs::remove_all(t.alpha);
  t.command(K::Refresh);
  EXPECT_EQ(t.labels(), (std::vector<std::string>{"root", "  beta", "  docs", "  gamma"}));
  // A focus on the vanished row falls back to the current folder's row.
  t.app->navigation_tree.tree_focus_path = t.alpha;
  EXPECT_EQ(t.app->navigation_tree_active_path(), t.root);
}

TEST(NavigationTree, RowsFollowTheWindowThroughBackgroundBuilds) {
  Tree t;
  // The first drawing builds at once; a change makes the snapshot stale and
  // one build runs for it; its result is taken when it matches the window.
  ASSERT_TRUE(t.app->navigation_folder_tree_rows());
  t.app->state.expand_tree_path(t.alpha);
  t.app->request_background_navigation_tree_rows_load();
  t.app->state.expand_tree_path(t.beta);
  t.app->request_background_navigation_tree_rows_load();
  EXPECT_TRUE(t.app->navigation_tree.jobs.busy());
  for (int i = 0; i < 500 && t.app->navigation_tree.jobs.busy(); ++i) {
    t.app->accept_navigation_tree_rows();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(t.app->navigation_tree.jobs.busy());
  ASSERT_TRUE(t.app->navigation_tree.snapshot);
  EXPECT_EQ(t.app->navigation_tree.snapshot->key, t.app->navigation_tree_rows_key());
  EXPECT_EQ(t.app->navigation_tree.snapshot->rows.size(), 7u);
}

// Frames of the loop, with the builds the tree's drawing asks for, until
// `done` holds (10 s at most).
template <class Done>
bool frames_until(Tree& t, Done done) {
  testing::RecordingFrame frame;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    t.app->run_frame_logic(frame);
    t.app->request_background_navigation_tree_rows_load();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The labels of the rows on screen (not built for the asking).
std::vector<std::string> shown(Tree& t) {
  std::vector<std::string> out;
  if (!t.app->navigation_tree.snapshot) return out;
  for (const auto& row : t.app->navigation_tree.snapshot->rows) out.push_back(std::string(row.depth * 2, ' ') + row.label);
  return out;
}

// Each expanded folder the tree shows is watched; a sub-folder another
// program makes, removes or renames there shows without a refresh.
TEST(NavigationTree, TheRowsFollowOutsideChangesOfTheExpandedFolders) {
  Tree t;
  t.app->state.expand_tree_path(t.alpha);
  ASSERT_TRUE(t.app->navigation_folder_tree_rows());
  ASSERT_TRUE(frames_until(t, [&] { return t.app->navigation_tree.watch.watched().size() == 2; }));
  std::vector<fs::path> watched = t.app->navigation_tree.watch.watched();
  std::sort(watched.begin(), watched.end());
  EXPECT_EQ(watched, (std::vector<fs::path>{t.root, t.alpha}));

  using Labels = std::vector<std::string>;
  fs::create_directory(t.alpha / "a3");
  EXPECT_TRUE(frames_until(t, [&] {
    return shown(t) == Labels{"root", "  alpha", "    a1", "    a2", "    a3", "  beta", "  docs", "  gamma"};
  })) << ::testing::PrintToString(shown(t));
  fs::rename(t.a1, t.alpha / "a0");
  fs::remove_all(t.gamma);
  EXPECT_TRUE(frames_until(t, [&] {
    return shown(t) == Labels{"root", "  alpha", "    a0", "    a2", "    a3", "  beta", "  docs"};
  })) << ::testing::PrintToString(shown(t));

  // A collapsed folder is watched no more.
  t.app->state.collapse_tree_path(t.alpha);
  EXPECT_TRUE(frames_until(t, [&] { return t.app->navigation_tree.watch.watched() == std::vector<fs::path>{t.root}; }));
}

// The window's own work drops the rows where it may have changed them: a
// new folder, the end of file work, undo and redo, a volume that went.
TEST(NavigationTree, FileWorkAndAVolumeThatWentDropTheRows) {
  Tree t;
  t.app->trash_folder = t.temp.folder("trash");
  ASSERT_TRUE(t.app->navigation_folder_tree_rows());
  auto stale = [&] { return !(t.app->navigation_tree.snapshot->key == t.app->navigation_tree_rows_key()); };
  t.command(K::NewFolder);
  ASSERT_TRUE(fs::is_directory(t.root / "New folder"));
  EXPECT_TRUE(stale());
  ASSERT_TRUE(t.app->navigation_folder_tree_rows());
  t.app->cancel_active_rename();
  t.command(K::Undo);
  ASSERT_TRUE(frames_until(t, [&] { return !t.app->file_work_is_running() && !fs::exists(t.root / "New folder"); }))
      << t.status() << " " << t.app->status.error_message.value_or("");
  EXPECT_TRUE(stale());
  ASSERT_TRUE(t.app->navigation_folder_tree_rows());
  t.command(K::Redo);
  ASSERT_TRUE(frames_until(t, [&] { return !t.app->file_work_is_running() && fs::exists(t.root / "New folder"); }));
  EXPECT_TRUE(stale());

  // A tree rooted in an unmounted volume starts at home, none of the
  // volume's folders expanded.
  ASSERT_TRUE(t.app->navigate_in_tree_root(t.a1, t.alpha));
  t.app->state.home_path = t.beta;
  ASSERT_TRUE(t.app->navigation_folder_tree_rows());
  t.app->forget_navigation_tree_volume(t.alpha);
  EXPECT_TRUE(stale());
  EXPECT_EQ(t.app->state.tree_root, t.beta);
  EXPECT_TRUE(std::none_of(t.app->state.expanded_tree_paths.begin(), t.app->state.expanded_tree_paths.end(),
                           [&](const fs::path& path) { return path_starts_with(path, t.alpha); }));
}

TEST(NavigationTree, TenThousandSiblings) {
  quillmere::testing::TempFolder temp;
  const fs::path root = temp.folder("root");
  for (int i = 0; i < 10000; ++i) fs::create_directory(root / ("f" + std::to_string(i)));
  auto app = testing::app_on(root);
  auto rows = app->navigation_folder_tree_rows();
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 10001u);
  app->keyboard_focus.focus_region = NativeFocusRegion::NavigationPane;
  auto landed = app->focus_navigation_tree_by_typeahead_text("f9999", NativeInstant::clock::now());
  ASSERT_TRUE(landed);
  EXPECT_EQ(*landed, root / "f9999");
}

TEST(NavigationTree, ExpandToSelectionAndTreeRootNavigation) {
  Tree t;
  t.app->state.focus_path = t.a2;
  t.command(K::ExpandNavigationTreeToSelection);
  EXPECT_EQ(t.status(), "Navigation tree expanded to a2.");
  EXPECT_NE(std::find(t.app->state.expanded_tree_paths.begin(), t.app->state.expanded_tree_paths.end(), t.alpha),
            t.app->state.expanded_tree_paths.end());

  const fs::path file = t.temp.file("root/file.txt", "x");
  EXPECT_EQ(t.app->navigate_in_tree_root(t.beta, t.alpha).error().message(),
            "navigation target is outside the requested tree root");
  EXPECT_EQ(t.app->navigate_in_tree_root(file, t.root).error().message(), "navigation target is not a folder");
  EXPECT_FALSE(t.app->navigate_in_tree_root(t.root / "gone", t.root));
  EXPECT_EQ(t.app->state.tree_root, t.root);
  ASSERT_TRUE(t.app->navigate_in_tree_root(t.beta, t.beta));
  EXPECT_EQ(t.app->state.tree_root, t.beta);
  EXPECT_EQ(t.app->state.current_path, t.beta);
  EXPECT_EQ(t.app->navigation_tree.pending_tree_scroll_path, t.beta);
}

}  // namespace
}  // namespace quillmere::native
