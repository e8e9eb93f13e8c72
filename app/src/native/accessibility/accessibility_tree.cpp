#include "native/accessibility/accessibility_tree.h"

#include <algorithm>
#include <cstdio>

namespace quillmere::native {

void NativeAccessibilityTree::begin_frame() {
  nodes_.clear();
  frame_requests_ = std::move(pending_requests_);
  pending_requests_.clear();
}

NativeAccessibilityNode& NativeAccessibilityTree::node(NativeAccessibilityNodeId id) {
  for (auto& existing : nodes_) {
    if (existing.id == id) return existing;
  }
  nodes_.push_back({});
  nodes_.back().id = id;
  return nodes_.back();
}

const NativeAccessibilityNode* NativeAccessibilityTree::find(NativeAccessibilityNodeId id) const {
  const auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& node) { return node.id == id; });
  return it == nodes_.end() ? nullptr : &*it;
}

const NativeAccessibilityNode* NativeAccessibilityTree::find_by_identifier(std::string_view identifier) const {
  const auto it =
      std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& node) { return node.identifier == identifier; });
  return it == nodes_.end() ? nullptr : &*it;
}

void NativeAccessibilityTree::submit(NativeAccessibilityRequest request) {
  pending_requests_.push_back(std::move(request));
}

NativeAccessibilityTree& native_accessibility_tree() {
  static NativeAccessibilityTree tree;
  return tree;
}

void native_accessibility_id(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id, std::string identifier) {
  tree.node(id).identifier = std::move(identifier);
}

void native_text_edit_accessibility(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                    std::string identifier, const std::string& text, bool enabled) {
  auto& node = tree.node(id);
  node.role = NativeAccessibilityRole::TextField;
  node.identifier = std::move(identifier);
  node.text_value = text;
  node.enabled = enabled;
  node.actions = {NativeAccessibilityAction::Focus};
  if (enabled) node.actions.push_back(NativeAccessibilityAction::SetValue);
}

std::string native_file_entry_accessibility_identifier(const std::string& path) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char byte : path) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("file-entry-") + digits;
}

void native_file_entry_accessibility(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                     const std::string& path, const std::string& label, bool selected) {
  auto& node = tree.node(id);
  if (node.role == NativeAccessibilityRole::Unknown) node.role = NativeAccessibilityRole::ListItem;
  node.label = label;
  node.selected = selected;
  node.identifier = native_file_entry_accessibility_identifier(path);
  node.actions = {NativeAccessibilityAction::Click};
  node.custom_actions = {native_accessibility_open_action};
}

}  // namespace quillmere::native
