/*
 * Checks the content of the command bar and its menus as plain data, with no window drawn. A set
 * of availability flags goes in, and items with label, command and enabled state come out; the
 * tables below fix their order and which flag turns on which item. The last tests cover the filter
 * menu, the marks put before a label, and the width a text button gets from its characters. Labels
 * are compared as English text.
 */
#include "native/command_bar/command_bar_items.h"

#include <gtest/gtest.h>

#include "app/preview_details/english_texts.h"

namespace quillmere::native {
namespace {

using K = NativeCommandKind;
using Flags = NativeCommandBarAvailability;

// Reduces the buttons to their enabled states, in bar order, so a whole bar can be compared with
// one line of a table.
std::vector<bool> enabled_of(const std::array<NativeCommandBarItem, 10>& items) {
  std::vector<bool> enabled;
  for (const auto& item : items) enabled.push_back(item.enabled);
  return enabled;
}

TEST(CommandBarItems, TenButtonsInOrderWithTheirIdentifiers) {
  const auto items = native_command_bar_primary_items(Flags{});
  // An identifier joins the button's sort with its command; the three buttons that open a menu
  // carry no command and end in None.
  const std::vector<std::string> ids = {"command-bar-Command-Some(NewFolder)",   "command-bar-Command-Some(Cut)",
                                        "command-bar-Command-Some(Copy)",        "command-bar-Command-Some(Paste)",
                                        "command-bar-Command-Some(StartRename)", "command-bar-Command-Some(Share)",
                                        "command-bar-Command-Some(Delete)",      "command-bar-ViewMenu-None",
                                        "command-bar-FilterMenu-None",           "command-bar-MoreMenu-None"};
  const std::vector<std::string> labels = {"New",   "Cut",    "Copy", "Paste",  "Rename",
                                           "Share", "Delete", "View", "Filter", "..."};
  // The hover texts say what the button does to what, without its keys.
  const std::vector<std::string> tooltips = {
      "Create a new folder",   "Cut selected items",    "Copy selected items", "Paste from this app or other apps",
      "Rename selected item",  "Share selected items",  "Delete selected items", "Change view mode",
      "Filter current view",   "More commands"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(native_command_bar_accessibility_id(items[i]), ids[i]);
    EXPECT_EQ(items[i].label, labels[i]);
    EXPECT_EQ(items[i].tooltip, tooltips[i]);
    // Only the six item commands and More show their icon alone.
    EXPECT_EQ(items[i].icon_only, (i >= 1 && i <= 6) || i == 9);
  }
  // The label of the last button is just dots, so its accessibility label is the hover text
  // instead; Cut is named by its label.
  EXPECT_EQ(native_command_bar_accessibility_label(items[9]), "More commands");
  EXPECT_EQ(native_command_bar_accessibility_label(items[1]), "Cut");
}

// New, View, Filter and More stay enabled with no flags at all. Cut, Copy, Share and Delete follow
// any_selected, Paste follows location_is_folder, and Rename follows single_editable: with two
// items selected in a folder, Rename is the one button left off.
TEST(CommandBarItems, EnableRulesFollowTheFlags) {
  struct Case {
    const char* name;
    Flags flags;
    std::vector<bool> enabled;  // New Cut Copy Paste Rename Share Delete View Filter More
  } cases[] = {
      {"nothing selected, not a folder", {}, {1, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
      {"a folder, nothing selected", {.location_is_folder = true}, {1, 0, 0, 1, 0, 0, 0, 1, 1, 1}},
      {"two selected", {.any_selected = true, .location_is_folder = true}, {1, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
      {"one selected", {.any_selected = true, .single_editable = true}, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
      {"every flag", {true, true, true, true, true, true}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(enabled_of(native_command_bar_primary_items(c.flags)), c.enabled);
  }
}

// The rows keep the same order whatever the flags, which show in the enabled states. Connecting
// and disconnecting a drive, the folder options and Refresh are on in each case. The archive and
// volume flags act alone: without any_selected, the archive flag turns on ExtractAll but leaves
// Open off.
TEST(CommandBarItems, MoreMenuRowsAndTheirFlags) {
  const auto none = native_command_bar_more_menu_items(Flags{});
  ASSERT_EQ(none.size(), 12u);
  const std::vector<K> order = {K::Open,
                                K::OpenWith,
                                K::PinToQuickAccess,
                                K::MapNetworkDrive,
                                K::DisconnectNetworkDrive,
                                K::EjectDrive,
                                K::Properties,
                                K::FolderOptions,
                                K::CompressToZip,
                                K::ExtractAll,
                                K::Refresh,
                                K::CancelLatestPending};
  struct Case {
    const char* name;
    Flags flags;
    std::vector<bool> enabled;
  } cases[] = {
      {"nothing", {}, {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0}},
      {"a selection", {.any_selected = true}, {1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0}},
      {"a pending operation", {.operation_pending = true}, {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1}},
      {"one archive", {.extractable_archive_selected = true}, {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0}},
      {"one volume", {.ejectable_volume_selected = true}, {0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto items = native_command_bar_more_menu_items(c.flags);
    std::vector<bool> enabled;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].command.kind, order[i]);
      enabled.push_back(items[i].enabled);
    }
    EXPECT_EQ(enabled, c.enabled);
  }
  EXPECT_EQ(none[0].label, "Open");
  EXPECT_EQ(none[3].label, "Connect to Server...");
  EXPECT_EQ(none[11].label, "Cancel");
  // Shortcuts are shown as this platform writes them.
  const auto shortcut_of = [&](std::size_t row) {
    return none[row].shortcut.value_or("<none>");
  };
  EXPECT_EQ(shortcut_of(0), "Enter");
  EXPECT_EQ(shortcut_of(1), "<none>");
  EXPECT_EQ(shortcut_of(3), "Ctrl+K");  // the key that connects, not the Mac's
  EXPECT_EQ(shortcut_of(7), "Ctrl+Shift+O");
  EXPECT_EQ(shortcut_of(10), "F5");
}

TEST(CommandBarItems, FilterRowsMarkTheCurrentFilter) {
  const auto items = native_command_bar_filter_menu_items(NativeContentFilter::Pictures);
  ASSERT_EQ(items.size(), 7u);
  const std::vector<std::string> labels = {"All",      "Folders",     "Documents", "Pictures",
                                           "Archives", "Source code", "Other"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].label, labels[i]);
    // Ties the mark to the row's own filter, not to its position.
    EXPECT_EQ(items[i].selected, items[i].filter == NativeContentFilter::Pictures);
    EXPECT_TRUE(items[i].enabled);
  }
  // An unchecked filter label stays bare, but an unchecked check box label is indented by two
  // spaces.
  EXPECT_EQ(native_command_bar_checked_label("Pictures", true), "\xE2\x9C\x93 Pictures");
  EXPECT_EQ(native_command_bar_checked_label("All", false), "All");
  EXPECT_EQ(native_command_bar_check_box_label("Hidden items", false), "  Hidden items");
}

// The width adds up the characters and 46 for the rest, and is never less than 88. A space counts
// 4, an ordinary character 7 and a CJK one 14: "Filter by kind" gives 2 * 4 + 12 * 7 + 46 = 138,
// while "New" gives 67 and is raised to 88. The height is 26 throughout.
TEST(CommandBarItems, TextButtonWidthCountsWideAndSpaceCharacters) {
  struct Case {
    std::string text;
    float width;
  } cases[] = {
      {"", 88},
      {"New", 88},                          // 21 + 46 below the minimum
      {"Filter by kind", 2 * 4 + 12 * 7 + 46},  // two spaces
      {"\xE6\x96\xB0\xE5\xBB\xBA", 88},     // two CJK characters: 28 + 46
      {"\xE8\xA1\xA8\xE7\xA4\xBA\xE6\x96\xB9\xE6\xB3\x95", 4 * 14 + 46},
      {"a\xE3\x80\x80"
       "b",
       88},  // the ideographic space counts 4
      {std::string(20, 'x'), 20 * 7 + 46},
      {"\xFF\xFE", 88},  // broken bytes count one each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(native_command_bar_text_button_size_for_label(c.text), (NativeCommandBarButtonSize{c.width, 26}));
  }
}

}  // namespace
}  // namespace quillmere::native
