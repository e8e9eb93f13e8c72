#pragma once
// What each single-line text field of the window tells assistive technology
// every frame: a text field, enabled, labelled in the interface language,
// with its content as value and a hint. The password field tells its label
// only, so that its characters never reach the accessibility tree.

#include <optional>
#include <string>
#include <string_view>

#include "native/accessibility/accessibility_tree.h"
#include "native/navigation/location_kind.h"

namespace quillmere::native {

struct NativeWidgetInfo {
  NativeAccessibilityRole role = NativeAccessibilityRole::TextField;
  bool enabled = true;
  std::string label;
  std::optional<std::string> value;
  // The same as the value: a description never reports an edit of its own.
  std::optional<std::string> previous_value;
  std::optional<std::string> hint;
  bool operator==(const NativeWidgetInfo&) const = default;
};

// "Search Home", "Search Gallery", "Search Locations", "Search Network",
// "Search Trash", "Search current folder": the search box's placeholder and
// name by location.
std::string native_search_box_accessibility_label(NativeLocationKind kind);

NativeWidgetInfo native_address_bar_text_edit_widget_info_with_text(std::string_view text);
NativeWidgetInfo native_search_box_widget_info_with_text(NativeLocationKind kind, std::string_view placeholder,
                                                         std::string_view text);
NativeWidgetInfo native_inline_rename_text_edit_widget_info(std::string_view text);
NativeWidgetInfo native_map_network_drive_folder_text_edit_widget_info(std::string_view text);
NativeWidgetInfo native_network_credential_user_name_text_edit_widget_info(std::string_view text);
NativeWidgetInfo native_network_credential_password_text_edit_widget_info();
// The search box's clear button: "Clear search".
NativeWidgetInfo native_search_box_clear_button_widget_info();

// Writes the description into the widget's node; what it leaves out (a
// value, a hint) is cleared from the node.
void native_apply_widget_info(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                              const NativeWidgetInfo& info);

}  // namespace quillmere::native
