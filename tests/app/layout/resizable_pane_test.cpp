/*
 * Checks the arithmetic that turns splitter drags and accessibility requests into a pane size,
 * then the same drag through real ImGui frames. The first tests pass plain numbers or a local
 * request tree and create no toolkit context. The last one creates a context and switches on the
 * shared accessibility tree, so it has to switch the tree off again before it ends.
 */
#include "native/layout/resizable_pane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/support/headless_toolkit.h"

namespace quillmere::native {
namespace {

using Action = NativeAccessibilityAction;

ImGuiIO& io_setup() {
  ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({800, 600});
  return io;
}

// The requests are submitted before begin_frame, so that the tests find them among the frame's
// requests; the order given is the order in which they are applied.
NativeAccessibilityTree tree_with(std::vector<NativeAccessibilityRequest> requests) {
  NativeAccessibilityTree tree;
  for (auto& request : requests) tree.submit(std::move(request));
  tree.begin_frame();
  return tree;
}

TEST(NativeResizablePane, DragArithmeticAndLook) {
  // While dragged, the size is current + delta * factor held to 160..260, so 170 - 40 = 130 comes
  // back as 160. Without a drag the delta of 30 is ignored, and a drag's stroke of 3 does not
  // depend on hovering.
  const struct {
    float current, delta, factor;
    bool hovered, dragged;
    float size;
    bool changed;
    float stroke;
  } cases[] = {
      {240, 30, 1, true, true, 260, true, 3},    // clamped to the maximum
      {240, 30, -1, false, true, 210, true, 3},  // a pane right of its splitter shrinks
      {240, 0, 1, true, true, 240, true, 3},     // dragged without movement still counts
      {240, 30, 1, true, false, 240, false, 2},  // hovered only
      {240, 30, 1, false, false, 240, false, 1},
      {170, -40, 1, false, true, 160, true, 3},
  };
  for (const auto& c : cases) {
    const auto drag = native_resizable_pane_frame(c.current, 160, 260, c.factor, c.hovered, c.dragged, c.delta, {});
    EXPECT_EQ(drag.size, c.size);
    EXPECT_EQ(drag.changed, c.changed);
    EXPECT_EQ(drag.stroke_width, c.stroke);
  }
  EXPECT_EQ(native_resizable_pane_look(true, true).stroke_color, (NativeColor{0, 95, 184, 255}));
  EXPECT_EQ(native_resizable_pane_look(true, false).stroke_color, native_accent_color);
  EXPECT_EQ(native_resizable_pane_look(true, false).fill_color, (NativeColor{0, 8, 15, 18}));
  EXPECT_EQ(native_resizable_pane_look(false, false).fill_color, (NativeColor{0, 0, 0, 0}));
}

TEST(NativeResizablePane, AccessibilityRequestsInOrder) {
  auto tree = tree_with({{7, Action::Increment, {}}, {7, Action::Increment, {}}});
  EXPECT_EQ(native_take_resizable_pane_requests(tree, 7, 250, 160, 260), 260.0f);

  // Shows the order: 170 is set first and the decrement then lowers it to 160. Taken the other way
  // round, the result would be 170.
  tree = tree_with({{7, Action::SetValue, 170.0}, {7, Action::Decrement, {}}});
  EXPECT_EQ(native_take_resizable_pane_requests(tree, 7, 250, 160, 260), 160.0f);

  // A non-finite set value, another node's request and other actions stay.
  tree = tree_with({{7, Action::SetValue, std::nan("")}, {8, Action::Increment, {}}, {7, Action::Click, {}}});
  // No usable request gives no size at all, rather than the current 250, so a caller can tell
  // "unchanged" apart.
  EXPECT_EQ(native_take_resizable_pane_requests(tree, 7, 250, 160, 260), std::nullopt);
  EXPECT_EQ(tree.frame_requests().size(), 3u);

  // A requested size wins over the pointer: the drag alone would give 250 + 50, clamped to 260.
  const auto drag = native_resizable_pane_frame(250, 160, 260, 1, false, true, 50, 200.0f);
  EXPECT_EQ(drag.size, 200);
  EXPECT_TRUE(drag.changed);
}

TEST(NativeResizablePane, RememberedSizeAndLogicalWidth) {
  // The default of 300 lies above the maximum on purpose, to show that the default is clamped like
  // a remembered size.
  const NativeResizablePaneSpec spec{"navigation_tree_split", 300, 160, 260, false};
  EXPECT_EQ(native_resizable_pane_state_size(std::nullopt, spec), 260);
  EXPECT_EQ(native_resizable_pane_state_size(100.0f, spec), 160);
  EXPECT_EQ(native_resizable_pane_state_size(200.0f, spec), 200);

  EXPECT_EQ(native_frame_logical_width(2880.0f, 2.0), 1440.0f);
  EXPECT_EQ(native_frame_logical_width(std::nullopt, 2.0), std::nullopt);
  EXPECT_EQ(native_frame_logical_width(2880.0f, 0.0), std::nullopt);
  EXPECT_EQ(native_frame_logical_width(2880.0f, INFINITY), std::nullopt);
}

// A real toolkit frame: pressing on the splitter and moving the pointer drags it,
// and the handle's node describes the pane.
TEST(NativeResizablePane, DraggedInAToolkitFrame) {
  ImGui::CreateContext();
  native_accessibility_tree().set_active(true);  // as with assistive technology attached
  ImGuiIO& io = io_setup();
  float size = 240;
  const ImVec2 min{240, 0}, max{244, 400};
  auto frame = [&](ImVec2 mouse, bool down) {
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({800, 600});
    ImGui::Begin("root", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    const auto drag = apply_native_resizable_pane_drag("navigation_tree_split", min, max, false, size, 160, 260, 1);
    size = drag.size;
    ImGui::End();
    ImGui::Render();
    return drag;
  };
  // The first frame hovers with the button up, so that the second one is a fresh press on the
  // splitter. The third moves 30 points: 240 + 30 = 270, clamped to 260.
  frame({242, 100}, false);
  frame({242, 100}, true);
  const auto drag = frame({272, 100}, true);
  EXPECT_EQ(size, 260);
  EXPECT_TRUE(drag.changed);
  EXPECT_EQ(drag.stroke_width, 3);
  const auto* node = native_accessibility_tree().find_by_identifier("pane-resize-navigation_tree_split");
  // Switched off before the assertion below, which leaves the test when it fails and would
  // otherwise keep the shared tree active.
  native_accessibility_tree().set_active(false);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, NativeAccessibilityRole::Splitter);
  EXPECT_EQ(node->max_value, 260);
  EXPECT_EQ(node->step, 10);
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace quillmere::native
