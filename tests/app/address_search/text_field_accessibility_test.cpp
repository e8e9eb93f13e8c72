// What the text fields tell assistive technology.

#include "native/address_search/text_field_accessibility.h"

#include <gtest/gtest.h>

#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

TEST(TextFieldAccessibility, EachFieldNamesItselfAndCarriesItsText) {
  struct Case {
    NativeWidgetInfo info;
    std::string label;
    std::string value;
    std::string hint;
  };
  // The search box is handed its placeholder, and the same text has to come back as both its label
  // and its hint.
  const std::string trash = native_text("search.trash");
  // An empty hint or value is still present as an empty string here, unlike in the password field
  // below, where both are absent.
  const Case cases[] = {
      {native_address_bar_text_edit_widget_info_with_text("/home/me"), native_text("common.address_bar"), "/home/me",
       ""},
      {native_search_box_widget_info_with_text(NativeLocationKind::Trash, trash, "old"), trash, "old", trash},
      {native_search_box_widget_info_with_text(NativeLocationKind::Folder, native_text("search.current_folder"), ""),
       native_text("search.current_folder"), "", native_text("search.current_folder")},
      {native_inline_rename_text_edit_widget_info("notes.txt"), native_text("common.file_name"), "notes.txt", ""},
      {native_map_network_drive_folder_text_edit_widget_info(""), native_text("common.folder"), "",
       "\\\\server\\share"},
      {native_network_credential_user_name_text_edit_widget_info("me"), native_text("common.user_name"), "me", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.info.role, NativeAccessibilityRole::TextField);
    EXPECT_TRUE(c.info.enabled);
    EXPECT_EQ(c.info.label, c.label);
    EXPECT_EQ(c.info.value, c.value);
    EXPECT_EQ(c.info.previous_value, c.value);  // no edit reported of its own
    EXPECT_EQ(c.info.hint, c.hint);
  }
  for (const auto kind : {NativeLocationKind::Home, NativeLocationKind::Gallery, NativeLocationKind::ThisPc,
                          NativeLocationKind::Network}) {
    // Each of these pages announces a search of its own instead of claiming to search the current
    // folder.
    EXPECT_NE(native_search_box_accessibility_label(kind), native_text("search.current_folder"));
  }
}

TEST(TextFieldAccessibility, ThePasswordFieldNeverExposesItsCharacters) {
  // This function takes no text, unlike the ones for the other fields, so the description has no
  // password to carry.
  const NativeWidgetInfo info = native_network_credential_password_text_edit_widget_info();
  EXPECT_EQ(info.label, native_text("common.password"));
  // Absent, not empty: an empty value would tell a reader that the field holds no text.
  EXPECT_FALSE(info.value.has_value());
  EXPECT_FALSE(info.previous_value.has_value());
  EXPECT_FALSE(info.hint.has_value());

  // Describing the field over a node that held a text takes that text away.
  NativeAccessibilityTree tree;
  tree.set_active(true);
  tree.begin_frame();
  // Node 7 first gets a text value, so that the checks below prove the description removes it and
  // does not merely fail to add one.
  native_text_edit_accessibility(tree, 7, "password-input", "s3cret", true);
  native_apply_widget_info(tree, 7, info);
  const NativeAccessibilityNode* node = tree.find(7);
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(node->text_value.has_value());
  EXPECT_EQ(node->label, native_text("common.password"));
  EXPECT_EQ(node->role, NativeAccessibilityRole::TextField);

  // Node 8 has not been described before; applying the info is enough to create it.
  native_apply_widget_info(tree, 8, native_address_bar_text_edit_widget_info_with_text("/a"));
  EXPECT_EQ(tree.find(8)->text_value, "/a");
  EXPECT_EQ(tree.find(8)->hint, "");
}

}  // namespace
}  // namespace quillmere::native
