/*
 * Runs around each drawn frame and carries the accessibility tree to the bus and the bus's
 * requests back. The before-frame call follows the bus's switch and submits the requests; widgets
 * take theirs while drawing; the after-frame call answers by what is left, passes leftover clicks
 * to ImGui one at a time and publishes a snapshot if it differs from the last.
 * NativeAccessibilityBridgeState holds what must outlast a frame. Snapshots are written over
 * storage from earlier frames, so the fill functions have to set or clear each field they own, or
 * an old node's value would show up on a new one.
 */
#include "native/accessibility/accessibility_bridge.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace quillmere::native {
namespace {

using platform::AccessibleRole;
using platform::AccessibleState;

// Tags of custom actions carry their number above the tree's own actions.
constexpr std::uint32_t kCustomActionTag = 0x10000;

// There is no default case, so a compiler that warns about unhandled enumerators can point out a
// role added later. The return after the switch covers a value that matches no case. TextField and
// TextView share the Text role; what separates them for the bus is the Editable state and
// `text_editable`.
AccessibleRole bus_role(NativeAccessibilityRole role) {
  switch (role) {
    case NativeAccessibilityRole::Unknown: return AccessibleRole::Unknown;
    case NativeAccessibilityRole::Window: return AccessibleRole::Frame;
    case NativeAccessibilityRole::Group: return AccessibleRole::Panel;
    case NativeAccessibilityRole::Button: return AccessibleRole::PushButton;
    case NativeAccessibilityRole::CheckBox: return AccessibleRole::CheckBox;
    case NativeAccessibilityRole::TextField: return AccessibleRole::Text;
    case NativeAccessibilityRole::StaticText: return AccessibleRole::Label;
    case NativeAccessibilityRole::List: return AccessibleRole::List;
    case NativeAccessibilityRole::ListItem: return AccessibleRole::ListItem;
    case NativeAccessibilityRole::Row: return AccessibleRole::TableRow;
    case NativeAccessibilityRole::Tab: return AccessibleRole::PageTab;
    case NativeAccessibilityRole::TreeItem: return AccessibleRole::TreeItem;
    case NativeAccessibilityRole::MenuItem: return AccessibleRole::MenuItem;
    case NativeAccessibilityRole::Splitter: return AccessibleRole::Slider;
    case NativeAccessibilityRole::RadioButton: return AccessibleRole::RadioButton;
    case NativeAccessibilityRole::Dialog: return AccessibleRole::Dialog;
    case NativeAccessibilityRole::Menu: return AccessibleRole::Menu;
    case NativeAccessibilityRole::StatusBar: return AccessibleRole::StatusBar;
    case NativeAccessibilityRole::Image: return AccessibleRole::Image;
    case NativeAccessibilityRole::TextView: return AccessibleRole::Text;
    case NativeAccessibilityRole::RadioMenuItem: return AccessibleRole::RadioMenuItem;
    case NativeAccessibilityRole::Tree: return AccessibleRole::Tree;
    case NativeAccessibilityRole::Table: return AccessibleRole::Table;
    case NativeAccessibilityRole::ColumnHeader: return AccessibleRole::TableColumnHeader;
    case NativeAccessibilityRole::TableCell: return AccessibleRole::TableCell;
  }
  return AccessibleRole::Unknown;
}

// Looks only at the list of actions. Callers check `enabled` themselves, since a disabled node may
// still list what it would do.
bool offers(const NativeAccessibilityNode& node, NativeAccessibilityAction action) {
  return std::find(node.actions.begin(), node.actions.end(), action) != node.actions.end();
}

// Starts from an empty set each time, so nothing carries over from an earlier frame. The node's
// `selected` flag is reported as Checked for check boxes and radio items and as Selected for
// buttons, rows, tabs and the like. Focused is not set here: the snapshot adds it, because
// choosing the one focused node needs the whole tree.
platform::AccessibleStates bus_states(const NativeAccessibilityNode& node) {
  using R = NativeAccessibilityRole;
  platform::AccessibleStates states;
  // Every node kept this frame is drawn.
  states.set(AccessibleState::Visible).set(AccessibleState::Showing);
  states.set(AccessibleState::Enabled, node.enabled).set(AccessibleState::Sensitive, node.enabled);
  switch (node.role) {
    case R::Button:
    case R::MenuItem:
    case R::Splitter:
      states.set(AccessibleState::Focusable);
      states.set(AccessibleState::Selected, node.selected);
      break;
    case R::CheckBox:
    case R::RadioButton:
    case R::RadioMenuItem:
      states.set(AccessibleState::Focusable).set(AccessibleState::Checkable);
      states.set(AccessibleState::Checked, node.selected);
      break;
    case R::ListItem:
    case R::Row:
    case R::Tab:
    case R::TreeItem:
      states.set(AccessibleState::Focusable).set(AccessibleState::Selectable);
      states.set(AccessibleState::Selected, node.selected);
      break;
    case R::TextField:
      states.set(AccessibleState::Focusable).set(AccessibleState::SingleLine);
      states.set(AccessibleState::Editable, node.enabled && offers(node, NativeAccessibilityAction::SetValue));
      break;
    default: break;
  }
  if (node.role == R::Splitter) states.set(AccessibleState::Horizontal);
  // `expanded` has three cases: no value means the node can't be expanded, false gives Expandable
  // with Collapsed, true gives Expandable with Expanded.
  if (node.expanded) {
    states.set(AccessibleState::Expandable);
    states.set(*node.expanded ? AccessibleState::Expanded : AccessibleState::Collapsed);
  }
  return states;
}

// Sets `action` to its name, description and tag, in the storage it has.
void assign_action(platform::AccessibleAction& action, std::string_view name, std::string_view description,
                   std::uint32_t tag) {
  action.name.assign(name);
  action.description.assign(description);
  action.tag = tag;
}

// Overwrites the list from the front and cuts it at `count`, so entries of an earlier frame lend
// their storage but not their content. A disabled node leaves `count` at 0 and ends with an empty
// list. The reference from next() holds only until the next call, as emplace_back may move the
// entries.
void fill_bus_actions(const NativeAccessibilityNode& node, std::vector<platform::AccessibleAction>& actions) {
  std::size_t count = 0;
  const auto next = [&]() -> platform::AccessibleAction& {
    if (count == actions.size()) actions.emplace_back();
    return actions[count++];
  };
  // A disabled control does nothing asked of it, so it offers nothing.
  if (node.enabled) {
    // An item's own action (open) first: a screen reader's default is the first.
    for (std::size_t i = 0; i < node.custom_actions.size(); ++i) {
      const std::uint32_t number = node.custom_actions[i];
      // The descriptions run parallel to the numbers but may be fewer; a number without one gets
      // an empty text.
      const std::string_view description =
          i < node.custom_action_descriptions.size() ? std::string_view(node.custom_action_descriptions[i]) : "";
      // Adding the base keeps custom numbers apart from the tree's own actions: number 3 gets tag
      // 0x10003, and native_tree_requests subtracts the base to get 3 back.
      assign_action(next(), number == native_accessibility_open_action ? "open" : description, description,
                    kCustomActionTag + number);
    }
    for (const NativeAccessibilityAction action : node.actions) {
      const char* name = nullptr;
      switch (action) {
        // A text field's click is its Enter.
        case NativeAccessibilityAction::Click:
          name = node.role == NativeAccessibilityRole::TextField ? "activate" : "click";
          break;
        case NativeAccessibilityAction::Increment: name = "increment"; break;
        case NativeAccessibilityAction::Decrement: name = "decrement"; break;
        case NativeAccessibilityAction::Expand: name = "expand"; break;
        case NativeAccessibilityAction::Collapse: name = "collapse"; break;
        // A value and a text are set through the Value and EditableText
        // interfaces; nothing takes a focus request.
        default: break;
      }
      // The tag is the enumerator's own value, which native_tree_requests casts back. The
      // enumerators therefore have to stay below kCustomActionTag. An action left without a name
      // above is not offered as a bus action.
      if (name != nullptr) assign_action(next(), name, "", static_cast<std::uint32_t>(action));
    }
  }
  actions.resize(count);
}

// Sets an optional text to `text`, in the storage it had.
void assign_text(std::optional<std::string>& target, std::string_view text) {
  if (target) {
    target->assign(text);
  } else {
    target.emplace(text);
  }
}

// Writes the entry at `count` and moves `count` on, adding an entry only when the list is too
// short. The caller cuts the list to `count` at the end.
void assign_attribute(std::vector<std::pair<std::string, std::string>>& attributes, std::size_t& count,
                      std::string_view key, int value) {
  if (count == attributes.size()) attributes.emplace_back();
  char digits[16];
  // A 32-bit int needs at most 11 characters ("-2147483648"), so 16 are enough and the conversion
  // can't run out of room. to_chars writes no terminator, which is why the length is passed on
  // below.
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  attributes[count].first.assign(key);
  attributes[count].second.assign(digits, static_cast<std::size_t>(end - digits));
  ++count;
}

// The node as the bus's object, written over `object` (an earlier frame's
// object keeps the storage of its texts: an unchanged node allocates nothing).
void fill_bus_object(const NativeAccessibilityNode& node, NativeAccessibilityNodeId parent,
                     platform::AccessibleObject& object) {
  object.id = node.id;
  object.parent = parent;
  object.role = bus_role(node.role);
  object.name.assign(node.label);
  if (node.hint) {
    object.description.assign(*node.hint);
  } else {
    object.description.clear();
  }
  object.accessible_id.assign(node.identifier);
  object.states = bus_states(node);
  if (node.numeric_value) {
    // Missing bounds fall back to the value itself and a missing step to 0: a value of 5 with
    // nothing else is reported as a range from 5 to 5.
    object.value = platform::AccessibleValue{*node.numeric_value, node.min_value.value_or(*node.numeric_value),
                                             node.max_value.value_or(*node.numeric_value), node.step.value_or(0),
                                             node.enabled && offers(node, NativeAccessibilityAction::SetValue)};
  } else {
    object.value.reset();
  }
  // Cleared first because the object may have been an editable field in an earlier frame; only the
  // text field branch sets it again.
  object.text_editable = false;
  if (node.role == NativeAccessibilityRole::TextField) {
    // A field without a value gets an empty text, not its label, so the label isn't read out as
    // something typed. Views and cells below do fall back to the label.
    assign_text(object.text, node.text_value ? std::string_view(*node.text_value) : std::string_view());
    object.text_editable = node.enabled && offers(node, NativeAccessibilityAction::SetValue);
  } else if (node.role == NativeAccessibilityRole::TextView || node.role == NativeAccessibilityRole::TableCell) {
    // A preview's text and a cell's are read, never set.
    assign_text(object.text, node.text_value ? std::string_view(*node.text_value) : std::string_view(node.label));
  } else {
    object.text.reset();
  }
  if (node.table) {
    if (!object.table) object.table.emplace();
    object.table->rows = node.table->rows;
    object.table->columns = node.table->columns;
    object.table->column_headers.assign(node.table->column_headers.begin(), node.table->column_headers.end());
  } else {
    object.table.reset();
  }
  if (node.cell) {
    object.cell = platform::AccessibleObject::Cell{node.cell->table, node.cell->row, node.cell->column};
  } else {
    object.cell.reset();
  }
  object.selection = node.selection_container;
  if (node.rect) {
    // The size is rounded from the difference, not from two rounded edges. Left 10.4 and right
    // 20.6 give x 10 and width 10 (from 10.2), where rounded edges would give 11. The width thus
    // stays the same when a widget moves by a fraction of a pixel.
    const auto& [left, top, right, bottom] = *node.rect;
    object.extents = platform::AccessibleExtents{
        static_cast<std::int32_t>(std::lround(left)), static_cast<std::int32_t>(std::lround(top)),
        static_cast<std::int32_t>(std::lround(right - left)), static_cast<std::int32_t>(std::lround(bottom - top))};
  } else {
    object.extents.reset();
  }
  // Counts the attributes written this time; the resize below drops those left by a node that had
  // more.
  std::size_t attributes = 0;
  if (node.level) assign_attribute(object.attributes, attributes, "level", *node.level);
  if (node.position) {
    assign_attribute(object.attributes, attributes, "posinset", node.position->first);
    assign_attribute(object.attributes, attributes, "setsize", node.position->second);
  }
  object.attributes.resize(attributes);
  fill_bus_actions(node, object.actions);
}

}  // namespace

std::optional<platform::AccessibleObject::Caret> native_toolkit_text_caret() {
  // An active id of 0 means no widget is in use. For an active widget that isn't a text field,
  // GetInputTextState gives null and there is no caret either.
  if (ImGui::GetCurrentContext() == nullptr || ImGui::GetActiveID() == 0) return std::nullopt;
  const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
  if (state == nullptr) return std::nullopt;
  // The toolkit counts in wide characters, which are code points here, as
  // the bus counts.
  static_assert(sizeof(ImWchar) == 4);
  // The selection's start may lie after its end when the user selected backwards; both are passed
  // on as the toolkit holds them.
  return platform::AccessibleObject::Caret{state->Stb.cursor, state->Stb.select_start, state->Stb.select_end};
}

platform::AccessibleTreeSnapshot native_accessible_tree_snapshot(const NativeAccessibilityTree& tree,
                                                                 const NativeToolkitWindows& windows,
                                                                 const NativeAccessibleWindowFacts& facts) {
  platform::AccessibleTreeSnapshot snapshot;
  // Filling an empty snapshot gives the same content as filling a reused one, at the cost of
  // allocating it anew.
  native_fill_accessible_tree_snapshot(tree, windows, facts, snapshot);
  return snapshot;
}

// Works in passes whose order matters: the focus is chosen over the whole tree, then objects are
// written along with menus for bare pop-ups, then missing extents are taken from ancestors. The
// last pass needs the finished list, since it holds pointers into it and a parent may come after
// its child.
void native_fill_accessible_tree_snapshot(const NativeAccessibilityTree& tree, const NativeToolkitWindows& windows,
                                          const NativeAccessibleWindowFacts& facts,
                                          platform::AccessibleTreeSnapshot& snapshot) {
  snapshot.application_name.assign(facts.application_name);
  snapshot.locale.assign(facts.locale);
  snapshot.window_title.assign(facts.title);
  snapshot.window_x = facts.x;
  snapshot.window_y = facts.y;
  snapshot.window_width = facts.width;
  snapshot.window_height = facts.height;
  // The snapshot is reused, so the states start again from none before the ones below are set.
  snapshot.window_states = {};
  snapshot.window_states.set(AccessibleState::Enabled)
      .set(AccessibleState::Sensitive)
      .set(AccessibleState::Visible)
      .set(AccessibleState::Showing)
      .set(AccessibleState::Active, facts.focused);

  // The tree's own index says which ids have a node; hidden ones are left out.
  const auto kept = [&](NativeAccessibilityNodeId id) {
    if (id == 0) return false;
    const NativeAccessibilityNode* node = tree.find(id);
    return node != nullptr && !node->hidden;
  };
  std::vector<platform::AccessibleObject>& objects = snapshot.objects;
  std::size_t count = 0;
  // Hands out the next object, reusing one from an earlier frame where there is one. The reference
  // is good only until the next call, which may grow the vector and move the objects.
  const auto next_object = [&]() -> platform::AccessibleObject& {
    if (count == objects.size()) objects.emplace_back();
    return objects[count++];
  };
  // The pop-ups without a node of their own made menus so far (a handful).
  std::vector<NativeAccessibilityNodeId> menus;
  // The nearest window around `window` that has a node, or a pop-up, or 0.
  auto container_from = [&](NativeAccessibilityNodeId window, NativeAccessibilityNodeId self) {
    // Climbs from window to window, skipping `self` so that a node standing for its own window
    // isn't made its own parent. For a node in child window C inside pop-up P, neither having a
    // node, C is passed over, P becomes a menu and P's id is returned. The limit of 64 ends the
    // climb should the parents form a loop.
    for (int depth = 0; window != 0 && depth < 64; ++depth) {
      if (window != self && kept(window)) return window;
      const auto found = windows.find(window);
      // A window the map doesn't know ends the search with 0, meaning no container.
      if (found == windows.end()) return NativeAccessibilityNodeId{0};
      if (found->second.popup && window != self) {
        // The menu is made when the first node needs it; later nodes in the same pop-up find its
        // id here and share it.
        if (std::find(menus.begin(), menus.end(), window) == menus.end()) {
          menus.push_back(window);
          platform::AccessibleObject& menu = next_object();
          // The slot may still hold another node's name, text or extents, so it is emptied before
          // use.
          menu = platform::AccessibleObject{};
          menu.id = window;
          menu.role = AccessibleRole::Menu;
          menu.states.set(AccessibleState::Enabled)
              .set(AccessibleState::Sensitive)
              .set(AccessibleState::Visible)
              .set(AccessibleState::Showing);
        }
        return window;
      }
      window = found->second.parent;
    }
    return NativeAccessibilityNodeId{0};
  };
  // One node has the focus: the text field being edited, else the last one
  // drawn with the ring (a dialog is drawn over the window, after it).
  NativeAccessibilityNodeId focus = 0;
  for (const NativeAccessibilityNode& node : tree.nodes()) {
    if (node.id == 0 || node.hidden) continue;
    // The edited field ends the search at once and so wins over a ring on any other node. Without
    // one, each later focused node replaces the earlier.
    if (node.role == NativeAccessibilityRole::TextField && facts.active_widget != 0 && node.id == facts.active_widget) {
      focus = node.id;
      break;
    }
    if (node.focused) focus = node.id;
  }
  // Each node's object in `objects` (none for a node left out).
  thread_local std::vector<std::uint32_t> object_at;
  // The largest value marks a node without an object. Positions differ between the two lists
  // because hidden nodes are skipped and menus are put in: for a node A, a hidden B and a C in a
  // bare pop-up, A is at 0, the menu at 1 and C at 2, so this holds 0, the mark, 2.
  object_at.assign(tree.nodes().size(), std::numeric_limits<std::uint32_t>::max());
  for (std::size_t i = 0; i < tree.nodes().size(); ++i) {
    const NativeAccessibilityNode& node = tree.nodes()[i];
    if (node.id == 0 || node.hidden) continue;
    // Must be worked out before next_object() is called for this node: container_from may add a
    // menu, which could move the objects and leave a reference taken earlier dangling. A parent
    // that is hidden, gone or the node itself is passed over in favour of the window around it.
    const NativeAccessibilityNodeId parent =
        node.parent != 0 && node.parent != node.id && kept(node.parent) ? node.parent : container_from(node.window, node.id);
    platform::AccessibleObject& object = next_object();
    // next_object() has already moved `count` on, so this node's object is at count - 1.
    object_at[i] = static_cast<std::uint32_t>(count - 1);
    fill_bus_object(node, parent, object);
    // Focusable is set as well because bus_states leaves it out for some roles, and an object that
    // has the focus should not claim it can't take it.
    if (node.id == focus) object.states.set(AccessibleState::Focused).set(AccessibleState::Focusable);
    // Set on every object, since an object keeps an earlier frame's fields.
    if (object.text && node.id == facts.active_widget) {
      object.caret = facts.active_caret;
    } else {
      object.caret.reset();
    }
  }
  // Drops objects left from a longer frame. This comes before object_of, which searches the list
  // and would otherwise find stale ids.
  objects.resize(count);
  // A node with no place of its own (a cell, a menu) is where its parent is:
  // its parent's object is found through the tree's index (a menu made for a
  // pop-up, which has no node, among the few menus).
  const auto object_of = [&](NativeAccessibilityNodeId id) -> const platform::AccessibleObject* {
    if (std::find(menus.begin(), menus.end(), id) != menus.end()) {
      for (const platform::AccessibleObject& object : objects) {
        if (object.id == id) return &object;
      }
      return nullptr;
    }
    const NativeAccessibilityNode* node = tree.find(id);
    if (node == nullptr || node->hidden) return nullptr;
    // Relies on find() returning a pointer into the vector that nodes() gives, so that the
    // difference is the node's index and object_at can be used with it.
    const std::uint32_t at = object_at[static_cast<std::size_t>(node - tree.nodes().data())];
    return at < objects.size() ? &objects[at] : nullptr;
  };
  for (platform::AccessibleObject& object : objects) {
    NativeAccessibilityNodeId up = object.parent;
    // Climbs until an ancestor has extents: a cell in a row without a rectangle takes those of the
    // table around it. Copying an ancestor's empty extents changes nothing and the climb goes on.
    // The limit of 64 also ends it when parents form a loop.
    for (int depth = 0; !object.extents && up != 0 && depth < 64; ++depth) {
      const platform::AccessibleObject* found = object_of(up);
      if (found == nullptr) break;
      object.extents = found->extents;
      up = found->parent;
    }
  }
}

// Keeps the order in which the requests came and copies each serial, which is what the after-frame
// call later answers by.
std::vector<NativeAccessibilityRequest> native_tree_requests(const std::vector<platform::AccessibleRequest>& requests) {
  std::vector<NativeAccessibilityRequest> converted;
  for (const platform::AccessibleRequest& request : requests) {
    // Filled in place: GCC 12 at -O3 takes a braced request's moved text for
    // one read uninitialised.
    const auto add = [&](NativeAccessibilityAction action) -> NativeAccessibilityRequest& {
      NativeAccessibilityRequest& added = converted.emplace_back();
      added.target = request.target;
      added.action = action;
      added.serial = request.serial;
      return added;
    };
    switch (request.kind) {
      case platform::AccessibleRequest::Kind::Action:
        // Undoes the tagging of fill_bus_actions: 0x10003 becomes custom action 3. A smaller tag
        // is read as an enumerator, and one outside the accepted values makes no request.
        if (request.action_tag >= kCustomActionTag) {
          add(NativeAccessibilityAction::CustomAction).data =
              static_cast<std::uint32_t>(request.action_tag - kCustomActionTag);
        } else if (const auto action = static_cast<NativeAccessibilityAction>(request.action_tag);
                   request.action_tag <= static_cast<std::uint32_t>(NativeAccessibilityAction::Decrement) ||
                   action == NativeAccessibilityAction::Expand || action == NativeAccessibilityAction::Collapse) {
          add(action);
        }
        break;
      case platform::AccessibleRequest::Kind::SetValue:
        // A number and a text both become SetValue and differ only in the type held in `data`.
        // Widgets tell them apart with std::get_if, so a text field leaves a number alone.
        add(NativeAccessibilityAction::SetValue).data = request.number;
        break;
      case platform::AccessibleRequest::Kind::SetText:
        add(NativeAccessibilityAction::SetValue).data = request.text;
        break;
      case platform::AccessibleRequest::Kind::Select: add(NativeAccessibilityAction::Select); break;
      case platform::AccessibleRequest::Kind::Deselect: add(NativeAccessibilityAction::Deselect); break;
      case platform::AccessibleRequest::Kind::SelectAll: add(NativeAccessibilityAction::SelectAll); break;
      case platform::AccessibleRequest::Kind::ClearSelection: add(NativeAccessibilityAction::ClearSelection); break;
    }
  }
  return converted;
}

void native_accessibility_bridge_before_frame(NativeAccessibilityBridgeState& bridge, NativeAccessibilityTree& tree) {
  // Waits for a first drawn frame. If start_bus gives null, `bus` stays empty and the start is
  // tried again before the next frame.
  if (bridge.bus == nullptr && bridge.first_frame_drawn && bridge.start_bus) bridge.bus = bridge.start_bus();
  const bool on = bridge.bus != nullptr && bridge.bus->enabled();
  // When the switch changes, the last published snapshot is forgotten, so the first frame after
  // switching on is published even if it equals the one from before. Clicks still waiting belong
  // to the earlier session and are dropped.
  if (tree.active() != on) {
    tree.set_active(on);
    bridge.published.reset();
    bridge.waiting_activations.clear();
    bridge.activation_in_flight.reset();
  }
  if (!on) return;
  for (NativeAccessibilityRequest& request : native_tree_requests(bridge.bus->take_requests())) {
    tree.submit(std::move(request));
  }
}

bool native_accessibility_bridge_after_frame(NativeAccessibilityBridgeState& bridge, NativeAccessibilityTree& tree,
                                             NativeAccessibleWindowFacts facts) {
  // True after the first frame only, and only with a bus to start. It asks for a second frame,
  // since the bus is started by the before-frame call and an idle window might not draw one soon.
  const bool starting = !std::exchange(bridge.first_frame_drawn, true) && bridge.start_bus;
  if (!tree.active() || bridge.bus == nullptr) return starting;

  const bool toolkit = ImGui::GetCurrentContext() != nullptr;
  // The activation handed to the toolkit before this frame was carried out
  // when the toolkit pressed its widget.
  if (std::optional<NativeAccessibilityRequest> activation = std::exchange(bridge.activation_in_flight, {})) {
    bridge.bus->answer(activation->serial, toolkit && GImGui->LastActiveId == activation->target);
  }
  // Serials still in the list, meaning no widget took them. With 7 a taken SetValue, 8 a leftover
  // click and 9 a leftover Select, this becomes {8, 9}: 9 is answered false here, 7 true in the
  // loop below, and 8 waits for the toolkit.
  std::unordered_set<std::uint64_t> left;
  for (const NativeAccessibilityRequest& request : tree.frame_requests()) {
    left.insert(request.serial);
    if (request.action == NativeAccessibilityAction::Click) {
      bridge.waiting_activations.push_back(request);
    } else {
      // No widget took it: nothing was done.
      bridge.bus->answer(request.serial, false);
    }
  }
  // Goes over the serials of the whole frame; one missing from `left` was erased by a widget and
  // so carried out. Leftover clicks are in `left` and get no answer yet.
  for (const std::uint64_t serial : tree.frame_serials()) {
    if (!left.contains(serial)) bridge.bus->answer(serial, true);
  }
  // What the requests changed is drawn, and published, in the next frame.
  bool again = tree.frame_had_requests();
  if (!bridge.waiting_activations.empty() && toolkit) {
    // Takes the oldest click, one a frame, because activation_in_flight has room for one and its
    // result is known only after the next frame.
    NativeAccessibilityRequest activation = bridge.waiting_activations.front();
    bridge.waiting_activations.erase(bridge.waiting_activations.begin());
    const NativeAccessibilityNode* node = tree.find(activation.target);
    // Checked against the tree as just drawn: by the time a click reaches the front, its widget
    // may be gone, disabled or no longer clickable.
    if (node != nullptr && node->enabled && offers(*node, NativeAccessibilityAction::Click)) {
      // The toolkit's own activation: the widget acts as clicked next frame.
      GImGui->LastActiveId = 0;
      ImGui::ActivateItem(activation.target);
      bridge.activation_in_flight = std::move(activation);
    } else {
      bridge.bus->answer(activation.serial, false);
    }
    // Set after a refusal too, so that clicks still waiting get their turn without something else
    // causing a frame.
    again = true;
  }

  NativeToolkitWindows windows;
  if (ImGui::GetCurrentContext() != nullptr) {
    // `facts` is a copy, so the toolkit's state can be filled in here. It is read after the frame,
    // to match the nodes just drawn.
    facts.active_widget = ImGui::GetActiveID();
    facts.active_caret = native_toolkit_text_caret();
    for (const NativeAccessibilityNode& node : tree.nodes()) {
      // Records the window of each node and the windows around it, which container_from climbs
      // later. A window already in the map ends the walk, since its parents were followed when it
      // was added.
      for (NativeAccessibilityNodeId id = node.window; id != 0 && !windows.contains(id);) {
        const ImGuiWindow* window = ImGui::FindWindowByID(id);
        if (window == nullptr) break;
        // Tooltips are not counted as pop-ups, so no menu is made for them and their nodes go to a
        // window further out.
        const bool popup =
            (window->Flags & ImGuiWindowFlags_Popup) != 0 && (window->Flags & ImGuiWindowFlags_Tooltip) == 0;
        const NativeAccessibilityNodeId parent = window->ParentWindow != nullptr ? window->ParentWindow->ID : 0;
        windows.emplace(id, NativeToolkitWindow{parent, popup});
        id = parent;
      }
    }
  }
  native_fill_accessible_tree_snapshot(tree, windows, facts, bridge.building);
  // `published` has to be a copy of its own, because the built snapshot is moved to the bus and
  // the next frame still needs something to compare with.
  if (bridge.published != bridge.building) {
    // Copied over the last one's storage; the bus takes the built one and
    // gives back one it has done with to write the next frame into.
    if (bridge.published) {
      *bridge.published = bridge.building;
    } else {
      bridge.published = bridge.building;
    }
    bridge.bus->publish(std::move(bridge.building));
    // After the move `building` has no content to rely on, so it is replaced by a spent snapshot
    // or, if the bus has none to give back, an empty one. A spent one still holds an older frame,
    // which the next fill overwrites.
    bridge.building = bridge.bus->take_spent_snapshot().value_or(platform::AccessibleTreeSnapshot{});
  }
  return again || starting;
}

}  // namespace quillmere::native
