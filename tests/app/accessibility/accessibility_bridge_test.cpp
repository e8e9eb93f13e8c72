// The window's accessibility tree as the bus's objects, and what the bus asks
// of them coming back as the requests the widgets take.
#include "native/accessibility/accessibility_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/support/headless_toolkit.h"
#include "native/accessibility/accessibility_actions.h"
#include "native/layout/resizable_pane.h"

namespace quillmere::native {
namespace {

using platform::AccessibleObject;
using platform::AccessibleRequest;
using platform::AccessibleRole;
using platform::AccessibleState;

constexpr NativeAccessibilityNodeId kItemsWindow = 0x100;
constexpr NativeAccessibilityNodeId kMenuWindow = 0x200;
constexpr NativeAccessibilityNodeId kList = 0x10;
constexpr NativeAccessibilityNodeId kRow = 0x11;
constexpr NativeAccessibilityNodeId kAddress = 0x12;
constexpr NativeAccessibilityNodeId kBorder = 0x13;
constexpr NativeAccessibilityNodeId kMenuItem = 0x14;
constexpr NativeAccessibilityNodeId kDecoration = 0x15;

// A frame of the window as its widgets write it: the items region with a
// row in it (no parent named: it belongs to the region's window), the
// address field, a pane border, and a menu item in a pop-up of the region.
NativeAccessibilityTree drawn_tree() {
  NativeAccessibilityTree tree;
  tree.set_active(true);
  tree.begin_frame();
  NativeAccessibilityNode& list = tree.node(kItemsWindow);
  list.role = NativeAccessibilityRole::List;
  list.label = "Items View";
  native_file_entry_accessibility(tree, kRow, "/home/ana/apple", "apple, Selected, File folder", true);
  tree.node(kRow).window = kItemsWindow;
  tree.node(kRow).focused = true;
  native_text_edit_accessibility(tree, kAddress, "address-input", "/home/ana", true, true);
  tree.node(kAddress).label = "Address";
  native_pane_resize_accessibility(tree, kBorder, "navigation", "Navigation pane", 240, 160, 500, true);
  NativeAccessibilityNode& item = tree.node(kMenuItem);
  item.role = NativeAccessibilityRole::MenuItem;
  item.label = "Open";
  item.actions = {NativeAccessibilityAction::Click};
  item.window = kMenuWindow;
  NativeAccessibilityNode& decoration = tree.node(kDecoration);
  decoration.role = NativeAccessibilityRole::StaticText;
  decoration.hidden = true;
  return tree;
}

const NativeToolkitWindows kWindows = {{kItemsWindow, {0, false}}, {kMenuWindow, {kItemsWindow, true}}};

const AccessibleObject& object_of(const platform::AccessibleTreeSnapshot& snapshot, NativeAccessibilityNodeId id) {
  const auto found = std::find_if(snapshot.objects.begin(), snapshot.objects.end(),
                                  [&](const AccessibleObject& object) { return object.id == id; });
  EXPECT_NE(found, snapshot.objects.end()) << id;
  return *found;
}

std::uint32_t tag_of(const AccessibleObject& object, std::string_view name) {
  for (const platform::AccessibleAction& action : object.actions) {
    if (action.name == name) return action.tag;
  }
  ADD_FAILURE() << object.name << " has no action " << name;
  return 0;
}

// A frame keeps the storage of the one before (its nodes, and the snapshot
// written over the last): nothing of the earlier frame may show through.
TEST(NativeAccessibleTreeSnapshot, AFrameWrittenOverAnEarlierOneIsAsIfWrittenFresh) {
  const auto write_later_frame = [](NativeAccessibilityTree& tree) {
    tree.begin_frame();
    // The border's id now a plain button, the row's id a cell, in another order.
    NativeAccessibilityNode& button = tree.node(kBorder);
    button.role = NativeAccessibilityRole::Button;
    button.label = "Back";
    native_text_edit_accessibility(tree, kAddress, "search-input", "", false);
    NativeAccessibilityNode& cell = tree.node(kRow);
    cell.role = NativeAccessibilityRole::TableCell;
    cell.label = "2 KB";
    cell.cell = NativeAccessibilityNode::Cell{kList, 3, 2};
    // Enough nodes to grow the id index past its first size.
    for (NativeAccessibilityNodeId id = 0x1000; id < 0x1000 + 700; ++id) {
      NativeAccessibilityNode& label = tree.node(id);
      label.role = NativeAccessibilityRole::StaticText;
      label.label = "fact " + std::to_string(id);
      label.parent = kBorder;
    }
  };
  NativeAccessibilityTree reused = drawn_tree();
  platform::AccessibleTreeSnapshot written = native_accessible_tree_snapshot(reused, kWindows, {.application_name = "Quillmere", .locale = "en", .title = "Earlier"});
  write_later_frame(reused);
  native_fill_accessible_tree_snapshot(reused, kWindows, {.application_name = "Quillmere", .locale = "en", .title = "Later"}, written);

  NativeAccessibilityTree fresh;
  fresh.set_active(true);
  write_later_frame(fresh);
  EXPECT_EQ(written, native_accessible_tree_snapshot(fresh, kWindows, {.application_name = "Quillmere", .locale = "en", .title = "Later"}));

  ASSERT_EQ(reused.nodes().size(), 703u);
  for (NativeAccessibilityNodeId id = 0x1000; id < 0x1000 + 700; ++id) {
    ASSERT_NE(reused.find(id), nullptr) << id;
    EXPECT_EQ(reused.find(id)->id, id);
  }
  EXPECT_EQ(reused.find(kRow)->role, NativeAccessibilityRole::TableCell);
  // Written in the earlier frame only.
  EXPECT_EQ(reused.find(kMenuItem), nullptr);
  EXPECT_EQ(reused.find(kDecoration), nullptr);
  EXPECT_EQ(reused.find_by_identifier("pane-resize-navigation"), nullptr);
}

TEST(NativeAccessibleTreeSnapshot, NodesBecomeObjectsUnderTheirRegionOrMenu) {
  const NativeAccessibilityTree tree = drawn_tree();
  const auto snapshot = native_accessible_tree_snapshot(
      tree, kWindows, {.application_name = "Quillmere", .locale = "en", .title = "ana"});
  EXPECT_EQ(snapshot.application_name, "Quillmere");
  EXPECT_EQ(snapshot.window_title, "ana");

  // The hidden node is left out; a pop-up without a node of its own becomes
  // a menu holding its items.
  std::vector<std::pair<NativeAccessibilityNodeId, NativeAccessibilityNodeId>> parents;
  for (const AccessibleObject& object : snapshot.objects) parents.emplace_back(object.id, object.parent);
  std::sort(parents.begin(), parents.end());
  const std::vector<std::pair<NativeAccessibilityNodeId, NativeAccessibilityNodeId>> expected = {
      {kRow, kItemsWindow}, {kAddress, 0}, {kBorder, 0}, {kMenuItem, kMenuWindow}, {kItemsWindow, 0}, {kMenuWindow, 0}};
  EXPECT_EQ(parents, expected);
  EXPECT_EQ(object_of(snapshot, kMenuWindow).role, AccessibleRole::Menu);
  EXPECT_EQ(object_of(snapshot, kItemsWindow).role, AccessibleRole::List);

  const AccessibleObject& row = object_of(snapshot, kRow);
  EXPECT_EQ(row.role, AccessibleRole::ListItem);
  EXPECT_EQ(row.name, "apple, Selected, File folder");
  for (const AccessibleState state : {AccessibleState::Focusable, AccessibleState::Focused, AccessibleState::Selectable,
                                      AccessibleState::Selected, AccessibleState::Enabled, AccessibleState::Showing}) {
    EXPECT_TRUE(row.states.has(state)) << accessible_state_name(state);
  }
  ASSERT_FALSE(row.actions.empty());
  EXPECT_EQ(row.actions.front().name, "open");  // a screen reader's default

  const AccessibleObject& address = object_of(snapshot, kAddress);
  EXPECT_EQ(address.role, AccessibleRole::Text);
  EXPECT_EQ(address.accessible_id, "address-input");
  EXPECT_EQ(address.text, "/home/ana");
  EXPECT_TRUE(address.text_editable);
  EXPECT_TRUE(address.states.has(AccessibleState::Editable));
  EXPECT_FALSE(address.states.has(AccessibleState::Focused));
  // Its Enter, for a reader that cannot press keys.
  ASSERT_EQ(address.actions.size(), 1u);
  EXPECT_EQ(address.actions.front().name, "activate");

  const AccessibleObject& border = object_of(snapshot, kBorder);
  EXPECT_EQ(border.role, AccessibleRole::Slider);
  EXPECT_EQ(border.value, (platform::AccessibleValue{240, 160, 500, 10, true}));
  EXPECT_NE(tag_of(border, "increment"), tag_of(border, "decrement"));

  EXPECT_EQ(object_of(snapshot, kMenuItem).actions.front().name, "click");
}

TEST(NativeAccessibleTreeSnapshot, TheFieldBeingEditedHasTheFocusAndADisabledOneIsNotEditable) {
  NativeAccessibilityTree tree = drawn_tree();
  NativeAccessibleWindowFacts editing;
  editing.active_widget = kAddress;
  auto snapshot = native_accessible_tree_snapshot(tree, kWindows, editing);
  EXPECT_TRUE(object_of(snapshot, kAddress).states.has(AccessibleState::Focused));

  native_text_edit_accessibility(tree, kAddress, "address-input", "/home/ana", false);
  tree.node(kAddress).enabled = false;
  snapshot = native_accessible_tree_snapshot(tree, kWindows, {});
  EXPECT_FALSE(object_of(snapshot, kAddress).text_editable);
  EXPECT_FALSE(object_of(snapshot, kAddress).states.has(AccessibleState::Enabled));
}

// A toolkit field being edited, its caret moved by the keys: the bus reads
// its caret and selection in code points, on that field only.
TEST(NativeAccessibleTreeSnapshot, TheFieldBeingEditedGivesItsCaretAndSelectionInCharacters) {
  ImGui::CreateContext();
  ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({400, 300});
  constexpr int kLeft = 1;
  constexpr int kRight = 2;
  io.KeyMap[ImGuiKey_LeftArrow] = kLeft;
  io.KeyMap[ImGuiKey_RightArrow] = kRight;
  char buffer[64] = "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80" "b";  // a, n with tilde, euro, a face, b
  ImGuiID id = 0;
  auto frame = [&](bool focus, int key = -1, bool shift = false) {
    io.KeysDown[kLeft] = key == kLeft;
    io.KeysDown[kRight] = key == kRight;
    io.KeyShift = shift;
    ImGui::NewFrame();
    ImGui::Begin("w");
    id = ImGui::GetID("##field");
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##field", buffer, sizeof buffer);
    ImGui::End();
    ImGui::Render();
  };
  auto press = [&](int key, bool shift = false) {
    frame(false, key, shift);
    frame(false);
  };
  EXPECT_EQ(native_toolkit_text_caret(), std::nullopt);
  frame(true);
  frame(false);
  // Taken by the keyboard, the field's five characters (11 bytes) are all selected.
  EXPECT_EQ(native_toolkit_text_caret(), (AccessibleObject::Caret{5, 0, 5}));
  press(kLeft);  // to the start
  press(kRight);
  press(kRight);
  press(kRight, true);  // Shift+Right selects the euro
  press(kRight, true);  // and the face
  const std::optional<AccessibleObject::Caret> caret = native_toolkit_text_caret();
  EXPECT_EQ(caret, (AccessibleObject::Caret{4, 2, 4}));

  NativeAccessibilityTree tree = drawn_tree();
  NativeAccessibleWindowFacts editing;
  editing.active_widget = kAddress;
  editing.active_caret = caret;
  auto snapshot = native_accessible_tree_snapshot(tree, kWindows, editing);
  EXPECT_EQ(object_of(snapshot, kAddress).caret, caret);
  EXPECT_EQ(object_of(snapshot, kRow).caret, std::nullopt);
  // Not being edited, the field has no caret of its own: the bus puts it at the end.
  snapshot = native_accessible_tree_snapshot(tree, kWindows, {});
  EXPECT_EQ(object_of(snapshot, kAddress).caret, std::nullopt);
  ImGui::DestroyContext();
  EXPECT_EQ(native_toolkit_text_caret(), std::nullopt);
}

TEST(NativeAccessibilityBridgeRequests, TheBusRequestsReachTheWidgetsThatTakeThem) {
  const auto snapshot = native_accessible_tree_snapshot(drawn_tree(), kWindows, {});
  const std::vector<AccessibleRequest> from_bus = {
      {kRow, AccessibleRequest::Kind::Action, tag_of(object_of(snapshot, kRow), "open"), 0, {}},
      {kBorder, AccessibleRequest::Kind::SetValue, 0, 330, {}},
      {kBorder, AccessibleRequest::Kind::Action, tag_of(object_of(snapshot, kBorder), "increment"), 0, {}},
      {kAddress, AccessibleRequest::Kind::SetText, 0, 0, "/home/ana/Bilder"},
      {kAddress, AccessibleRequest::Kind::Action, tag_of(object_of(snapshot, kAddress), "activate"), 0, {}},
      {kMenuItem, AccessibleRequest::Kind::Action, tag_of(object_of(snapshot, kMenuItem), "click"), 0, {}},
      // An action tag no object gives is dropped.
      {kRow, AccessibleRequest::Kind::Action, 4242, 0, {}},
      // The list's selection: a child selected, the whole list cleared.
      {kRow, AccessibleRequest::Kind::Select, 0, 0, {}, 7},
      {kItemsWindow, AccessibleRequest::Kind::ClearSelection, 0, 0, {}, 8},
  };
  NativeAccessibilityTree tree;
  tree.set_active(true);
  for (NativeAccessibilityRequest& request : native_tree_requests(from_bus)) tree.submit(std::move(request));
  tree.begin_frame();

  EXPECT_TRUE(native_file_entry_accessibility_open_requested(tree, kRow));
  EXPECT_EQ(native_take_resizable_pane_requests(tree, kBorder, 240, 160, 500), 340.0f);
  std::string address = "/home/ana";
  NativeTextEditState state{0, 0};
  EXPECT_TRUE(native_apply_accessibility_text_value(tree, true, kAddress, address, state));
  EXPECT_EQ(address, "/home/ana/Bilder");
  // The field takes its own activation once; the menu item's click is left
  // for the toolkit's activation after the frame.
  EXPECT_TRUE(native_text_field_confirm_requested(tree, kAddress));
  EXPECT_FALSE(native_text_field_confirm_requested(tree, kAddress));
  EXPECT_EQ(native_take_accessibility_requests(tree, kRow, NativeAccessibilityAction::Select), 1);
  EXPECT_EQ(native_take_accessibility_requests(tree, kItemsWindow, NativeAccessibilityAction::ClearSelection), 1);
  EXPECT_EQ(native_take_accessibility_requests(tree, kItemsWindow, NativeAccessibilityAction::SelectAll), 0);
  ASSERT_EQ(tree.frame_requests().size(), 1u);
  EXPECT_EQ(tree.frame_requests()[0].target, kMenuItem);
  EXPECT_EQ(tree.frame_requests()[0].action, NativeAccessibilityAction::Click);
  // The frame remembers whose askers wait for an answer, taken or not.
  EXPECT_TRUE(tree.frame_had_requests());
  EXPECT_EQ(tree.frame_serials(), (std::vector<std::uint64_t>{7, 8}));
}

TEST(NativeAccessibleTreeSnapshot, OneNodeHasTheFocus) {
  // The row is drawn with the ring, then a dialog's button over the window:
  // the one drawn last has the focus; a field being edited has it before all.
  NativeAccessibilityTree tree = drawn_tree();
  tree.node(kMenuItem).focused = true;
  const auto focused = [](const platform::AccessibleTreeSnapshot& snapshot) {
    std::vector<NativeAccessibilityNodeId> ids;
    for (const AccessibleObject& object : snapshot.objects) {
      if (object.states.has(AccessibleState::Focused)) ids.push_back(object.id);
    }
    return ids;
  };
  EXPECT_EQ(focused(native_accessible_tree_snapshot(tree, kWindows, {})), std::vector{kMenuItem});
  NativeAccessibleWindowFacts editing;
  editing.active_widget = kAddress;
  EXPECT_EQ(focused(native_accessible_tree_snapshot(tree, kWindows, editing)), std::vector{kAddress});
  // A node that is not focusable of itself (the list) is, while it has it.
  tree.node(kRow).focused = tree.node(kMenuItem).focused = false;
  tree.node(kItemsWindow).focused = true;
  const auto snapshot = native_accessible_tree_snapshot(tree, kWindows, {});
  EXPECT_EQ(focused(snapshot), std::vector{kItemsWindow});
  EXPECT_TRUE(object_of(snapshot, kItemsWindow).states.has(AccessibleState::Focusable));
}

TEST(NativeAccessibleTreeSnapshot, ATableCountsItsListAndItsCellsReadTheirText) {
  NativeAccessibilityTree tree = drawn_tree();
  constexpr NativeAccessibilityNodeId kHeader = 0x30, kCell = 0x31;
  NativeAccessibilityNode& table = tree.node(kItemsWindow);
  table.role = NativeAccessibilityRole::Table;
  // A hundred thousand rows listed, one of them drawn.
  table.table = NativeAccessibilityNode::Table{100000, 1, {kHeader}};
  tree.node(kHeader).role = NativeAccessibilityRole::ColumnHeader;
  tree.node(kHeader).window = kItemsWindow;
  tree.node(kRow).role = NativeAccessibilityRole::Row;
  NativeAccessibilityNode& cell = tree.node(kCell);
  cell.role = NativeAccessibilityRole::TableCell;
  cell.parent = kRow;
  cell.label = "2 KB";
  cell.cell = NativeAccessibilityNode::Cell{kItemsWindow, 2, 0};
  const auto snapshot = native_accessible_tree_snapshot(tree, kWindows, {});
  EXPECT_EQ(object_of(snapshot, kItemsWindow).role, AccessibleRole::Table);
  EXPECT_EQ(object_of(snapshot, kItemsWindow).table, (platform::AccessibleObject::Table{100000, 1, {kHeader}}));
  EXPECT_EQ(object_of(snapshot, kHeader).role, AccessibleRole::TableColumnHeader);
  EXPECT_EQ(object_of(snapshot, kRow).role, AccessibleRole::TableRow);
  const AccessibleObject& drawn = object_of(snapshot, kCell);
  EXPECT_EQ(drawn.role, AccessibleRole::TableCell);
  EXPECT_EQ(drawn.parent, kRow);
  EXPECT_EQ(drawn.text, "2 KB");
  EXPECT_FALSE(drawn.text_editable);
  EXPECT_EQ(drawn.cell, (platform::AccessibleObject::Cell{kItemsWindow, 2, 0}));
}

TEST(NativeAccessibleTreeSnapshot, ADisabledControlOffersNoActionAndAListItsSelection) {
  NativeAccessibilityTree tree = drawn_tree();
  tree.node(kMenuItem).enabled = false;
  tree.node(kItemsWindow).selection_container = true;
  const auto snapshot = native_accessible_tree_snapshot(tree, kWindows, {});
  EXPECT_TRUE(object_of(snapshot, kMenuItem).actions.empty());
  EXPECT_TRUE(object_of(snapshot, kItemsWindow).selection);
  EXPECT_FALSE(object_of(snapshot, kRow).selection);
}

TEST(NativeAccessibilityBridge, WithoutTheBusTheTreeStaysOffAndNothingIsPublished) {
  // No bus to start (as in the frame tests), and a bus whose session has no
  // accessibility status: either way no node is kept.
  for (const bool with_bus : {false, true}) {
    NativeAccessibilityBridgeState bridge;
    if (with_bus) {
      bridge.start_bus = [] { return platform::AccessibilityBus::start({}, {.session_bus_address = ""}); };
    }
    NativeAccessibilityTree tree;
    for (int frame = 0; frame < 3; ++frame) {
      native_accessibility_bridge_before_frame(bridge, tree);
      tree.begin_frame();
      EXPECT_FALSE(native_file_entry_accessibility(tree, kRow, "/home/ana/apple", "apple", false));
      // A writer that does not ask whether the tree is on keeps nothing either.
      tree.node(kMenuItem).label = "Open";
      EXPECT_TRUE(tree.nodes().empty());
      native_accessibility_bridge_after_frame(bridge, tree, {});
    }
    EXPECT_FALSE(tree.active());
    EXPECT_EQ(bridge.bus != nullptr, with_bus);
    EXPECT_FALSE(bridge.published.has_value());
  }
}

}  // namespace
}  // namespace quillmere::native
