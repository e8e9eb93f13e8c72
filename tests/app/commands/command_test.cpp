/*
 * Checks the application's commands and the ways they are looked up: by position, by keyboard
 * shortcut and by macOS menu tag. A chosen menu item's tag is turned back into a command and put
 * in a queue, which is then drained. The queue is reached through free functions and shared by the
 * tests, so those that use it empty it first. The fixed counts here must change along with the
 * list of commands.
 */
#include "native/commands/command.h"

#include <gtest/gtest.h>

#include <set>

#include "native/commands/keyboard_shortcut.h"
#include "native/commands/menu_command_queue.h"

namespace quillmere::native {
namespace {

using K = NativeCommandKind;

TEST(NativeQuillmereCommand, FixedOrderAndNames) {
  // A command inserted in the middle shifts the anchors after it, so a few positions are enough to
  // notice it.
  const struct {
    std::size_t position;
    const char* name;
  } anchors[] = {{0, "Back"},           {12, "SwitchToTab"},       {25, "SelectNextItem"},
                 {44, "MoveFileListFocus"}, {53, "SelectAll"},     {62, "Delete"},
                 {80, "ExtractAll"},    {90, "CancelLatestPending"}, {100, "SetDetailsView"},
                 {107, "SetContentView"}, {108, "FocusNextControl"}, {109, "FocusPreviousControl"}};
  for (const auto& anchor : anchors) {
    const auto kind = native_command_kind_at(anchor.position);
    ASSERT_TRUE(kind) << anchor.position;
    EXPECT_EQ(native_command_kind_name(*kind), anchor.name);
  }
  EXPECT_FALSE(native_command_kind_at(110));
  // A set drops duplicates, so 110 entries mean that no two commands share a name.
  std::set<std::string_view> names;
  for (const auto kind : native_all_command_kinds()) names.insert(native_command_kind_name(kind));
  EXPECT_EQ(names.size(), 110u);
}

TEST(NativeQuillmereCommand, ValuesAndDebugText) {
  EXPECT_EQ(native_command_debug_text(NativeQuillmereCommand::switch_to_tab(3)), "SwitchToTab(3)");
  EXPECT_EQ(native_command_debug_text(NativeQuillmereCommand::move_file_list_focus(true)), "MoveFileListFocus(true)");
  EXPECT_EQ(native_command_debug_text(NativeQuillmereCommand::move_file_list_focus_to_edge(false)),
            "MoveFileListFocusToEdge(false)");
  EXPECT_EQ(native_command_debug_text(NativeQuillmereCommand::move_navigation_tree_focus(false)),
            "MoveNavigationTreeFocus(false)");
  EXPECT_EQ(native_command_debug_text(K::Refresh), "Refresh");
  EXPECT_NE(NativeQuillmereCommand::switch_to_tab(1), NativeQuillmereCommand::switch_to_tab(2));
  EXPECT_EQ(NativeQuillmereCommand(K::Copy), NativeQuillmereCommand(K::Copy));
  // Each true adds one, which counts the kinds that carry a value, such as a tab number or a
  // direction.
  int valued = 0;
  for (const auto kind : native_all_command_kinds()) valued += native_command_kind_has_value(kind);
  EXPECT_EQ(valued, 4);
}

TEST(NativeCommandKeyboardShortcut, LabelsKeysAndFlags) {
  const auto back = native_command_keyboard_shortcut(K::Back);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (NativeCommandKeyboardShortcut{"⌘[", "Alt+Left", U'[', false, false, false, true}));

  // The key equivalent goes with the macOS label, not the Windows one: Open has o from ⌘O although
  // Windows shows Enter. It is the lower-case letter even where Shift is part of the shortcut, as
  // in z for Redo.
  const struct {
    NativeCommandKind kind;
    const char* macos;
    const char* windows;
    char32_t key;
  } rows[] = {
      {K::Open, "⌘O", "Enter", U'o'},
      {K::Redo, "⇧⌘Z", "Ctrl+Y", U'z'},
      {K::Delete, "⌘⌫", "Delete", native_key_equivalent_forward_delete},
      {K::Properties, "⌘I", "Alt+Enter", U'i'},
      {K::FolderOptions, "⌘J", "Ctrl+Shift+O", U'j'},
      {K::TogglePreviewPane, "⇧⌘P", "Alt+P", U'p'},
      {K::Up, "⌘↑", "Alt+Up", native_key_equivalent_up_arrow},
      {K::CancelLatestPending, "Esc", "Esc", U'\x1b'},
  };
  for (const auto& row : rows) {
    const auto shortcut = native_command_keyboard_shortcut(row.kind);
    ASSERT_TRUE(shortcut) << native_command_kind_name(row.kind);
    EXPECT_EQ(shortcut->macos_label, row.macos);
    EXPECT_EQ(shortcut->windows_label, row.windows);
    EXPECT_EQ(shortcut->key_equivalent, row.key);
  }
  const auto details_pane = native_command_keyboard_shortcut(K::ToggleDetailsPane);
  EXPECT_TRUE(details_pane->option && details_pane->shift && !details_pane->command && !details_pane->control);

  // Switching to a tab has no shortcut in this table, neither with 1 nor with 9.
  EXPECT_FALSE(native_command_keyboard_shortcut(NativeQuillmereCommand::switch_to_tab(1)));
  EXPECT_FALSE(native_command_keyboard_shortcut(NativeQuillmereCommand::switch_to_tab(9)));
  int with_shortcut = 0;
  for (const auto kind : native_all_command_kinds()) with_shortcut += native_command_keyboard_shortcut(kind).has_value();
  EXPECT_EQ(with_shortcut, 41);
}

TEST(NativeMenuCommandQueue, FirstInFirstOutAndDrainedOnce) {
  // Throws away what an earlier test may have left in the queue.
  native_drain_macos_system_menu_commands();
  native_enqueue_macos_system_menu_command(K::Refresh);
  native_enqueue_macos_system_menu_command(NativeQuillmereCommand::switch_to_tab(2));
  native_enqueue_macos_system_menu_command(K::Copy);
  const auto drained = native_drain_macos_system_menu_commands();
  ASSERT_EQ(drained.size(), 3u);
  EXPECT_EQ(drained[0], NativeQuillmereCommand(K::Refresh));
  EXPECT_EQ(drained[1], NativeQuillmereCommand::switch_to_tab(2));
  EXPECT_EQ(drained[2], NativeQuillmereCommand(K::Copy));
  EXPECT_TRUE(native_drain_macos_system_menu_commands().empty());
}

TEST(NativeMacosSystemMenuTarget, TagsMapBothWaysAndOthersAreIgnored) {
  std::set<std::uint16_t> tags;
  for (const auto kind : native_all_command_kinds()) {
    const auto tag = native_macos_system_menu_tag_for_command(kind);
    // Not every command has a menu tag; those without one are passed over.
    if (!tag) continue;
    tags.insert(*tag);
    EXPECT_EQ(native_macos_system_menu_command_for_tag(*tag), NativeQuillmereCommand(kind));
  }
  // Together with the lowest and highest tag below, 37 different tags mean that 40001 to 40037 has
  // no gap.
  EXPECT_EQ(tags.size(), 37u);
  EXPECT_EQ(*tags.begin(), 40001);
  EXPECT_EQ(*tags.rbegin(), 40037);
  EXPECT_EQ(native_macos_system_menu_tag_for_command(K::Redo), 40037);
  EXPECT_EQ(native_macos_system_menu_tag_for_command(K::ShowAbout), 40033);

  const auto target = native_macos_system_menu_action_target();
  EXPECT_EQ(target, native_macos_system_menu_action_target());
  native_drain_macos_system_menu_commands();
  // The handle is cast back to the target's type so that the handler can be called directly,
  // without a menu.
  const auto* menu_target = reinterpret_cast<const NativeMacosSystemMenuTarget*>(target);
  // 40000 and 40038 lie just outside the range; of the five tags, 40006 alone is known and queues
  // Refresh.
  for (const std::int64_t tag : {40000, 40006, 40038, -1, 0}) menu_target->menu_item_selected(tag);
  const auto queued = native_drain_macos_system_menu_commands();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0], NativeQuillmereCommand(K::Refresh));
}

}  // namespace
}  // namespace quillmere::native

#include <thread>

namespace quillmere::native {
namespace {

TEST(NativeMenuCommandQueue, SafeFromSeveralThreads) {
  native_drain_macos_system_menu_commands();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) native_enqueue_macos_system_menu_command(NativeCommandKind::Refresh);
    });
  }
  // Four threads add 500 commands each while this one drains, so the loop ends once 2000 have come
  // out.
  std::size_t drained = 0;
  while (drained < 2000) drained += native_drain_macos_system_menu_commands().size();
  // A std::thread must be joined before it is destroyed, or the program is terminated. After the
  // join nothing more can be added, so the last drain shows that there were no extra commands.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(drained, 2000u);
  EXPECT_TRUE(native_drain_macos_system_menu_commands().empty());
}

}  // namespace
}  // namespace quillmere::native
