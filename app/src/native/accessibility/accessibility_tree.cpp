/*
 * Collects what the widgets say about themselves during a frame into one array of nodes, and hands
 * them the requests that came in since the last frame. begin_frame() opens the cycle by emptying
 * the tree and swapping the requests in. Each writer below first asks whether the tree is active,
 * then gets its node by id through node() and fills in fields, so several writers can add to the
 * same node within a frame. The node array, its live count and the hash table over ids have to
 * stay in step, which node() sees to. A reference or pointer to a node holds only until another
 * node is added, as the array may then move.
 */
#include "native/accessibility/accessibility_tree.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bit>
#include <cstdio>

#include "native/localization/localization.h"

namespace quillmere::native {

void NativeAccessibilityTree::begin_frame() {
  // The nodes just published become the storage of this frame's.
  live_nodes_ = 0;
  // Zeroing positions_ is enough to empty the table: a 0 there marks a slot free before its entry
  // in position_ids_ is looked at, so old ids can stay.
  std::fill(positions_.begin(), positions_.end(), 0);
  // The assignment also drops whatever requests no widget took in the frame before.
  frame_requests_ = std::move(pending_requests_);
  // A moved-from vector has no promised content, so it is cleared before submit() adds to it
  // again.
  pending_requests_.clear();
  // Noted now, because widgets remove requests from frame_requests_ as they take them.
  frame_had_requests_ = !frame_requests_.empty();
  frame_serials_.clear();
  for (const NativeAccessibilityRequest& request : frame_requests_) {
    if (request.serial != 0) frame_serials_.push_back(request.serial);
  }
}

namespace {

// The upper half of the product is the hash and callers mask its lowest bits: with 256 slots, bits
// 32 to 39 of the product choose the slot.
std::size_t id_slot_hash(NativeAccessibilityNodeId id) {
  // Toolkit ids are hashes already; the multiply spreads the low bits.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9e3779b97f4a7c15ull) >> 32);
}

// Empties a node kept for its storage: every field as a new node has it,
// the texts and lists cleared rather than freed.
void reset_node(NativeAccessibilityNode& node) {
  // A field added to the node type has to be reset here too, or a reused node carries an earlier
  // frame's value into this one.
  node.id = 0;
  node.parent = 0;
  node.window = 0;
  node.role = NativeAccessibilityRole::Unknown;
  node.label.clear();
  node.identifier.clear();
  if (node.text_value) node.text_value->clear();
  node.text_value.reset();
  node.hint.reset();
  node.numeric_value.reset();
  node.min_value.reset();
  node.max_value.reset();
  node.step.reset();
  node.enabled = true;
  node.selected = false;
  node.focused = false;
  node.hidden = false;
  node.expanded.reset();
  node.selection_container = false;
  node.level.reset();
  node.position.reset();
  node.table.reset();
  node.cell.reset();
  node.rect.reset();
  node.actions.clear();
  node.custom_actions.clear();
  node.custom_action_descriptions.clear();
}

}  // namespace

// Finds the slot by linear probing and writes the id into it, but a free slot stays free until the
// caller stores a position through the returned reference. That has to happen before the next
// call, which may grow the table and leave the reference dangling.
std::uint32_t& NativeAccessibilityTree::position_slot(NativeAccessibilityNodeId id) {
  // Room is checked for one node more than there are, so a probe always meets a free slot and
  // ends. With 256 slots, 128 live nodes ask for 258, and the table grows to bit_ceil(516) = 1024.
  // The first call finds no slots and makes 256.
  if (positions_.size() < 2 * (live_nodes_ + 1)) {
    // Grown to four times the nodes and filled again from them.
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(256, 4 * (live_nodes_ + 1)));
    position_ids_.assign(size, 0);
    positions_.assign(size, 0);
    // Every slot depends on the table's size, so the live nodes are placed afresh. Their ids
    // differ, so only a free slot is looked for.
    for (std::size_t i = 0; i < live_nodes_; ++i) {
      for (std::size_t slot = id_slot_hash(nodes_[i].id) & (size - 1);; slot = (slot + 1) & (size - 1)) {
        if (positions_[slot] == 0) {
          position_ids_[slot] = nodes_[i].id;
          positions_[slot] = static_cast<std::uint32_t>(i + 1);
          break;
        }
      }
    }
  }
  const std::size_t mask = positions_.size() - 1;
  for (std::size_t slot = id_slot_hash(id) & mask;; slot = (slot + 1) & mask) {
    if (positions_[slot] == 0 || position_ids_[slot] == id) {
      position_ids_[slot] = id;
      return positions_[slot];
    }
  }
}

// Leaves the hash table alone: node() has already stored the position this node is about to take.
NativeAccessibilityNode& NativeAccessibilityTree::add_node(NativeAccessibilityNodeId id) {
  if (live_nodes_ < nodes_.size()) {
    reset_node(nodes_[live_nodes_]);
  } else {
    nodes_.emplace_back();
  }
  NativeAccessibilityNode& added = nodes_[live_nodes_++];
  added.id = id;
  return added;
}

NativeAccessibilityNode& NativeAccessibilityTree::node(NativeAccessibilityNodeId id) {
  if (!active_) {
    // Writers that do not ask first write here: without assistive
    // technology the tree keeps nothing and the frame pays no search.
    static NativeAccessibilityNode scratch;
    scratch = NativeAccessibilityNode{};
    scratch.id = id;
    return scratch;
  }
  // Where the node is drawn: the toolkit item just added with its id, or the
  // window it is.
  const auto place = [&](NativeAccessibilityNode& node) -> NativeAccessibilityNode& {
    if (ImGui::GetCurrentContext() == nullptr || GImGui->CurrentWindow == nullptr) return node;
    const ImGuiWindow* window = GImGui->CurrentWindow;
    // An id that is neither the current window's nor the last item's leaves the rect as it was:
    // unset on a new node, or what an earlier call this frame found.
    if (window->ID == id) {
      node.rect =
          std::array{window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y};
    } else if (GImGui->LastItemData.ID == id) {
      const ImRect& rect = GImGui->LastItemData.Rect;
      node.rect = std::array{rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y};
    }
    return node;
  };
  std::uint32_t& position = position_slot(id);
  if (position != 0) return place(nodes_[position - 1]);
  // Stored before add_node() raises the count: the first node of a frame gets position 1 and
  // stands at nodes_[0].
  position = static_cast<std::uint32_t>(live_nodes_ + 1);
  NativeAccessibilityNode& added = add_node(id);
  // Recorded only when the node is added; a later call from another window in the same frame does
  // not change it.
  if (ImGui::GetCurrentContext() != nullptr && GImGui->CurrentWindow != nullptr) {
    added.window = GImGui->CurrentWindow->ID;
  }
  return place(added);
}

const NativeAccessibilityNode* NativeAccessibilityTree::find(NativeAccessibilityNodeId id) const {
  // Before the first node is added there are no slots, and the mask below would wrap to the
  // largest value.
  if (positions_.empty()) return nullptr;
  const std::size_t mask = positions_.size() - 1;
  for (std::size_t slot = id_slot_hash(id) & mask; positions_[slot] != 0; slot = (slot + 1) & mask) {
    if (position_ids_[slot] == id) return &nodes_[positions_[slot] - 1];
  }
  return nullptr;
}

// A scan in the order the nodes were added: among equal identifiers the first wins, and an empty
// one matches the first node without an identifier.
const NativeAccessibilityNode* NativeAccessibilityTree::find_by_identifier(std::string_view identifier) const {
  const std::span<const NativeAccessibilityNode> live = nodes();
  const auto it =
      std::find_if(live.begin(), live.end(), [&](const auto& node) { return node.identifier == identifier; });
  return it == live.end() ? nullptr : &*it;
}

// Goes to the pending list, not to the current frame's, so widgets already drawn this frame do not
// miss it.
void NativeAccessibilityTree::submit(NativeAccessibilityRequest request) {
  pending_requests_.push_back(std::move(request));
}

NativeAccessibilityTree& native_accessibility_tree() {
  static NativeAccessibilityTree tree;
  return tree;
}

bool native_accessibility_id(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id, std::string identifier) {
  if (!tree.active()) return false;
  tree.node(id).identifier = std::move(identifier);
  return true;
}

bool native_text_edit_accessibility(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                    std::string identifier, const std::string& text, bool enabled,
                                    bool confirmable) {
  if (!tree.active()) return false;
  auto& node = tree.node(id);
  node.role = NativeAccessibilityRole::TextField;
  node.identifier = std::move(identifier);
  node.text_value = text;
  node.enabled = enabled;
  // An enabled, confirmable field ends up with Focus, SetValue and Click; a disabled one with
  // Focus alone.
  node.actions = {NativeAccessibilityAction::Focus};
  if (enabled) node.actions.push_back(NativeAccessibilityAction::SetValue);
  if (enabled && confirmable) node.actions.push_back(NativeAccessibilityAction::Click);
  return true;
}

bool native_menu_accessibility(NativeAccessibilityTree& tree, std::string title) {
  if (!tree.active() || ImGui::GetCurrentContext() == nullptr || GImGui->CurrentWindow == nullptr) return false;
  // Using the window's own id makes node() take the window's position and size as the menu's rect.
  NativeAccessibilityNode& node = tree.node(GImGui->CurrentWindow->ID);
  node.role = NativeAccessibilityRole::Menu;
  node.label = std::move(title);
  return true;
}

NativeAccessibilityNode* native_static_text_accessibility(NativeAccessibilityTree& tree, std::string_view text) {
  if (!tree.active() || text.empty() || ImGui::GetCurrentContext() == nullptr) return nullptr;
  // The same text twice under the same ID stack gives the same id, so the second call rewrites the
  // first node. Empty text was turned away above; ImHashStr would take a size of 0 to mean a
  // null-terminated string.
  const ImGuiID id = ImHashStr(text.data(), text.size(), ImGui::GetID("##spoken-text"));
  NativeAccessibilityNode& node = tree.node(id);
  node.role = NativeAccessibilityRole::StaticText;
  node.label = std::string(text);
  // The text drawn just before.
  const ImRect& drawn = GImGui->LastItemData.Rect;
  node.rect = std::array{drawn.Min.x, drawn.Min.y, drawn.Max.x, drawn.Max.y};
  return &node;
}

bool native_fact_accessibility(NativeAccessibilityTree& tree, std::string_view label, std::string_view value) {
  if (native_static_text_accessibility(tree, label) == nullptr) return false;
  // The value's id apart from the same text elsewhere (two facts may share a value).
  ImGui::PushID(label.data(), label.data() + label.size());
  // An empty value adds no node, yet the label's node stands and the answer is still true.
  if (NativeAccessibilityNode* node = native_static_text_accessibility(tree, value)) node->hint = std::string(label);
  ImGui::PopID();
  return true;
}

std::string native_file_entry_accessibility_identifier(const std::string& path) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // Read as unsigned char so that bytes from 0x80 up are not sign-extended into the upper bits of
  // the hash. An empty path skips the loop and gives "file-entry-cbf29ce484222325".
  for (const unsigned char byte : path) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  if (hash == 0) hash = 1;
  // Sixteen digits and the terminating null.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("file-entry-") + digits;
}

bool native_file_entry_accessibility(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                     const std::string& path, const std::string& label, bool selected) {
  if (!tree.active()) return false;
  auto& node = tree.node(id);
  node.role = NativeAccessibilityRole::ListItem;
  node.label = label;
  node.selected = selected;
  node.identifier = native_file_entry_accessibility_identifier(path);
  node.actions = {NativeAccessibilityAction::Click};
  node.custom_actions = {native_accessibility_open_action};
  // Spoken as the Open command is named everywhere else.
  node.custom_action_descriptions = {native_text("command.open")};
  return true;
}

bool native_pane_resize_accessibility(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                      std::string_view pane_key, std::string label, float width, float min_width,
                                      float max_width, bool enabled) {
  if (!tree.active()) return false;
  auto& node = tree.node(id);
  node.role = NativeAccessibilityRole::Splitter;
  node.label = std::move(label);
  node.identifier = "pane-resize-" + std::string(pane_key);
  node.numeric_value = width;
  node.min_value = min_width;
  node.max_value = max_width;
  node.step = 10;
  node.enabled = enabled;
  // The node may have been written earlier in this frame, so a disabled border has to drop the
  // actions it was given then.
  node.actions.clear();
  if (enabled) {
    node.actions = {NativeAccessibilityAction::Increment, NativeAccessibilityAction::Decrement,
                    NativeAccessibilityAction::SetValue};
  }
  return true;
}

}  // namespace quillmere::native
