// Tab and Shift+Tab in whole headless frames of the window: the keyboard
// walks the regions' controls, the search box among them, and one node of
// the accessibility tree is focused at each stop.

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app/file_operation_test_app.h"
#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "native/accessibility/accessibility_tree.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using shell::Key;
using native::testing::press;

class TabFrames : public ::testing::Test {
 protected:
  TabFrames() {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    app->icon_textures.upload = nullptr;
    app->update.settings.host.clear();
    app->right_pane.right_pane_visible = true;
    app->right_pane.right_pane_shows_details = true;
    app->navigation_pane.navigation_pane_visible = true;
    frame();
    frame();
  }
  ~TabFrames() override { ImGui::DestroyContext(); }

  void frame(shell::InputEventList events = {}) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1400, 900});
    io.MousePos = ImVec2(-1, -1);
    native_accessibility_tree().set_active(true);
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    native::testing::RecordingFrame shell_frame;
    shell_frame.list = std::move(events);
    app->draw(shell_frame);
    ImGui::Render();
  }
  // A frame with the key, then frames for the request it made to be drawn.
  void key(shell::Modifiers modifiers = {}) {
    frame({press(Key::Tab, modifiers)});
    frame();
    frame();
  }
  static std::vector<std::string> focused_nodes() {
    std::vector<std::string> labels;
    for (const NativeAccessibilityNode& node : native_accessibility_tree().nodes()) {
      if (node.focused) labels.push_back(node.label);
    }
    return labels;
  }
  std::string stop() const {
    if (app->search_box.search_field_focus) return "search box";
    if (app->address_bar.address_editing) return "address bar";
    switch (app->keyboard_focus.focus_region) {
      case NativeFocusRegion::CommandBar: return "command bar";
      case NativeFocusRegion::AddressBar: return "address row, nothing edited";
      case NativeFocusRegion::NavigationPane: return "navigation pane";
      case NativeFocusRegion::ItemsView: return "items view";
      case NativeFocusRegion::PreviewOrDetailsPane: return "details pane";
    }
    return "?";
  }

  // Tabs (with Shift: back) until the Items view has the keyboard again: the
  // stops on the way, each once, and the focused node after every press.
  struct Walk {
    std::vector<std::string> stops;
    std::vector<std::vector<std::string>> focused;
  };
  Walk walk_round(shell::Modifiers modifiers = {}) {
    Walk walk;
    for (int presses = 0; presses < 40; ++presses) {
      key(modifiers);
      if (walk.stops.empty() || walk.stops.back() != stop()) walk.stops.push_back(stop());
      walk.focused.push_back(focused_nodes());
      if (stop() == "items view") break;
    }
    return walk;
  }

  quillmere::testing::TempFolder temp;
  fs::path folder = temp.folder("folder");
  fs::path notes = temp.file("folder/notes.txt", "x");
  std::unique_ptr<NativeQuillmereApp> app = testing_support::window_on(folder, temp / "home/.Trash");
};

TEST_F(TabFrames, TabWalksEveryRegionAndShiftTabWalksBack) {
  ASSERT_EQ(stop(), "items view");
  const Walk forward = walk_round();
  EXPECT_EQ(forward.stops, (std::vector<std::string>{"details pane", "command bar", "address bar", "search box",
                                                     "navigation pane", "items view"}));
  // The bar's enabled buttons one by one, then on: more presses than stops.
  EXPECT_GT(forward.focused.size(), forward.stops.size());
  // Every press put the one focus somewhere else.
  for (std::size_t i = 0; i < forward.focused.size(); ++i) {
    EXPECT_EQ(forward.focused[i].size(), 1u) << i << ": " << ::testing::PrintToString(forward.focused[i]);
    if (i > 0) {
      EXPECT_NE(forward.focused[i], forward.focused[i - 1]) << i;
    }
  }
  // Leaving the address bar gave up its edit.
  EXPECT_FALSE(app->address_bar.address_editing);
  EXPECT_EQ(app->address_bar.address_text, folder.native());

  const Walk backward = walk_round({.shift = true});
  EXPECT_EQ(backward.stops, (std::vector<std::string>{"navigation pane", "search box", "address bar", "command bar",
                                                      "details pane", "items view"}));
  // The same controls the other way round.
  ASSERT_EQ(backward.focused.size(), forward.focused.size());
  for (std::size_t i = 0; i + 1 < backward.focused.size(); ++i) {
    EXPECT_EQ(backward.focused[i], forward.focused[forward.focused.size() - 2 - i]) << i;
  }
}

TEST_F(TabFrames, TabLeavesTheSearchBoxAndF6StillPassesOverIt) {
  app->handle_ui_command(NativeCommandKind::FocusSearchBox);
  frame();
  frame();
  ASSERT_EQ(stop(), "search box");
  key();
  EXPECT_EQ(stop(), "navigation pane");
  key({.shift = true});
  EXPECT_EQ(stop(), "search box");
  key({.shift = true});
  EXPECT_EQ(stop(), "address bar");
  key();
  EXPECT_EQ(stop(), "search box");
  // F6 from the search box's row goes on to the navigation pane, and back
  // from there to the address bar, as before.
  frame({press(Key::F6)});
  frame();
  frame();
  EXPECT_EQ(stop(), "navigation pane");
  frame({press(Key::F6, {.shift = true})});
  frame();
  frame();
  EXPECT_EQ(stop(), "address bar");
}

}  // namespace
}  // namespace quillmere::native
