#pragma once
// Carrying out what assistive technology asks of a widget this frame: setting a
// text field's value and opening an item row.
#include <string>

#include "native/accessibility/accessibility_tree.h"

namespace quillmere::native {

// Where a text field keeps its cursor between frames (Unicode scalar values).
struct NativeTextEditState {
  std::size_t cursor = 0;
  std::size_t selection_anchor = 0;
};

// Takes this frame's set-value requests with a text addressed to the field (the
// last one wins, line breaks removed). Gives true when the text changed; then the
// cursor is placed after the new text. A disabled field takes nothing.
bool native_apply_accessibility_text_value(NativeAccessibilityTree& tree, bool enabled, NativeAccessibilityNodeId id,
                                           std::string& text, NativeTextEditState& state);

// The same for a toolkit text field: its live editing state, when it has one,
// gets the new text and the cursor at the end.
bool native_apply_accessibility_text_value(bool enabled, NativeAccessibilityNodeId id, std::string& text);

// Takes this frame's requests of `action` addressed to the node; gives how
// many there were (a widget that takes one carries it out).
int native_take_accessibility_requests(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                       NativeAccessibilityAction action);

// Takes this frame's click requests addressed to a text field: true when
// assistive technology asked the field to carry out what it holds, as Enter.
bool native_text_field_confirm_requested(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id);

// A toolkit text field in use keeps its own copy of the text: a text changed
// from outside replaces that copy, cursor at the end. Nothing when the field
// is not in use or already holds the text.
void native_sync_live_text_field_text(NativeAccessibilityNodeId id, const std::string& text);

// Takes this frame's custom-action-1 ("open") requests addressed to the item;
// gives whether there was at least one.
bool native_file_entry_accessibility_open_requested(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id);

}  // namespace quillmere::native
