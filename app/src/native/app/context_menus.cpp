// The window's right-click menus: the items area of the file view (the
// compact strip of Cut, Copy, Rename, Share and Delete, then the rows), the
// Trash, a folder of the navigation pane or the tree, and a Quick access
// entry. The flags of the items-area menu are read once when it opens (a
// selection of 100,000 is not walked every frame) and again only when the
// selection or the location changes under it. The file-list rows raise their
// commands; the folder menus act on their folder at once.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/command_bar/menu_keyboard.h"
#include "native/context_menu/context_menu_rows.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

using K = NativeCommandKind;

// OpenPopup and BeginPopup must both be given this name within the same ID scope, since the
// toolkit hashes it together with the ID stack.
constexpr const char* kItemsMenuId = "##items-context-menu";

}  // namespace

// Gives nullopt for a command without a list icon; both row loops hand that straight on to the row
// button.
std::optional<NativeIconTexture> NativeQuillmereApp::context_menu_list_icon_texture_for_item(
    const NativeContextMenuVisualItem& item) {
  const std::optional<NativeContextMenuListIconAssetId> icon = native_context_menu_list_icon_for(item.command);
  if (!icon) return std::nullopt;
  return icon_textures.texture_for_asset(*icon);
}

// Takes the snapshot the items-area menu is drawn from. The selection count, the first selected
// path and the location kind also serve as its key: show_context_menu_for_response compares them
// each frame to tell whether the snapshot still holds. With nothing selected, first_selected keeps
// its default.
NativeOpenContextMenuFlags NativeQuillmereApp::open_context_menu_flags() {
  NativeOpenContextMenuFlags flags;
  flags.state = context_menu_state();
  flags.all_selected_pinned = selected_paths_are_quick_access_pinned();
  flags.selection_count = state.selected_paths.size();
  if (!state.selected_paths.empty()) flags.first_selected = state.selected_paths.front();
  flags.location_kind = location_kind;
  // Only show_trash_context_menu reads these two flags, so elsewhere they keep their defaults and
  // the Trash entries are not asked for.
  if (location_kind == NativeLocationKind::Trash) {
    flags.can_restore_selection = can_restore_selected_from_trash();
    flags.trash_has_items = !current_trash_entries_snapshot().entries.empty();
  }
  return flags;
}

// Must be called between BeginPopup and EndPopup, because it closes the popup being drawn. The
// closing does not cut the frame short: the caller still draws its remaining rows and ends the
// popup.
void NativeQuillmereApp::pick_context_menu_command(const NativeQuillmereCommand& command,
                                                   std::vector<NativeQuillmereCommand>& raised) {
  // The two command lists open where the menu was; the rest run with the
  // frame's other commands, once the window is drawn.
  if (command.kind == K::ShowMoreOptions || command.kind == K::ShowCompressionOptions) {
    const ImVec2 at = ImGui::GetMousePos();
    handle_context_menu_command(command, std::pair(at.x, at.y));
  } else {
    raised.push_back(command);
  }
  ImGui::CloseCurrentPopup();
}

// Only records what is wanted; the menu opens later, while the view is drawn. A navigation
// folder's request is taken by show_folder_navigation_context_menu_for_response at the row of that
// folder. An items-area request waits for note_keyboard_context_menu_item to supply the anchor and
// is taken by show_items_area_context_menu.
void NativeQuillmereApp::request_keyboard_context_menu() {
  NativeKeyboardContextMenuState& menu = command_surface.keyboard_menu;
  // An anchor left from an earlier request would open the new menu at the wrong item.
  menu.anchor.reset();
  if (keyboard_focus.focus_region == NativeFocusRegion::NavigationPane) {
    const std::optional<fs::path> folder =
        navigation_pane.navigation_pane_visible ? navigation_tree_active_path() : std::nullopt;
    if (!folder) return;
    // The row takes the keyboard and comes into view; its menu opens there.
    request_navigation_tree_scroll_to_path(*folder);
    menu.request = NativeKeyboardContextMenuRequest{NativeKeyboardMenuTarget::NavigationFolder, *folder};
    return;
  }
  if (keyboard_focus.focus_region != NativeFocusRegion::ItemsView) return;
  NativeKeyboardContextMenuRequest request;
  // The focused item counts only while the view lists it. If the entries cannot be had, it counts
  // as not listed and the selection decides below.
  if (const std::optional<fs::path>& focused = items_view.file_list_keyboard_focus) {
    Result<NativeDisplayedEntries::View> shown = displayed_entries_view();
    const bool listed =
        shown && std::ranges::any_of(shown->entries, [&](const FileEntry& entry) { return entry.path_is(*focused); });
    if (listed) {
      const bool selected =
          std::ranges::any_of(state.selected_paths, [&](const fs::path& path) { return paths_equal(path, *focused); });
      // The menu's commands act on the selection, so the focused item has to be in it. With A, B
      // and C selected and the focus on B, all three stay selected and the menu opens at B; with
      // the focus on D, the selection becomes D alone.
      if (!selected) state.select_path_with_mode(*focused, NativeSelectionMode::Replace);
      request.item = *focused;
    }
  }
  // Without a usable focused item the first selected one stands in. With no selection either, the
  // item stays empty, which means a menu for the location itself, opened at the view's corner.
  if (request.item.empty() && !state.selected_paths.empty()) request.item = state.selected_paths.front();
  // The item has to be drawn before it can report its rectangle, so it is scrolled into view.
  if (!request.item.empty()) items_view.file_list_scroll_target = request.item;
  menu.request = std::move(request);
}

// Takes the rectangle of an item as drawn and keeps an anchor only if the pending items-area
// request names that item. All other calls change nothing.
void NativeQuillmereApp::note_keyboard_context_menu_item(const fs::path& item, ImVec2 min, ImVec2 max) {
  NativeKeyboardContextMenuState& menu = command_surface.keyboard_menu;
  if (!menu.request || menu.request->target != NativeKeyboardMenuTarget::ItemsArea) return;
  if (menu.request->item.empty() || !paths_equal(menu.request->item, item)) return;
  menu.anchor = native_keyboard_context_menu_anchor(min, max);
}

// Has to run on every frame the menu is to stay up, not just on the one that opens it: without a
// click or a keyboard position it goes on drawing an open menu. Picks are appended to raised,
// except those pick_context_menu_command handles itself.
void NativeQuillmereApp::show_context_menu_for_response(bool secondary_clicked,
                                                        std::vector<NativeQuillmereCommand>& raised,
                                                        std::optional<ImVec2> keyboard_at) {
  std::optional<NativeOpenContextMenuFlags>& flags = command_surface.items_menu_flags;
  if (secondary_clicked || keyboard_at) {
    flags = open_context_menu_flags();
    ImGui::OpenPopup(kItemsMenuId);
    if (keyboard_at) {
      // The position must be set before BeginPopup; otherwise the toolkit would place the popup at
      // the mouse. The first row is highlighted because no pointer is there to choose one.
      ImGui::SetNextWindowPos(*keyboard_at);
      command_surface.menu_keyboard.highlight_first = true;
    }
  }
  // The look is in force only while the popup's window begins. It is ended before the early
  // return, so the closed path leaves nothing behind.
  NativeMenuWindowLook look;
  const bool open = ImGui::BeginPopup(kItemsMenuId);
  look.end();
  if (!open) {
    flags.reset();
    return;
  }
  native_menu_accessibility(native_accessibility_tree(), native_text("menu.context"));
  // Comparing the count and the first path costs the same for any size of selection. Going from 3
  // items to 2 makes the snapshot stale, and so does another first item at the same count.
  const bool same_selection = flags && flags->selection_count == state.selected_paths.size() &&
                              (state.selected_paths.empty() || flags->first_selected == state.selected_paths.front());
  // An empty snapshot makes same_selection false, so the location is then not read through it.
  // Past this block flags holds a value, which the dereferences below rely on.
  if (!same_selection || flags->location_kind != location_kind) {
    flags = open_context_menu_flags();
  }
  NativeMenuKeyboardScope menu_keys(command_surface.menu_keyboard);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
  if (location_kind == NativeLocationKind::Trash) {
    show_trash_context_menu(*flags, raised);
  } else {
    // The row appended below belongs to group 6 and starts it only if the row before it is of
    // another group or there is none. The check for an empty list comes first, as back() needs an
    // element.
    std::vector<NativeContextMenuVisualItem> rows =
        native_file_list_context_menu_list_visual_items(flags->state, flags->all_selected_pinned);
    // The whole list of the older menu, as on Windows, last.
    rows.push_back({native_context_menu_visual_metadata(K::ShowMoreOptions).glyph, K::ShowMoreOptions,
                    native_text("command.show_more_options"), true, 6, rows.empty() || rows.back().group != 6});
    // Measured after the last row is added, so that the strip is as wide as the list:
    // show_context_menu_rows measures the same rows again and gets the same width.
    const float width = native_context_menu_list_width(rows);
    // The compact strip, its buttons touching, across the menu's width.
    const std::vector<NativeContextMenuCompactCommand> compact = native_context_menu_compact_commands(flags->state);
    for (std::size_t i = 0; i < compact.size(); ++i) {
      if (i > 0) ImGui::SameLine(0, 0);
      const std::optional<NativeContextMenuCompactIconAssetId> icon =
          native_context_menu_compact_icon_for(compact[i].command);
      const std::optional<NativeIconTexture> texture = icon ? icon_textures.texture_for_asset(*icon) : std::nullopt;
      if (native_add_context_menu_compact_row_button(compact[i], compact.size(), texture, width).clicked) {
        pick_context_menu_command(compact[i].command, raised);
      }
    }
    ImGui::Separator();
    show_context_menu_rows(rows, raised);
  }
  ImGui::PopStyleVar();
  ImGui::EndPopup();
}

void NativeQuillmereApp::show_items_area_context_menu(const ImVec2& view_min, const ImVec2& view_max,
                                                      std::vector<NativeQuillmereCommand>& raised) {
  // The menu opens when the secondary button is let go, as the toolkit's own
  // context menus do: the press has made the item under the pointer the
  // selection (one outside it) and the menu follows it.
  const bool secondary_clicked =
      ImGui::IsMouseReleased(ImGuiMouseButton_Right) && ImGui::IsMouseHoveringRect(view_min, view_max) &&
      ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  // Asked for from the keyboard: at its item once the view has drawn it,
  // else at the view's corner.
  std::optional<ImVec2> keyboard_at;
  NativeKeyboardContextMenuState& keyboard = command_surface.keyboard_menu;
  if (keyboard.request && keyboard.request->target == NativeKeyboardMenuTarget::ItemsArea) {
    // A request with an item waits for its anchor until frames_left is down to 1, then opens
    // without one. With view_min at (200, 100) the menu then stands at (216, 116). A request
    // without an item has nothing to wait for.
    if (keyboard.anchor || keyboard.request->item.empty() || keyboard.request->frames_left <= 1) {
      keyboard_at = keyboard.anchor.value_or(ImVec2(view_min.x + 16, view_min.y + 16));
      // Clearing both makes the request good for one opening; left in place, it would open the
      // menu again on the next frame.
      keyboard.request.reset();
      keyboard.anchor.reset();
    }
  }
  // If a click and a keyboard request meet in one frame, the keyboard's position wins.
  show_context_menu_for_response(secondary_clicked && !keyboard_at, raised, keyboard_at);
}

void NativeQuillmereApp::show_trash_context_menu(const NativeOpenContextMenuFlags& flags,
                                                 std::vector<NativeQuillmereCommand>& raised) {
  const std::vector<NativeContextMenuItem> items =
      native_trash_context_menu_items(flags.state.has_selection, flags.can_restore_selection, flags.trash_has_items,
                                      flags.state.can_undo, flags.state.can_redo);
  show_context_menu_rows(native_context_menu_visual_items(items), raised);
}

// Draws a separator before each row that starts a group and passes a clicked row's command to
// pick_context_menu_command.
void NativeQuillmereApp::show_context_menu_rows(const std::vector<NativeContextMenuVisualItem>& rows,
                                                std::vector<NativeQuillmereCommand>& raised) {
  const float width = native_context_menu_list_width(rows);
  for (const NativeContextMenuVisualItem& row : rows) {
    if (row.starts_group) ImGui::Separator();
    NativeContextMenuVisualItem shown = row;
    // command_can_act is asked on every frame, so a row can go grey while the menu is open. It can
    // only narrow: a row disabled in the list stays disabled.
    shown.enabled = row.enabled && command_can_act(row.command);
    if (native_add_context_menu_list_row_button(shown, context_menu_list_icon_texture_for_item(shown), width).clicked) {
      pick_context_menu_command(row.command, raised);
    }
  }
}

// Gives back the picked command instead of raising it; the caller runs it and closes the popup.
// The style is restored before returning, so the command does not run under the menu's item
// spacing.
std::optional<NativeQuillmereCommand> NativeQuillmereApp::show_navigation_context_menu_rows(
    const std::vector<NativeContextMenuItem>& items) {
  std::optional<NativeQuillmereCommand> picked;
  NativeMenuKeyboardScope menu_keys(command_surface.menu_keyboard);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
  const std::vector<NativeContextMenuVisualItem> rows = native_context_menu_visual_items(items);
  const float width = native_context_menu_list_width(rows);
  for (const NativeContextMenuVisualItem& row : rows) {
    if (row.starts_group) ImGui::Separator();
    if (native_add_context_menu_list_row_button(row, context_menu_list_icon_texture_for_item(row), width).clicked) {
      picked = row.command;
    }
  }
  ImGui::PopStyleVar();
  return picked;
}

// Acts on the folder given, whatever is selected in the file view. Failures are returned, and the
// callers put them on the error line.
Status NativeQuillmereApp::run_navigation_folder_menu_command(const NativeQuillmereCommand& command,
                                                              const fs::path& folder) {
  switch (command.kind) {
    case K::NewFolder: {
      Result<fs::path> made = create_new_folder_from_navigation_folder(folder);
      if (!made) return std::unexpected(made.error());
      return {};
    }
    case K::CopyAsPath: {
      Result<std::string> text = copy_navigation_folder_as_path(folder);
      if (!text) return std::unexpected(text.error());
      // The clipboard writer may be unset, so it is tested before it is called.
      if (!window.write_clipboard_text) return fail(ErrorKind::Unsupported, "the clipboard is not available");
      return window.write_clipboard_text(*text);
    }
    case K::Copy: {
      Result<FinderPasteboardPlan> plan = copy_navigation_folder(folder);
      if (!plan) return std::unexpected(plan.error());
      // A failed write returns here, so the toast reports only a copy that reached the pasteboard.
      if (Status written = write_finder_pasteboard_plan(*plan); !written) return written;
      status.toast =
          std::pair(native_format_text("toast.clipboard.copied_folder", {{"name", native_path_title(folder)}}), now());
      return {};
    }
    case K::Paste: return paste_clipboard_into_navigation_folder(folder);
    case K::Delete: return begin_delete_navigation_folder(folder);
    // The row labelled Add to Favorites.
    case K::PinToQuickAccess: return add_navigation_folder_to_favorites(folder);
    case K::UnpinFromQuickAccess: unpin_quick_access_navigation_entry(folder); return {};
    // Commands without a case of their own go the general way, without a position. The success
    // returned says only that they were handed over.
    default: handle_context_menu_command(command, std::nullopt); return {};
  }
}

// Must be called right after the row is submitted, because the rectangle and BeginPopupContextItem
// both refer to the toolkit's last item. Nothing that submits an item may come in between; PushID
// does not.
void NativeQuillmereApp::show_folder_navigation_context_menu_for_response(const fs::path& folder, bool tree_row) {
  // One menu per row: the popup's name is made within the folder's own.
  const ImVec2 row_min = ImGui::GetItemRectMin();
  const ImVec2 row_max = ImGui::GetItemRectMax();
  ImGui::PushID(folder.c_str());
  NativeKeyboardContextMenuState& keyboard = command_surface.keyboard_menu;
  // Only a tree row answers the keyboard's request, so another row for the same folder does not
  // open a second menu.
  if (tree_row && keyboard.request && keyboard.request->target == NativeKeyboardMenuTarget::NavigationFolder &&
      paths_equal(keyboard.request->item, folder)) {
    keyboard.request.reset();
    ImGui::OpenPopup("##folder-context-menu");
    ImGui::SetNextWindowPos(native_keyboard_context_menu_anchor(row_min, row_max));
    command_surface.menu_keyboard.highlight_first = true;
  }
  NativeMenuWindowLook look;
  // Opens the menu on a secondary click on the row, and also draws the one opened by name above,
  // as both use the same name in the same ID scope.
  const bool open = ImGui::BeginPopupContextItem("##folder-context-menu");
  look.end();
  if (!open) {
    ImGui::PopID();
    return;
  }
  // is_connection may have to look for a mount on the disk, so it is asked only once the menu is
  // known to be open.
  if (const std::optional<NativeQuillmereCommand> picked =
          show_navigation_context_menu_rows(native_folder_navigation_context_menu_items(is_connection(folder)))) {
    // The menu closes whether the command succeeds or fails.
    if (Status done = run_navigation_folder_menu_command(*picked, folder); !done) {
      status.error_message = done.error().display_text();
    }
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
  ImGui::PopID();
}

// Works like the folder menu, with the rows of a Quick access entry and without the keyboard's
// request. It too must directly follow its row, and each way out pops the ID pushed here.
void NativeQuillmereApp::show_quick_access_navigation_context_menu_for_response(const fs::path& folder) {
  // One menu per row: the popup's name is made within the folder's own.
  ImGui::PushID(folder.c_str());
  NativeMenuWindowLook look;
  const bool open = ImGui::BeginPopupContextItem("##quick-access-context-menu");
  look.end();
  if (!open) {
    ImGui::PopID();
    return;
  }
  if (const std::optional<NativeQuillmereCommand> picked =
          show_navigation_context_menu_rows(native_quick_access_navigation_context_menu_items(is_connection(folder)))) {
    if (Status done = run_navigation_folder_menu_command(*picked, folder); !done) {
      status.error_message = done.error().display_text();
    }
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
  ImGui::PopID();
}

}  // namespace quillmere::native
