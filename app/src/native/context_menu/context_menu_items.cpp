/*
 * Decides which rows the context menus hold, in what order, and which of them are enabled. The
 * builders for the file list, the trash and the navigation pane produce plain items from the state
 * passed in. A later step gives such a list its glyphs and group starts, reading both from one
 * table keyed by command kind. The file list's menu is split in two: a compact row of common
 * commands, and a list that leaves most of those out. Nothing is cached, so labels follow the
 * language at the time of the call.
 */
#include "native/context_menu/context_menu_items.h"

#include <algorithm>

#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

using K = NativeCommandKind;

// Looks the label up at once, so a menu built before a change of language keeps its old texts.
NativeContextMenuItem entry(NativeCommandKind command, const char* key, bool enabled = true) {
  return {command, native_text(key), enabled};
}

// The rows that take their items away.
bool takes_items_away(NativeCommandKind kind) {
  // Used by both the item list and the compact row, so that a selected connection loses the same
  // commands in each.
  return kind == K::Cut || kind == K::StartRename || kind == K::Delete;
}

bool left_to_compact_row(NativeCommandKind kind) {
  // Delete is not named here although the compact row has it too, so it appears in both places.
  return kind == K::Share || kind == K::Cut || kind == K::Copy || kind == K::StartRename;
}

}  // namespace

// Commands that do not apply to the selection are mostly kept and disabled, so rows hold their
// places. Undo, Redo and the row that ends a connection are added only when they apply, and a
// selected connection has rows removed.
std::vector<NativeContextMenuItem> native_context_menu_items(const NativeContextMenuState& state) {
  const bool any = state.has_selection;
  std::vector<NativeContextMenuItem> items{
      entry(K::NewFolder, "command.new_folder"),
      entry(K::NewTextDocument, "command.new_text_document"),
      entry(K::Open, "command.open", any),
      entry(K::OpenInNewTab, "command.open_in_new_tab", state.single_folder_selected),
      entry(K::OpenInNewWindow, "command.open_in_new_window", state.single_folder_selected),
      entry(K::OpenWith, "command.open_with", any),
      entry(K::Cut, "command.cut", any),
      entry(K::Copy, "command.copy", any),
      entry(K::Share, "command.share", any),
      entry(K::CopyAsPath, "command.copy_as_path", any),
      entry(K::CreateShortcut, "command.create_shortcut", any),
      entry(K::Paste, "command.paste", state.location_is_folder),
      entry(K::PinToQuickAccess, "command.pin_quick_access", any),
      entry(K::AddToFavorites, "command.add_to_favorites", state.single_folder_selected),
      entry(K::CompressToZip, "command.compress_zip", any),
      entry(K::ExtractAll, "command.extract_all", state.single_extractable_archive),
      entry(K::StartRename, "command.rename", state.single_item_outside_trash),
      entry(K::Delete, "command.move_to_trash", any),
      entry(K::Properties, "command.get_info", any),
      entry(K::Refresh, "command.refresh"),
  };
  if (state.can_undo || state.can_redo) {
    // Position 12 is just behind Paste, the twelfth row, and before PinToQuickAccess. Adding or
    // removing a row above that point means changing the number, and this step must run before
    // anything else shifts the rows.
    const auto at = items.begin() + 12;
    // Both rows appear as soon as one of them is possible; the other is shown disabled.
    items.insert(at, {entry(K::Undo, "command.undo", state.can_undo), entry(K::Redo, "command.redo", state.can_redo)});
  }
  if (state.single_mounted_volume_selected || state.single_network_share_selected) {
    // Searched for rather than counted, because the pin row is at 12 without Undo and Redo and at
    // 14 with them.
    const auto pin = std::find_if(items.begin(), items.end(),
                                  [](const NativeContextMenuItem& item) { return item.command.kind == K::PinToQuickAccess; });
    // If both flags are set, the mounted volume wins and only the eject row is added.
    const NativeContextMenuItem end_connection = state.single_mounted_volume_selected
                                                     ? entry(K::EjectDrive, "command.eject")
                                                     : entry(K::DisconnectNetworkDrive, "command.disconnect_network_drive");
    if (pin != items.end()) items.insert(pin + 1, end_connection);
  }
  if (state.connection_selected) {
    // Removes Cut, StartRename and Delete altogether instead of disabling them.
    std::erase_if(items, [](const NativeContextMenuItem& item) { return takes_items_away(item.command.kind); });
  }
  return items;
}

std::vector<NativeContextMenuVisualItem> native_file_list_context_menu_list_visual_items(
    const NativeContextMenuState& state, bool all_selected_pinned) {
  std::vector<NativeContextMenuItem> items = native_context_menu_items(state);
  // Runs after the item list is complete, since that step looks for the pin row to place the eject
  // or disconnect row. The row is replaced where it stands, so its position is kept.
  if (all_selected_pinned) {
    for (NativeContextMenuItem& item : items) {
      if (item.command.kind == K::PinToQuickAccess) {
        item = entry(K::UnpinFromQuickAccess, "command.unpin_quick_access", state.has_selection);
      }
    }
  }
  // Must come before the visual rows are made, because group starts depend on the neighbours that
  // are left: with Cut, Copy and Share gone, CopyAsPath becomes the first row of group 2 and
  // carries the start.
  std::erase_if(items, [](const NativeContextMenuItem& item) { return left_to_compact_row(item.command.kind); });
  return native_context_menu_visual_items(items);
}

// The enabled conditions repeat those of the same commands in native_context_menu_items; change
// them together, or the compact row and the list will disagree, as Delete is in both.
std::vector<NativeContextMenuCompactCommand> native_context_menu_compact_commands(const NativeContextMenuState& state) {
  const bool any = state.has_selection;
  std::vector<NativeContextMenuCompactCommand> commands{
      {K::Cut, native_text("command.cut"), native_context_menu_visual_metadata(K::Cut).glyph, any},
      {K::Copy, native_text("command.copy"), native_context_menu_visual_metadata(K::Copy).glyph, any},
      {K::StartRename, native_text("command.rename"), native_context_menu_visual_metadata(K::StartRename).glyph,
       state.single_item_outside_trash},
      {K::Share, native_text("command.share"), native_context_menu_visual_metadata(K::Share).glyph, any},
      {K::Delete, native_text("command.move_to_trash"), native_context_menu_visual_metadata(K::Delete).glyph, any},
  };
  if (state.connection_selected) {
    // Leaves Copy and Share for a connection.
    std::erase_if(commands,
                  [](const NativeContextMenuCompactCommand& item) { return takes_items_away(item.command.kind); });
  }
  return commands;
}

// Delete is the same command kind as in the file list; only its label differs here. Restoring the
// selection has a condition of its own, apart from merely having one, while RestoreAll and
// EmptyTrash depend on the trash holding items and not on the selection.
std::vector<NativeContextMenuItem> native_trash_context_menu_items(bool has_selection, bool can_restore_selection,
                                                                   bool trash_has_items, bool can_undo, bool can_redo) {
  std::vector<NativeContextMenuItem> items{
      entry(K::RestoreFromTrash, "command.restore", can_restore_selection),
      entry(K::Cut, "command.cut", has_selection),
      entry(K::Delete, "command.delete_permanently", has_selection),
      entry(K::Properties, "command.get_info", has_selection),
      entry(K::RestoreAllFromTrash, "command.restore_all", trash_has_items),
      entry(K::EmptyTrash, "command.empty_trash", trash_has_items),
  };
  // Unlike in the file list, the pair goes near the end, just before Refresh, so a plain append is
  // enough.
  if (can_undo || can_redo) {
    items.push_back(entry(K::Undo, "command.undo", can_undo));
    items.push_back(entry(K::Redo, "command.redo", can_redo));
  }
  items.push_back(entry(K::Refresh, "command.refresh"));
  return items;
}

// Takes no selection state, so every row is enabled. PinToQuickAccess is labelled with the key
// that the file list uses for AddToFavorites, so the label does not tell which command a row runs.
std::vector<NativeContextMenuItem> native_folder_navigation_context_menu_items(bool connection) {
  std::vector<NativeContextMenuItem> items{
      entry(K::NewFolder, "command.new_folder"),      entry(K::CopyAsPath, "command.copy_path_only"),
      entry(K::Copy, "command.copy_folder"),          entry(K::Paste, "command.paste"),
      entry(K::Delete, "command.delete_folder"),      entry(K::PinToQuickAccess, "command.add_to_favorites"),
  };
  // Testing for Delete alone is enough, as this list has no Cut or StartRename.
  if (connection) std::erase_if(items, [](const NativeContextMenuItem& item) { return item.command.kind == K::Delete; });
  return items;
}

std::vector<NativeContextMenuItem> native_quick_access_navigation_context_menu_items(bool connection) {
  std::vector<NativeContextMenuItem> items = native_folder_navigation_context_menu_items(connection);
  // Falls in group 3 like the pin row before it, so no new group starts between them.
  items.push_back(entry(K::UnpinFromQuickAccess, "command.unpin_quick_access"));
  return items;
}

// Yields one row per item in the same order, and none for an empty list. Filter or reorder the
// items before calling this, not after, or the group starts will no longer fit.
std::vector<NativeContextMenuVisualItem> native_context_menu_visual_items(const std::vector<NativeContextMenuItem>& items) {
  std::vector<NativeContextMenuVisualItem> rows;
  rows.reserve(items.size());
  std::uint8_t previous = native_context_menu_no_group;
  for (const NativeContextMenuItem& item : items) {
    const NativeContextMenuVisualMetadata metadata = native_context_menu_visual_metadata(item.command);
    // Only neighbours are compared, so groups need not rise: in the trash menu Undo (group 2)
    // after EmptyTrash (group 5) starts a group. The first row does not start one.
    const bool starts = previous != native_context_menu_no_group && previous != metadata.group;
    rows.push_back({metadata.glyph, item.command, item.label, item.enabled, metadata.group, starts});
    previous = metadata.group;
  }
  return rows;
}

// None does not mean that a row cannot be shown: Undo, Redo, NewTextDocument and EjectDrive have
// no icon here but still have a glyph in the metadata.
std::optional<NativeContextMenuListIconAssetId> native_context_menu_list_icon_for(const NativeQuillmereCommand& command) {
  using I = NativeContextMenuListIconAssetId;
  switch (command.kind) {
    case K::Open: return I::Open;
    case K::OpenInNewTab: return I::OpenInNewTab;
    case K::OpenInNewWindow: return I::OpenInNewWindow;
    case K::OpenWith: return I::OpenWith;
    case K::ShowMoreOptions: return I::ShowMoreOptions;
    case K::ShowCompressionOptions: return I::ShowCompressionOptions;
    case K::NewFolder: return I::NewFolder;
    case K::CopyAsPath: return I::CopyAsPath;
    case K::Paste: return I::Paste;
    case K::Delete: return I::Delete;
    case K::CreateShortcut: return I::CreateShortcut;
    case K::PinToQuickAccess:
    case K::AddToFavorites: return I::PinToQuickAccess;
    case K::UnpinFromQuickAccess: return I::UnpinFromQuickAccess;
    case K::Properties: return I::Properties;
    case K::CompressToZip: return I::CompressToZip;
    case K::ExtractAll: return I::ExtractAll;
    case K::CancelLatestPending: return I::CancelLatestPending;
    case K::Refresh: return I::Refresh;
    default: return std::nullopt;
  }
}

// Covers the five kinds that native_context_menu_compact_commands creates; a command added there
// needs a case here to have an icon.
std::optional<NativeContextMenuCompactIconAssetId> native_context_menu_compact_icon_for(
    const NativeQuillmereCommand& command) {
  using I = NativeContextMenuCompactIconAssetId;
  switch (command.kind) {
    case K::Cut: return I::Cut;
    case K::Copy: return I::Copy;
    case K::StartRename: return I::Rename;
    case K::Share: return I::Share;
    case K::Delete: return I::Delete;
    default: return std::nullopt;
  }
}

// The single source of glyphs and group numbers for the compact row and the list. Commands that
// stand next to each other with the same number form one block; giving one of them another number
// splits the block around it.
NativeContextMenuVisualMetadata native_context_menu_visual_metadata(const NativeQuillmereCommand& command) {
  using K = NativeCommandKind;
  switch (command.kind) {
    case K::Open: return {"\xE2\x86\xB5", 1};
    case K::OpenInNewTab: return {"\xEF\xBC\x8B", 1};
    case K::OpenInNewWindow: return {"\xE2\x96\xA3", 1};
    case K::OpenWith: return {"\xE2\x97\xAB", 1};
    case K::ShowMoreOptions: return {"\xE2\x8B\xAF", 6};
    case K::ShowCompressionOptions: return {"\xE2\x96\xB8", 3};
    case K::Share: return {"\xE2\x86\x97", 2};
    case K::NewFolder: return {"+", 0};
    case K::NewTextDocument: return {"txt", 0};
    case K::Cut: return {"\xE2\x9C\x82", 2};
    case K::Copy: return {"\xE2\xA7\x89", 2};
    case K::CopyAsPath: return {"\xE2\x9B\x93", 2};
    case K::Paste: return {"\xE2\x96\xA3", 2};
    case K::Undo: return {"\xE2\x86\xB6", 2};
    case K::Redo: return {"\xE2\x86\xB7", 2};
    case K::RestoreFromTrash: return {"\xE2\x86\xBA", 1};
    case K::RestoreAllFromTrash:
    case K::EmptyTrash: return {"\xE2\x8C\xAB", 5};
    case K::Delete: return {"\xE2\x8C\xAB", 3};
    case K::CreateShortcut: return {"\xE2\x86\xAA", 2};
    case K::PinToQuickAccess:
    case K::AddToFavorites: return {"\xE2\x98\x85", 3};
    case K::UnpinFromQuickAccess: return {"\xE2\x98\x86", 3};
    case K::StartRename: return {"\xE2\x9C\x8E", 3};
    case K::Properties: return {"\xE2\x93\x98", 4};
    case K::CompressToZip: return {"zip", 3};
    case K::CompressToTar: return {"tar", 3};
    case K::CompressToTarGzip: return {"tgz", 3};
    case K::CompressToSevenZip: return {"7z", 3};
    case K::CompressToRar: return {"rar", 3};
    case K::CompressToCpio: return {"cpio", 3};
    case K::CompressToNuPkg: return {"nupkg", 3};
    case K::CompressToUu: return {"uu", 3};
    case K::CompressToXar: return {"xar", 3};
    case K::ExtractAll: return {"\xE2\x87\xB1", 3};
    case K::EjectDrive:
    case K::DisconnectNetworkDrive: return {"\xE2\x8F\x8F", 3};
    case K::CancelLatestPending: return {"\xC3\x97", 5};
    case K::Refresh: return {"\xE2\x86\xBB", 7};
    // A kind without a case still gets a usable row, in the same group as ShowMoreOptions.
    default: return {"cmd", 6};
  }
}

std::string native_context_menu_glyph_text() {
  std::string text;
  // Relies on the kinds being numbered from zero without gaps up to the count. Glyphs shared by
  // several kinds, the default one included, are repeated in the text.
  for (std::size_t kind = 0; kind < native_command_kind_count; ++kind) {
    text += native_context_menu_visual_metadata(static_cast<NativeCommandKind>(kind)).glyph;
  }
  return text;
}

}  // namespace quillmere::native
