/*
 * Requests that assistive technology made of a widget are taken here by erasing them from the
 * tree's frame_requests(). Erasing is what marks a request as carried out: the bridge looks after
 * the frame at what is still in the list, so these calls belong in the frame being drawn. The text
 * functions also write ImGui's live editing state, which would otherwise go on showing its own
 * copy of an older text.
 */
#include "native/accessibility/accessibility_actions.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>

namespace quillmere::native {
namespace {

// Counts the bytes that don't continue a UTF-8 sequence (10xxxxxx). "é" is C3 A9: C3 & C0 is C0
// and counts, A9 & C0 is 80 and doesn't, so the result is 1.
std::size_t scalar_count(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Loads a toolkit text field's live state with a new text, cursor at the end.
void replace_live_text_field_state(NativeAccessibilityNodeId id, const std::string& text) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  if (state == nullptr) return;
  // UTF-8 never decodes to more characters than it has bytes, so the byte count plus a terminator
  // is room enough.
  state->TextW.resize(static_cast<int>(text.size()) + 1);
  const int length = ImTextStrFromUtf8(state->TextW.Data, state->TextW.Size, text.c_str(), nullptr);
  state->CurLenW = length;
  state->CurLenA = static_cast<int>(text.size());
  state->TextA.resize(static_cast<int>(text.size()) + 1);
  std::copy(text.c_str(), text.c_str() + text.size() + 1, state->TextA.Data);
  state->TextAIsValid = true;
  // These positions count wide characters, hence `length` and not the byte size. Start and end
  // being equal means nothing is selected.
  state->Stb.cursor = state->Stb.select_start = state->Stb.select_end = length;
  state->CursorFollow = true;
}

}  // namespace

void native_sync_live_text_field_text(NativeAccessibilityNodeId id, const std::string& text) {
  if (ImGui::GetCurrentContext() == nullptr || ImGui::GetActiveID() != id) return;
  const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  if (state == nullptr) return;
  // The field's own text as UTF-8 (its byte copy may lag behind).
  std::string live(static_cast<std::size_t>(state->CurLenW) * 4 + 1, '\0');
  // Four bytes is the longest UTF-8 form of a character, and the extra byte holds the terminator.
  const int bytes = ImTextStrToUtf8(live.data(), static_cast<int>(live.size()), state->TextW.Data,
                                    state->TextW.Data + state->CurLenW);
  live.resize(static_cast<std::size_t>(std::max(bytes, 0)));
  // Replacing moves the cursor to the end, so an unchanged text must leave the state alone.
  if (live != text) replace_live_text_field_state(id, text);
}

bool native_apply_accessibility_text_value(NativeAccessibilityTree& tree, bool enabled, NativeAccessibilityNodeId id,
                                           std::string& text, NativeTextEditState& state) {
  if (!enabled) return false;
  std::optional<std::string> pending;
  auto& requests = tree.frame_requests();
  // A later match overwrites `pending`, which makes the last one win. A SetValue that carries a
  // number stays in the list.
  std::erase_if(requests, [&](const NativeAccessibilityRequest& request) {
    if (request.target != id || request.action != NativeAccessibilityAction::SetValue) return false;
    const auto* value = std::get_if<std::string>(&request.data);
    if (value == nullptr) return false;
    std::string cleaned = *value;
    std::erase_if(cleaned, [](char c) { return c == '\n' || c == '\r'; });
    pending = std::move(cleaned);
    return true;
  });
  // A request for the text already there has still been taken, although the result is false.
  if (!pending || *pending == text) return false;
  text = std::move(*pending);
  state.cursor = state.selection_anchor = scalar_count(text);
  return true;
}

bool native_apply_accessibility_text_value(bool enabled, NativeAccessibilityNodeId id, std::string& text) {
  // Only fills the parameter; the cursor that counts is in the toolkit's state.
  NativeTextEditState state;
  if (!native_apply_accessibility_text_value(native_accessibility_tree(), enabled, id, text, state)) return false;
  replace_live_text_field_state(id, text);
  return true;
}

int native_take_accessibility_requests(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                       NativeAccessibilityAction action) {
  return static_cast<int>(std::erase_if(tree.frame_requests(), [&](const NativeAccessibilityRequest& request) {
    return request.target == id && request.action == action;
  }));
}

bool native_text_field_confirm_requested(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id) {
  // Taken here, a click is not also the toolkit's activation after the frame.
  return native_take_accessibility_requests(tree, id, NativeAccessibilityAction::Click) > 0;
}

bool native_file_entry_accessibility_open_requested(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id) {
  bool requested = false;
  std::erase_if(tree.frame_requests(), [&](const NativeAccessibilityRequest& request) {
    if (request.target != id || request.action != NativeAccessibilityAction::CustomAction) return false;
    const auto* number = std::get_if<std::uint32_t>(&request.data);
    // Other custom actions stay for whoever handles them.
    if (number == nullptr || *number != native_accessibility_open_action) return false;
    requested = true;
    return true;
  });
  return requested;
}

}  // namespace quillmere::native
