// The menu bar as data, and its commands' way to the frame loop.

#include "native/commands/menu_bar.h"

#include <gtest/gtest.h>

#include "native/commands/menu_command_queue.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using K = NativeCommandKind;

// The rest of the code finds menus and items by position, so their order counts as much as their
// labels: an item put in the middle of a menu shifts every later row of the table below.
TEST(MenuBar, FiveMenusWithTheirItemsAndKeyEquivalents) {
  const auto groups = native_macos_system_menu_groups();
  // A fatal check, since groups[0] to groups[4] are read straight after it.
  ASSERT_EQ(groups.size(), 5u);
  const std::vector<std::string> titles = {groups[0].title, groups[1].title, groups[2].title, groups[3].title,
                                           groups[4].title};
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Window", "Help"}));
  EXPECT_EQ(groups[0].items.size(), 7u);
  EXPECT_EQ(groups[1].items.size(), 11u);
  EXPECT_EQ(groups[2].items.size(), 15u);
  EXPECT_EQ(groups[3].items.size(), 7u);
  ASSERT_EQ(groups[4].items.size(), 1u);
  EXPECT_EQ(groups[4].items[0].label, "Quillmere");
  EXPECT_EQ(groups[4].items[0].command, NativeQuillmereCommand(K::ShowAbout));

  // Every item with a command has a tag, so that choosing it reaches the window.
  for (const auto& group : groups) {
    for (const auto& item : group.items) {
      SCOPED_TRACE(item.label);
      // An item with no command must be disabled, and a disabled item must have none. "Show" and
      // "Group by" in the View menu are such items.
      EXPECT_EQ(item.enabled, item.command.has_value());
      if (item.command) {
        EXPECT_TRUE(native_macos_system_menu_tag_for_command(*item.command).has_value());
      }
    }
  }

  // group and item count from zero, so {2, 14} is the last of the fifteen View items. shift is
  // compared just for items that have a shortcut.
  struct Expected {
    std::size_t group, item;
    std::optional<K> command;
    char32_t key;  // 0: no key equivalent
    bool shift;
  };
  const Expected rows[] = {
      {0, 0, K::Back, U'[', false},
      {0, 2, K::Up, native_key_equivalent_up_arrow, false},
      {0, 4, K::NewTextDocument, 0, false},
      {0, 5, K::NewFolder, U'n', true},
      {0, 6, K::Refresh, native_key_equivalent_f5, false},
      {1, 0, K::Undo, 0, false},  // the command's shortcut is not attached
      {1, 1, K::Redo, 0, false},
      {1, 8, K::Delete, native_key_equivalent_forward_delete, false},
      {1, 10, K::CancelLatestPending, U'\x1b', false},
      {2, 0, K::Refresh, native_key_equivalent_f5, false},
      {2, 3, K::SetExtraLargeIconsView, U'1', true},
      {2, 11, std::nullopt, 0, false},  // Show
      {2, 13, std::nullopt, 0, false},  // Group by
      {2, 14, K::FolderOptions, U'j', false},
      {3, 4, K::PreviousTab, U'\t', true},
      {3, 6, K::CloseWindow, native_key_equivalent_f4, false},
  };
  for (const Expected& row : rows) {
    const NativeMacosSystemMenuItem& item = groups[row.group].items[row.item];
    SCOPED_TRACE(item.label);
    EXPECT_EQ(item.command, row.command ? std::optional<NativeQuillmereCommand>(*row.command) : std::nullopt);
    // A missing shortcut reads as key 0, so a row with key 0 asks for an item that has none, as
    // with Undo.
    EXPECT_EQ(item.shortcut ? item.shortcut->key_equivalent : 0, row.key);
    if (item.shortcut) {
      EXPECT_EQ(item.shortcut->shift, row.shift);
    }
  }
  EXPECT_EQ(groups[2].items[11].label, native_text("menu.display"));
}

TEST(MenuBar, AMenuAlreadyShownIsNotAddedTwice) {
  // The arguments are titles already in the bar, in any order. What remains keeps the order of the
  // full bar.
  const auto groups = native_macos_system_menu_groups_to_install({"Help", "Edit"});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].title, "File");
  EXPECT_EQ(groups[1].title, "View");
  EXPECT_EQ(groups[2].title, "Window");
}

// The queue is shared by the whole process, so the test empties it first; a command left by
// another test would otherwise lead the result.
TEST(MenuBar, ChosenItemsReachTheQueueInOrder) {
  (void)native_drain_macos_system_menu_commands();
  const NativeMacosSystemMenuTarget target;
  // Refresh from the File menu and from the View menu: the same tag.
  const auto refresh_tag = native_macos_system_menu_tag_for_command(K::Refresh);
  ASSERT_TRUE(refresh_tag);
  // Six tags go in and three commands come out: a tag that stands for no command is dropped
  // without an error, and the commands around it keep their order.
  for (std::int64_t tag : {std::int64_t{*refresh_tag}, std::int64_t{40000}, std::int64_t{40038}, std::int64_t{0},
                           std::int64_t{40001}, std::int64_t{40037}}) {
    target.menu_item_selected(tag);
  }
  EXPECT_EQ(native_drain_macos_system_menu_commands(),
            (std::vector<NativeQuillmereCommand>{K::Refresh, K::Back, K::Redo}));
  // Draining also empties the queue, so a command handed to one frame is not run again by the
  // next.
  EXPECT_TRUE(native_drain_macos_system_menu_commands().empty());
}

}  // namespace
}  // namespace quillmere::native
