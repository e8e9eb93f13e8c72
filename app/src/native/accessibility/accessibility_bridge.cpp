#include "native/accessibility/accessibility_bridge.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace quillmere::native {
namespace {

using platform::AccessibleRole;
using platform::AccessibleState;

// Tags of custom actions carry their number above the tree's own actions.
constexpr std::uint32_t kCustomActionTag = 0x10000;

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

bool offers(const NativeAccessibilityNode& node, NativeAccessibilityAction action) {
  return std::find(node.actions.begin(), node.actions.end(), action) != node.actions.end();
}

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
  if (node.expanded) {
    states.set(AccessibleState::Expandable);
    states.set(*node.expanded ? AccessibleState::Expanded : AccessibleState::Collapsed);
  }
  return states;
}

std::vector<platform::AccessibleAction> bus_actions(const NativeAccessibilityNode& node) {
  std::vector<platform::AccessibleAction> actions;
  // A disabled control does nothing asked of it, so it offers nothing.
  if (!node.enabled) return actions;
  // An item's own action (open) first: a screen reader's default is the first.
  for (std::size_t i = 0; i < node.custom_actions.size(); ++i) {
    const std::uint32_t number = node.custom_actions[i];
    std::string description = i < node.custom_action_descriptions.size() ? node.custom_action_descriptions[i] : "";
    std::string name = number == native_accessibility_open_action ? "open" : description;
    actions.push_back({std::move(name), std::move(description), kCustomActionTag + number});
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
    if (name != nullptr) actions.push_back({name, "", static_cast<std::uint32_t>(action)});
  }
  return actions;
}

platform::AccessibleObject bus_object(const NativeAccessibilityNode& node, NativeAccessibilityNodeId parent) {
  platform::AccessibleObject object;
  object.id = node.id;
  object.parent = parent;
  object.role = bus_role(node.role);
  object.name = node.label;
  object.description = node.hint.value_or("");
  object.accessible_id = node.identifier;
  object.states = bus_states(node);
  if (node.numeric_value) {
    object.value = platform::AccessibleValue{*node.numeric_value, node.min_value.value_or(*node.numeric_value),
                                             node.max_value.value_or(*node.numeric_value), node.step.value_or(0),
                                             node.enabled && offers(node, NativeAccessibilityAction::SetValue)};
  }
  if (node.role == NativeAccessibilityRole::TextField) {
    object.text = node.text_value.value_or("");
    object.text_editable = node.enabled && offers(node, NativeAccessibilityAction::SetValue);
  }
  // A preview's text and a cell's are read, never set.
  if (node.role == NativeAccessibilityRole::TextView || node.role == NativeAccessibilityRole::TableCell) {
    object.text = node.text_value.value_or(node.label);
  }
  if (node.table) {
    object.table = platform::AccessibleObject::Table{node.table->rows, node.table->columns, node.table->column_headers};
  }
  if (node.cell) object.cell = platform::AccessibleObject::Cell{node.cell->table, node.cell->row, node.cell->column};
  object.selection = node.selection_container;
  if (node.rect) {
    const auto& [left, top, right, bottom] = *node.rect;
    object.extents = platform::AccessibleExtents{
        static_cast<std::int32_t>(std::lround(left)), static_cast<std::int32_t>(std::lround(top)),
        static_cast<std::int32_t>(std::lround(right - left)), static_cast<std::int32_t>(std::lround(bottom - top))};
  }
  if (node.level) object.attributes.emplace_back("level", std::to_string(*node.level));
  if (node.position) {
    object.attributes.emplace_back("posinset", std::to_string(node.position->first));
    object.attributes.emplace_back("setsize", std::to_string(node.position->second));
  }
  object.actions = bus_actions(node);
  return object;
}

}  // namespace

std::optional<platform::AccessibleObject::Caret> native_toolkit_text_caret() {
  if (ImGui::GetCurrentContext() == nullptr || ImGui::GetActiveID() == 0) return std::nullopt;
  const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
  if (state == nullptr) return std::nullopt;
  // The toolkit counts in wide characters, which are code points here, as
  // the bus counts.
  static_assert(sizeof(ImWchar) == 4);
  return platform::AccessibleObject::Caret{state->Stb.cursor, state->Stb.select_start, state->Stb.select_end};
}

platform::AccessibleTreeSnapshot native_accessible_tree_snapshot(const NativeAccessibilityTree& tree,
                                                                 const NativeToolkitWindows& windows,
                                                                 const NativeAccessibleWindowFacts& facts) {
  platform::AccessibleTreeSnapshot snapshot;
  snapshot.application_name = facts.application_name;
  snapshot.locale = facts.locale;
  snapshot.window_title = facts.title;
  snapshot.window_x = facts.x;
  snapshot.window_y = facts.y;
  snapshot.window_width = facts.width;
  snapshot.window_height = facts.height;
  snapshot.window_states.set(AccessibleState::Enabled)
      .set(AccessibleState::Sensitive)
      .set(AccessibleState::Visible)
      .set(AccessibleState::Showing)
      .set(AccessibleState::Active, facts.focused);

  std::unordered_set<NativeAccessibilityNodeId> kept;
  for (const NativeAccessibilityNode& node : tree.nodes()) {
    if (node.id != 0 && !node.hidden) kept.insert(node.id);
  }
  std::unordered_set<NativeAccessibilityNodeId> menus;
  // The nearest window around `window` that has a node, or a pop-up, or 0.
  auto container_from = [&](NativeAccessibilityNodeId window, NativeAccessibilityNodeId self) {
    for (int depth = 0; window != 0 && depth < 64; ++depth) {
      if (window != self && kept.contains(window)) return window;
      const auto found = windows.find(window);
      if (found == windows.end()) return NativeAccessibilityNodeId{0};
      if (found->second.popup && window != self) {
        if (menus.insert(window).second) {
          platform::AccessibleObject menu;
          menu.id = window;
          menu.role = AccessibleRole::Menu;
          menu.states.set(AccessibleState::Enabled)
              .set(AccessibleState::Sensitive)
              .set(AccessibleState::Visible)
              .set(AccessibleState::Showing);
          snapshot.objects.push_back(std::move(menu));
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
    if (!kept.contains(node.id)) continue;
    if (node.role == NativeAccessibilityRole::TextField && facts.active_widget != 0 && node.id == facts.active_widget) {
      focus = node.id;
      break;
    }
    if (node.focused) focus = node.id;
  }
  for (const NativeAccessibilityNode& node : tree.nodes()) {
    if (!kept.contains(node.id)) continue;
    const NativeAccessibilityNodeId parent = node.parent != 0 && node.parent != node.id && kept.contains(node.parent)
                                                 ? node.parent
                                                 : container_from(node.window, node.id);
    platform::AccessibleObject object = bus_object(node, parent);
    if (node.id == focus) object.states.set(AccessibleState::Focused).set(AccessibleState::Focusable);
    if (object.text && node.id == facts.active_widget) object.caret = facts.active_caret;
    snapshot.objects.push_back(std::move(object));
  }
  // A node with no place of its own (a cell, a menu) is where its parent is.
  std::unordered_map<NativeAccessibilityNodeId, std::size_t> at;
  for (std::size_t i = 0; i < snapshot.objects.size(); ++i) at.emplace(snapshot.objects[i].id, i);
  for (platform::AccessibleObject& object : snapshot.objects) {
    NativeAccessibilityNodeId up = object.parent;
    for (int depth = 0; !object.extents && up != 0 && depth < 64; ++depth) {
      const auto found = at.find(up);
      if (found == at.end()) break;
      object.extents = snapshot.objects[found->second].extents;
      up = snapshot.objects[found->second].parent;
    }
  }
  return snapshot;
}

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
  if (bridge.bus == nullptr && bridge.first_frame_drawn && bridge.start_bus) bridge.bus = bridge.start_bus();
  const bool on = bridge.bus != nullptr && bridge.bus->enabled();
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
  const bool starting = !std::exchange(bridge.first_frame_drawn, true) && bridge.start_bus;
  if (!tree.active() || bridge.bus == nullptr) return starting;

  const bool toolkit = ImGui::GetCurrentContext() != nullptr;
  // The activation handed to the toolkit before this frame was carried out
  // when the toolkit pressed its widget.
  if (std::optional<NativeAccessibilityRequest> activation = std::exchange(bridge.activation_in_flight, {})) {
    bridge.bus->answer(activation->serial, toolkit && GImGui->LastActiveId == activation->target);
  }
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
  for (const std::uint64_t serial : tree.frame_serials()) {
    if (!left.contains(serial)) bridge.bus->answer(serial, true);
  }
  // What the requests changed is drawn, and published, in the next frame.
  bool again = tree.frame_had_requests();
  if (!bridge.waiting_activations.empty() && toolkit) {
    NativeAccessibilityRequest activation = bridge.waiting_activations.front();
    bridge.waiting_activations.erase(bridge.waiting_activations.begin());
    const NativeAccessibilityNode* node = tree.find(activation.target);
    if (node != nullptr && node->enabled && offers(*node, NativeAccessibilityAction::Click)) {
      // The toolkit's own activation: the widget acts as clicked next frame.
      GImGui->LastActiveId = 0;
      ImGui::ActivateItem(activation.target);
      bridge.activation_in_flight = std::move(activation);
    } else {
      bridge.bus->answer(activation.serial, false);
    }
    again = true;
  }

  NativeToolkitWindows windows;
  if (ImGui::GetCurrentContext() != nullptr) {
    facts.active_widget = ImGui::GetActiveID();
    facts.active_caret = native_toolkit_text_caret();
    for (const NativeAccessibilityNode& node : tree.nodes()) {
      for (NativeAccessibilityNodeId id = node.window; id != 0 && !windows.contains(id);) {
        const ImGuiWindow* window = ImGui::FindWindowByID(id);
        if (window == nullptr) break;
        const bool popup =
            (window->Flags & ImGuiWindowFlags_Popup) != 0 && (window->Flags & ImGuiWindowFlags_Tooltip) == 0;
        const NativeAccessibilityNodeId parent = window->ParentWindow != nullptr ? window->ParentWindow->ID : 0;
        windows.emplace(id, NativeToolkitWindow{parent, popup});
        id = parent;
      }
    }
  }
  platform::AccessibleTreeSnapshot snapshot = native_accessible_tree_snapshot(tree, windows, facts);
  if (bridge.published != snapshot) {
    bridge.bus->publish(snapshot);
    bridge.published = std::move(snapshot);
  }
  return again || starting;
}

}  // namespace quillmere::native
