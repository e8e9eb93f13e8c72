/*
 * Checks both directions of the accessibility tree: widgets describe themselves as nodes, and
 * requests from assistive technology come back to the widgets. A submitted request becomes visible
 * at the next begin_frame, and a widget then takes those addressed to it and leaves the others in
 * the input. Most tests use a tree of their own with plain values; the last drives a real ImGui
 * text field through the shared tree.
 */
#include "native/accessibility/accessibility_actions.h"
#include "app/support/headless_toolkit.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using Action = NativeAccessibilityAction;

// Submitting comes before begin_frame, so the requests belong to the current frame when the tree
// is returned. The tree is never set active: requests are delivered even while no nodes are kept.
NativeAccessibilityTree tree_with(std::vector<NativeAccessibilityRequest> requests) {
  NativeAccessibilityTree tree;
  for (auto& request : requests) tree.submit(std::move(request));
  tree.begin_frame();
  return tree;
}

TEST(NativeAccessibilityTextValue, SetValueRequests) {
  // Each case starts from field 5 holding "old" with the cursor at 1. Line breaks are removed from
  // a new value, the last of several values wins, and a request for another field or with a number
  // instead of text is not taken.
  const struct {
    std::vector<NativeAccessibilityRequest> requests;
    bool enabled;
    bool changed;
    const char* text;
    // Counted in characters, not bytes: the first case joins two halves of two syllables each, so
    // the cursor ends at 4 although the text has 12 bytes.
    std::size_t cursor;
    // Requests the field did not take must stay for others: the last case leaves both of its
    // requests.
    std::size_t left_in_input;
  } cases[] = {
      {{{5, Action::SetValue, std::string("첫째\n둘째")}}, true, true, "첫째둘째", 4, 0},
      {{{5, Action::SetValue, std::string("old")}}, true, false, "old", 1, 0},  // equal: state kept
      {{{5, Action::SetValue, std::string("a")}, {5, Action::SetValue, std::string("b\r")}}, true, true, "b", 1, 0},
      {{{5, Action::SetValue, std::string("new")}}, false, false, "old", 1, 1},  // disabled: left in the input
      {{{6, Action::SetValue, std::string("x")}, {5, Action::SetValue, 3.0}}, true, false, "old", 1, 2},
  };
  for (const auto& c : cases) {
    auto tree = tree_with(c.requests);
    std::string text = "old";
    NativeTextEditState state{1, 0};
    EXPECT_EQ(native_apply_accessibility_text_value(tree, c.enabled, 5, text, state), c.changed);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(state.cursor, c.cursor);
    EXPECT_EQ(tree.frame_requests().size(), c.left_in_input);
  }
}

TEST(NativeFileEntryOpenRequest, OnlyCustomActionOneForThisRow) {
  auto tree = tree_with({{9, Action::CustomAction, std::uint32_t{1}},
                         {9, Action::CustomAction, std::uint32_t{2}},
                         {10, Action::CustomAction, std::uint32_t{1}},
                         {9, Action::CustomAction, std::uint32_t{1}}});
  // The first and fourth requests both match and are taken by this one call, so a duplicate does
  // not open the row a second time below.
  EXPECT_TRUE(native_file_entry_accessibility_open_requested(tree, 9));
  ASSERT_EQ(tree.frame_requests().size(), 2u);
  // What stays keeps its order: action 2 for row 9, then action 1 for row 10.
  EXPECT_EQ(tree.frame_requests()[0].target, 9u);
  EXPECT_EQ(tree.frame_requests()[1].target, 10u);
  EXPECT_FALSE(native_file_entry_accessibility_open_requested(tree, 9));
  EXPECT_FALSE(native_file_entry_accessibility_open_requested(tree, 11));
}

TEST(NativeAccessibilityTree, WithoutAssistiveTechnologyNothingIsWritten) {
  NativeAccessibilityTree tree;
  tree.begin_frame();
  EXPECT_FALSE(native_file_entry_accessibility(tree, 3, "/home/me/a.txt", "a.txt", true));
  EXPECT_FALSE(native_text_edit_accessibility(tree, 4, "rename-input", "a.txt", true));
  EXPECT_FALSE(native_accessibility_id(tree, 5, "tab-bar-undo"));
  EXPECT_FALSE(native_pane_resize_accessibility(tree, 6, "navigation", "Navigation pane", 240, 160, 260, true));
  EXPECT_TRUE(tree.nodes().empty());
}

TEST(NativeAccessibilityTree, NodeContents) {
  NativeAccessibilityTree tree;
  // While the tree is inactive the writers return false and keep no node, as the test above shows.
  tree.set_active(true);
  tree.begin_frame();
  ASSERT_TRUE(native_file_entry_accessibility(tree, 3, "/home/me/a.txt", "a.txt", false));
  const NativeAccessibilityNode* entry = tree.find(3);
  EXPECT_EQ(entry->role, NativeAccessibilityRole::ListItem);
  EXPECT_EQ(entry->custom_action_descriptions, std::vector<std::string>{"Open"});

  ASSERT_TRUE(native_accessibility_id(tree, 5, "tab-bar-undo"));
  EXPECT_EQ(tree.find(5)->role, NativeAccessibilityRole::Unknown);  // the role is left as it was

  ASSERT_TRUE(native_text_edit_accessibility(tree, 4, "address", "/tmp", false));
  EXPECT_EQ(tree.find(4)->actions, std::vector<Action>{Action::Focus});  // a disabled field takes no value

  ASSERT_TRUE(native_pane_resize_accessibility(tree, 6, "navigation", "Navigation pane", 240, 160, 260, true));
  // The writer puts "pane-resize-" before the name it was given.
  const NativeAccessibilityNode* pane = tree.find_by_identifier("pane-resize-navigation");
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->numeric_value, 240);
  EXPECT_EQ(pane->min_value, 160);
  EXPECT_EQ(pane->max_value, 260);
  // The step is not an argument; the writer sets it.
  EXPECT_EQ(pane->step, 10);
  EXPECT_EQ(pane->actions, (std::vector<Action>{Action::Increment, Action::Decrement, Action::SetValue}));
  // Writing the same id again within the frame replaces the actions, so a border that is now
  // disabled offers none.
  ASSERT_TRUE(native_pane_resize_accessibility(tree, 6, "navigation", "Navigation pane", 240, 160, 260, false));
  EXPECT_TRUE(tree.find(6)->actions.empty());
}

TEST(NativeAccessibilityTree, RebuiltEachFrameAndRequestsLiveOneFrame) {
  NativeAccessibilityTree tree;
  tree.set_active(true);
  tree.begin_frame();
  native_file_entry_accessibility(tree, 3, "/home/me/a.txt", "a.txt", true);
  native_text_edit_accessibility(tree, 4, "rename-input", "a.txt", true);
  // The pointer is read only before the next begin_frame, which empties the nodes.
  const auto* entry = tree.find(3);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->selected);
  EXPECT_EQ(entry->identifier, native_file_entry_accessibility_identifier("/home/me/a.txt"));
  EXPECT_EQ(entry->identifier.size(), 11u + 16u);
  EXPECT_NE(entry->identifier, native_file_entry_accessibility_identifier("/home/me/b.txt"));
  EXPECT_EQ(entry->custom_actions, std::vector<std::uint32_t>{native_accessibility_open_action});
  EXPECT_EQ(tree.find_by_identifier("rename-input")->text_value, "a.txt");

  tree.submit({3, Action::CustomAction, std::uint32_t{1}});
  EXPECT_TRUE(tree.frame_requests().empty());  // only from the next frame on
  // This one call both drops the nodes of the last frame and brings in the waiting request.
  tree.begin_frame();
  EXPECT_EQ(tree.nodes().size(), 0u);
  EXPECT_EQ(tree.frame_requests().size(), 1u);
  tree.begin_frame();  // nobody took it
  EXPECT_TRUE(tree.frame_requests().empty());
}

}  // namespace
}  // namespace quillmere::native

#include <imgui.h>
#include <imgui_internal.h>

namespace quillmere::native {
namespace {

// The toolkit form: a text field being edited gets the new text and the cursor
// at its end, and the field keeps showing it in the following frames.
TEST(NativeAccessibilityTextValue, LiveToolkitTextFieldTakesTheValue) {
  ImGui::CreateContext();
  quillmere::testing::prepare_headless_toolkit_io({400, 300});

  std::string text = "old";
  char buffer[64] = "old";
  ImGuiID id = 0;
  // One whole toolkit frame, with the shared tree's begin_frame first so that a value submitted
  // between frames is there when the field asks for it.
  auto frame = [&](bool focus) {
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    ImGui::Begin("w");
    // ImGui derives an id from the enclosing window, so it has to be asked for between Begin and
    // End to equal the one InputText uses.
    id = ImGui::GetID("##field");
    // Applied before InputText, which while editing works from its own copy of the text and would
    // write the old one back over the buffer if only the buffer were changed.
    if (native_apply_accessibility_text_value(true, id, text)) {
      std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    }
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##field", buffer, sizeof buffer);
    // Keeps the text in step with the buffer, so the next request is compared with what the field
    // really holds.
    text = buffer;
    ImGui::End();
    ImGui::Render();
  };
  // The keyboard focus asked for in the first frame has reached the field by the end of the
  // second, when it has an edit state.
  frame(true);
  frame(false);
  ASSERT_NE(ImGui::GetInputTextState(id), nullptr);
  native_accessibility_tree().submit({id, NativeAccessibilityAction::SetValue, std::string("새 이름")});
  // The first frame takes the value; the second has no request and shows that the toolkit does not
  // restore "old".
  frame(false);
  frame(false);
  EXPECT_STREQ(buffer, "새 이름");
  const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  ASSERT_NE(state, nullptr);
  // The end of the new text: three syllables and a space are 4 characters, though 10 bytes.
  EXPECT_EQ(state->Stb.cursor, 4);
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace quillmere::native
