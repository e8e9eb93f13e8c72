/*
 * Describes the window's text fields and the search box's clear button to assistive technology.
 * The builders fill a NativeWidgetInfo from the current text and a localized label, most through
 * the shared text_field helper. A caller then passes the result to native_apply_widget_info, which
 * copies it into the widget's node of the accessibility tree.
 */
#include "native/address_search/text_field_accessibility.h"

#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

NativeWidgetInfo text_field(std::string_view label_key, std::string_view text, std::string hint) {
  NativeWidgetInfo info;
  info.value = std::string(text);
  info.previous_value = info.value;
  info.hint = std::move(hint);
  info.label = native_text(label_key);
  return info;
}

}  // namespace

std::string native_search_box_accessibility_label(NativeLocationKind kind) {
  switch (kind) {
    case NativeLocationKind::Home: return native_text("search.home");
    case NativeLocationKind::Gallery: return native_text("search.gallery");
    case NativeLocationKind::ThisPc: return native_text("search.this_pc");
    case NativeLocationKind::Network: return native_text("search.network");
    case NativeLocationKind::Trash: return native_text("search.trash");
    // Folder leaves the switch for the general label below. With no default case, a compiler can
    // warn when a new location kind is not handled here.
    case NativeLocationKind::Folder: break;
  }
  return native_text("search.current_folder");
}

NativeWidgetInfo native_address_bar_text_edit_widget_info_with_text(std::string_view text) {
  return text_field("common.address_bar", text, "");
}

NativeWidgetInfo native_search_box_widget_info_with_text(NativeLocationKind kind, std::string_view placeholder,
                                                         std::string_view text) {
  // The label set by text_field is replaced on the next line, because the search box is named by
  // its location and not by one fixed key.
  NativeWidgetInfo info = text_field("", text, std::string(placeholder));
  info.label = native_search_box_accessibility_label(kind);
  return info;
}

NativeWidgetInfo native_inline_rename_text_edit_widget_info(std::string_view text) {
  return text_field("common.file_name", text, "");
}

NativeWidgetInfo native_map_network_drive_folder_text_edit_widget_info(std::string_view text) {
  // Unescaped, the hint reads \\server\share, the form of address the field expects.
  return text_field("common.folder", text, "\\\\server\\share");
}

NativeWidgetInfo native_network_credential_user_name_text_edit_widget_info(std::string_view text) {
  return text_field("common.user_name", text, "");
}

// Takes no text, so a caller has no way to pass the password in. Value and hint stay unset, and
// applying the description writes those unset values over the node's.
NativeWidgetInfo native_network_credential_password_text_edit_widget_info() {
  NativeWidgetInfo info;
  info.label = native_text("common.password");
  return info;
}

NativeWidgetInfo native_search_box_clear_button_widget_info() {
  NativeWidgetInfo info;
  info.role = NativeAccessibilityRole::Button;
  info.label = "Clear search";
  return info;
}

// Overwrites these five fields of the node whatever they held; others, such as focused, stay as
// they were and are set by the drawing code.
void native_apply_widget_info(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                              const NativeWidgetInfo& info) {
  NativeAccessibilityNode& node = tree.node(id);
  node.role = info.role;
  node.enabled = info.enabled;
  node.label = info.label;
  node.text_value = info.value;
  node.hint = info.hint;
}

}  // namespace quillmere::native
