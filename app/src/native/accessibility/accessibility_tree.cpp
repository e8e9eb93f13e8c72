#include "native/accessibility/accessibility_tree.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>

#include "native/localization/localization.h"

namespace quillmere::native {

void NativeAccessibilityTree::begin_frame() {
  nodes_.clear();
  positions_.clear();
  frame_requests_ = std::move(pending_requests_);
  pending_requests_.clear();
  frame_had_requests_ = !frame_requests_.empty();
  frame_serials_.clear();
  for (const NativeAccessibilityRequest& request : frame_requests_) {
    if (request.serial != 0) frame_serials_.push_back(request.serial);
  }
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
    if (window->ID == id) {
      node.rect =
          std::array{window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y};
    } else if (GImGui->LastItemData.ID == id) {
      const ImRect& rect = GImGui->LastItemData.Rect;
      node.rect = std::array{rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y};
    }
    return node;
  };
  if (const auto found = positions_.find(id); found != positions_.end()) return place(nodes_[found->second]);
  positions_.emplace(id, nodes_.size());
  nodes_.push_back({});
  nodes_.back().id = id;
  if (ImGui::GetCurrentContext() != nullptr && GImGui->CurrentWindow != nullptr) {
    nodes_.back().window = GImGui->CurrentWindow->ID;
  }
  return place(nodes_.back());
}

const NativeAccessibilityNode* NativeAccessibilityTree::find(NativeAccessibilityNodeId id) const {
  const auto found = positions_.find(id);
  return found == positions_.end() ? nullptr : &nodes_[found->second];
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
  node.actions = {NativeAccessibilityAction::Focus};
  if (enabled) node.actions.push_back(NativeAccessibilityAction::SetValue);
  if (enabled && confirmable) node.actions.push_back(NativeAccessibilityAction::Click);
  return true;
}

bool native_menu_accessibility(NativeAccessibilityTree& tree, std::string title) {
  if (!tree.active() || ImGui::GetCurrentContext() == nullptr || GImGui->CurrentWindow == nullptr) return false;
  NativeAccessibilityNode& node = tree.node(GImGui->CurrentWindow->ID);
  node.role = NativeAccessibilityRole::Menu;
  node.label = std::move(title);
  return true;
}

NativeAccessibilityNode* native_static_text_accessibility(NativeAccessibilityTree& tree, std::string_view text) {
  if (!tree.active() || text.empty() || ImGui::GetCurrentContext() == nullptr) return nullptr;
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
  if (NativeAccessibilityNode* node = native_static_text_accessibility(tree, value)) node->hint = std::string(label);
  ImGui::PopID();
  return true;
}

std::string native_file_entry_accessibility_identifier(const std::string& path) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char byte : path) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  if (hash == 0) hash = 1;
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
  node.actions.clear();
  if (enabled) {
    node.actions = {NativeAccessibilityAction::Increment, NativeAccessibilityAction::Decrement,
                    NativeAccessibilityAction::SetValue};
  }
  return true;
}

}  // namespace quillmere::native
