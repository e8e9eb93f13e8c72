/*
 * Checks context menus as plain data, with nothing drawn: a state goes in, and labels, order,
 * grouping and enabled flags are compared with literal values. The file list menu comes in two
 * parts made from the same state, a strip of five buttons and a list of rows below it. The Trash
 * and navigation menus are built as items first and then turned into visual rows, which add glyphs
 * and group starts. Glyphs and icons are also looked up by command alone, with fallbacks for
 * commands that have none.
 */
#include "native/context_menu/context_menu_items.h"

#include <gtest/gtest.h>

#include "app/preview_details/english_texts.h"

namespace quillmere::native {
namespace {

using K = NativeCommandKind;
using State = NativeContextMenuState;

// The rows as "label" for enabled and "(label)" for disabled ones, "|" for
// a separator above.
std::string rows_text(const std::vector<NativeContextMenuVisualItem>& rows) {
  // Folds a whole menu into one string, so that a single comparison covers labels, order,
  // separators and enabled flags. Enabled A, disabled B and a C that starts a group give "A, (B) |
  // C".
  std::string text;
  for (const auto& row : rows) {
    // No mark goes before the first row, so its starts_group does not show in the text.
    if (!text.empty()) text += row.starts_group ? " | " : ", ";
    text += row.enabled ? row.label : "(" + row.label + ")";
  }
  return text;
}

TEST(ContextMenuItems, FileListRowsForEachSituation) {
  // Flags left out of a state are false, so each case names just what sets it apart. Paste follows
  // the location and not the selection: it is enabled in a folder with nothing selected, and
  // disabled on This PC with a volume selected. Undo and Redo come as a pair as soon as one of
  // them is possible, the other one disabled. Eject is a row of its own that appears for a mounted
  // volume.
  struct Case {
    const char* name;
    State state;
    bool pinned;
    std::string rows;
  } cases[] = {
      {"nothing selected in a folder",
       {.location_is_folder = true},
       false,
       "New folder, New Text Document | (Open), (Open in new tab), (Open in new window), (Open With) | (Copy as path), "
       "(Create shortcut), Paste | (Pin to Quick access), (Add to Favorites), (Compress to ZIP file), (Extract All), "
       "(Move to Trash) | (Properties) | Refresh"},
      {"only redo possible",
       {.location_is_folder = true, .can_redo = true},
       false,
       "New folder, New Text Document | (Open), (Open in new tab), (Open in new window), (Open With) | (Copy as path), "
       "(Create shortcut), Paste, (Undo), Redo | (Pin to Quick access), (Add to Favorites), (Compress to ZIP file), "
       "(Extract All), (Move to Trash) | (Properties) | Refresh"},
      {"two folders selected",
       {.has_selection = true, .location_is_folder = true},
       false,
       "New folder, New Text Document | Open, (Open in new tab), (Open in new window), Open With | Copy as path, "
       "Create shortcut, Paste | Pin to Quick access, (Add to Favorites), Compress to ZIP file, (Extract All), "
       "Move to Trash | Properties | Refresh"},
      {"a pinned volume on This PC",
       {.has_selection = true, .single_item_outside_trash = true, .single_mounted_volume_selected = true},
       true,
       "New folder, New Text Document | Open, (Open in new tab), (Open in new window), Open With | Copy as path, "
       "Create shortcut, (Paste) | Unpin from Quick access, Eject, (Add to Favorites), Compress to ZIP file, "
       "(Extract All), Move to Trash | Properties | Refresh"},
      {"one archive",
       {.has_selection = true,
        .single_item_outside_trash = true,
        .location_is_folder = true,
        .single_extractable_archive = true,
        .can_undo = true},
       false,
       "New folder, New Text Document | Open, (Open in new tab), (Open in new window), Open With | Copy as path, "
       "Create shortcut, Paste, Undo, (Redo) | Pin to Quick access, (Add to Favorites), Compress to ZIP file, "
       "Extract All, Move to Trash | Properties | Refresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pinned flag swaps the label "Pin to Quick access" for "Unpin from Quick access" in the
    // same place; it adds no row.
    const auto rows = native_file_list_context_menu_list_visual_items(c.state, c.pinned);
    EXPECT_EQ(rows_text(rows), c.rows);
    // The compact strip has these.
    for (const auto& row : rows) {
      // Deleting is offered in both the strip and the list, so just four of the strip's five
      // commands are refused here. The numbers agree: twenty items less these four are the sixteen
      // rows of the first case.
      EXPECT_NE(row.command.kind, K::Cut);
      EXPECT_NE(row.command.kind, K::Copy);
      EXPECT_NE(row.command.kind, K::Share);
      EXPECT_NE(row.command.kind, K::StartRename);
    }
  }
  // Before the strip takes its four, the list holds all twenty (and Undo,
  // Redo, Eject where they apply).
  EXPECT_EQ(native_context_menu_items(State{}).size(), 20u);
  // can_undo alone brings in both Undo and Redo, and the volume brings in Eject: 20 + 2 + 1 = 23.
  EXPECT_EQ(native_context_menu_items(State{.single_mounted_volume_selected = true, .can_undo = true}).size(), 23u);
}

// Buttons are disabled but never left out, so each one keeps its place whatever is selected.
// Rename, the third, needs a single item outside the Trash; the other four need just a selection.
TEST(ContextMenuItems, TheCompactStripAlwaysHasFiveButtons) {
  struct Case {
    State state;
    std::vector<bool> enabled;
  } cases[] = {
      {{}, {false, false, false, false, false}},
      {{.has_selection = true}, {true, true, false, true, true}},
      {{.has_selection = true, .single_item_outside_trash = true}, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    const auto buttons = native_context_menu_compact_commands(c.state);
    ASSERT_EQ(buttons.size(), 5u);
    // Commands and flags are gathered apart: the commands must be the same in each case, while the
    // flags differ.
    std::vector<K> kinds;
    std::vector<bool> enabled;
    for (const auto& button : buttons) {
      kinds.push_back(button.command.kind);
      enabled.push_back(button.enabled);
    }
    EXPECT_EQ(kinds, (std::vector<K>{K::Cut, K::Copy, K::StartRename, K::Share, K::Delete}));
    EXPECT_EQ(enabled, c.enabled);
  }
  EXPECT_EQ(native_context_menu_compact_commands(State{})[4].label, "Move to Trash");
}

TEST(ContextMenuItems, TrashRows) {
  // The five flags stand in the order in which the function takes them. All are bool, so a swapped
  // pair would still compile.
  struct Case {
    const char* name;
    bool selection, restorable, items, undo, redo;
    std::string rows;
  } cases[] = {
      {"an empty Trash", false, false, false, false, false,
       "(Restore) | (Cut) | (Delete permanently) | (Properties) | (Restore all items), (Empty Trash) | Refresh"},
      {"a restorable selection with undo", true, true, true, true, false,
       "Restore | Cut | Delete permanently | Properties | Restore all items, Empty Trash | Undo, (Redo) | Refresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto items = native_trash_context_menu_items(c.selection, c.restorable, c.items, c.undo, c.redo);
    EXPECT_EQ(rows_text(native_context_menu_visual_items(items)), c.rows);
  }
  // Without undo or redo the pair is left out altogether, which leaves seven items; the second
  // case above shows nine.
  EXPECT_EQ(native_trash_context_menu_items(false, false, false, false, false).size(), 7u);
  // Delete permanently carries the plain Delete: the dispatch deletes for good in the Trash.
  EXPECT_EQ(native_trash_context_menu_items(true, true, true, false, false)[2].command.kind, K::Delete);
}

TEST(ContextMenuItems, NavigationFolderMenus) {
  const auto folder = native_folder_navigation_context_menu_items();
  ASSERT_EQ(folder.size(), 6u);
  EXPECT_EQ(rows_text(native_context_menu_visual_items(folder)),
            "New folder | Copy path only, Copy folder, Paste | Delete folder, Add to Favorites");
  // Add to Favorites rides on the pin command, with the pin's glyph.
  EXPECT_EQ(folder[5].command.kind, K::PinToQuickAccess);
  // The visual rows keep the order of the items, so index 5 means the same entry in both lists.
  EXPECT_EQ(native_context_menu_visual_items(folder)[5].glyph, "\xE2\x98\x85");
  const auto quick_access = native_quick_access_navigation_context_menu_items();
  ASSERT_EQ(quick_access.size(), 7u);
  EXPECT_EQ(quick_access.back().command.kind, K::UnpinFromQuickAccess);
  EXPECT_EQ(quick_access.back().label, "Unpin from Quick access");
  // This menu is built without a state, so there is nothing that could disable one of its items.
  for (const auto& item : quick_access) EXPECT_TRUE(item.enabled);
}

TEST(ContextMenuItems, IconsAndGlyphsOfCommandsWithoutTheirOwn) {
  // A command with no entry of its own still gets a glyph and a group, so a row for it can be
  // drawn and sorted into place.
  EXPECT_EQ(native_context_menu_visual_metadata(K::Back).glyph, "cmd");
  EXPECT_EQ(native_context_menu_visual_metadata(K::Back).group, 6);
  EXPECT_EQ(native_context_menu_list_icon_for(K::AddToFavorites), NativeContextMenuListIconAssetId::PinToQuickAccess);
  // An empty result is a normal answer: the row has no icon image, and its glyph is drawn instead.
  EXPECT_FALSE(native_context_menu_list_icon_for(K::Undo));
  EXPECT_EQ(native_context_menu_compact_icon_for(K::StartRename), NativeContextMenuCompactIconAssetId::Rename);
  // Paste belongs to the list and not to the strip, so it has no strip icon.
  EXPECT_FALSE(native_context_menu_compact_icon_for(K::Paste));
}

}  // namespace
}  // namespace quillmere::native
