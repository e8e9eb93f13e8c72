// Drawing the command bar (New | Cut Copy Paste Rename Share Delete | View
// Filter More, then the address and search controls in the same row) and
// its three menus. The bar's buttons raise commands; the Filter menu, the
// recent folders and the navigation sections act at once.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "native/accessibility/accessibility_tree.h"
#include "native/app/native_quillmere_app.h"
#include "native/command_bar/command_bar_items.h"
#include "native/command_bar/command_bar_layout.h"
#include "native/command_bar/command_bar_widgets.h"
#include "native/command_bar/menu_keyboard.h"
#include "native/dialogs/dialog_frame.h"
#include "native/file_list/file_view_menus.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "native/theme/focus_indicator.h"
#include "native/theme/ui_scale.h"
#include "native/toolbar/toolbar_navigation.h"
#include "operations/mount_roots.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

using K = NativeCommandKind;

constexpr float kBarHeight = 28;  // at 100 %

NativeRect rect_of(const NativeWidgetResponse& response) {
  return {response.min.x, response.min.y, response.max.x, response.max.y};
}

// The hover feedback of an enabled button: the pressed fill and outline, or
// the hovered outline.
void paint_hover(const NativeWidgetResponse& response, bool enabled) {
  // Stays empty for a disabled or idle button. Pressed is tested before hovered because a button
  // held down normally has the pointer over it too.
  std::optional<NativeToolbarButtonHoverStyle> style;
  if (enabled && response.pressed) {
    style = NativeToolbarButtonHoverStyle{native_color_from_u32(ImGui::GetColorU32(ImGuiCol_ButtonActive)), 1,
                                          native_color_from_u32(ImGui::GetColorU32(ImGuiCol_Text)), -1, 4};
  } else if (enabled && response.hovered) {
    style = NativeToolbarButtonHoverStyle{std::nullopt, 1, NativeColor{48, 48, 48, 128}, -1, 4};
  }
  NativeToolbarButtonResponse toolbar{response.hovered, response.pressed, response.clicked, response.min, response.max};
  paint_native_toolbar_button_hover(*ImGui::GetWindowDrawList(), toolbar, style);
}

void vertical_separator(float row_top) {
  ImGui::SameLine();
  const float inset = native_scaled(4);
  const float height = native_scaled(kBarHeight) - 2 * inset;
  ImGui::SetCursorPosY(row_top + inset);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x + 1, at.y), ImVec2(at.x + 1, at.y + height),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  // AddLine only paints and takes no room in the layout. The Dummy reserves the width, so that the
  // next SameLine continues to the right of the line.
  ImGui::Dummy(ImVec2(native_scaled(native_command_bar_separator_width), height));
}

void menu_heading(const std::string& text) {
  ImGui::Separator();
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + native_scaled(10));
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
}

// A box that flips on a click: its new value, or none.
std::optional<bool> check_box_row(const std::string& label, bool on, bool enabled,
                                  const std::optional<std::string>& shortcut = std::nullopt) {
  // Nothing is stored here; the caller applies the new value. Unticking returns an optional
  // holding false, which still tests as true, so `if (flipped)` asks whether there was a click and
  // `*flipped` gives the new state.
  const bool clicked = native_command_bar_menu_button_widget(native_command_bar_check_box_label(label, on), shortcut,
                                                             enabled, on, NativeAccessibilityRole::CheckBox, label);
  if (!clicked) return std::nullopt;
  return !on;
}

bool is_existing_folder(const fs::path& path) {
  std::error_code error;
  // With the error_code, a path that cannot be read counts as no folder instead of throwing.
  // is_directory follows links, so a link to a folder passes.
  return path.is_absolute() && fs::is_directory(path, error);
}

// The last item is the button this menu hangs from and is never listed. With 10 items and 7 shown,
// the rows are items 7 and 8, and item 9 is the menu itself.
void show_command_bar_overflow_rows(NativeQuillmereApp& app, std::span<const NativeCommandBarItem> items,
                                    std::size_t shown, std::vector<NativeQuillmereCommand>& raised) {
  // The bar's buttons that had no room, in their order, above the menu's own.
  for (std::size_t i = shown; i + 1 < items.size(); ++i) {
    const NativeCommandBarItem& item = items[i];
    switch (item.kind) {
      case NativeCommandBarItemKind::ViewMenu:
        native_command_bar_submenu_row(item.label, [&] { app.show_command_bar_view_menu(raised); });
        break;
      case NativeCommandBarItemKind::FilterMenu:
        // Takes no `raised`, unlike the View menu, because a filter is applied at once.
        native_command_bar_submenu_row(item.label, [&] { app.show_command_bar_filter_menu(); });
        break;
      default:
        // The widget call comes first in the condition, so a row without a command is still drawn;
        // clicking it then does nothing.
        if (native_command_bar_menu_button_widget(
                item.label, item.command ? native_menu_shortcut_label(item.command->kind) : std::nullopt,
                item.enabled) &&
            item.command) {
          raised.push_back(*item.command);
          ImGui::CloseCurrentPopup();
        }
        break;
    }
  }
  // Holds exactly when the loop above drew a row, so the menu never starts with a stray separator.
  if (shown + 1 < items.size()) ImGui::Separator();
}

}  // namespace

// Runs for both command_row_layout and show_command_bar, so its questions to the disk are
// remembered in command_surface, one answer each for the archive and the connection test. The
// other flags are worked out afresh from the selection, the location and the open operations.
NativeCommandBarAvailability NativeQuillmereApp::command_bar_availability() {
  NativeCommandBarAvailability flags;
  const std::vector<fs::path>& selected = state.selected_paths;
  const bool single = selected.size() == 1;
  const bool trash = location_kind == NativeLocationKind::Trash;
  flags.any_selected = !selected.empty();
  // In the trash a single selected item does not count as editable, and the archive test below is
  // skipped there as well.
  flags.single_editable = single && !trash;
  flags.location_is_folder = location_kind == NativeLocationKind::Folder;
  flags.operation_pending = state.open_operation_count() > 0;
  if (single && !trash) {
    // One look at the file per selected path.
    std::optional<NativeSingleArchiveTest>& test = command_surface.single_archive_test;
    // The remembered answer is reused as long as the single selected path stays the same.
    if (!test || test->path != selected.front()) {
      std::error_code error;
      // The name is checked first, which spares the disk for paths that do not look like archives.
      // symlink_status does not follow links, so a link to an archive is not extractable; a failed
      // lookup gives false as well.
      const bool extractable = native_is_extractable_archive_path(selected.front()) &&
                               fs::is_regular_file(fs::symlink_status(selected.front(), error));
      test = NativeSingleArchiveTest{selected.front(), extractable};
    }
    flags.extractable_archive_selected = test->extractable;
  }
  flags.ejectable_volume_selected =
      single && location_kind == NativeLocationKind::ThisPc &&
      std::any_of(volumes.this_pc_volume_roots.begin(), volumes.this_pc_volume_roots.end(),
                  [&](const fs::path& root) { return paths_equal(root, selected.front()); });
  // The pages' rows are known; elsewhere one selected path is asked of the
  // disk once (a larger selection is refused when a command runs).
  if (location_kind == NativeLocationKind::ThisPc || location_kind == NativeLocationKind::Network) {
    // On these two pages one connection among several selected paths is enough to set the flag.
    flags.connection_selected = std::ranges::any_of(selected, [&](const fs::path& path) { return is_listed_connection(path); });
  }
  // Also reached on the two pages above when their list did not recognise the single path.
  if (single && !flags.connection_selected) {
    std::optional<NativeSingleConnectionTest>& test = command_surface.single_connection_test;
    if (!test || test->path != selected.front()) {
      test = NativeSingleConnectionTest{selected.front(), first_mount_root(selected).has_value()};
    }
    flags.connection_selected = test->connection;
  }
  return flags;
}

// Measures with the font that is current at the call, so it has to run inside the frame with the
// font the bar will be drawn in. Its result belongs to the same items show_command_bar builds,
// since shown_items counts along that array.
NativeCommandRowLayout NativeQuillmereApp::command_row_layout(float row_width) {
  const auto items = native_command_bar_primary_items(command_bar_availability());
  // The item count is usable as an array size only because it is part of the type of `items`.
  // Returning a vector from native_command_bar_primary_items would not compile here.
  std::array<float, items.size()> label_widths{};
  for (std::size_t i = 0; i < items.size(); ++i) label_widths[i] = ImGui::CalcTextSize(items[i].label.c_str()).x;
  return native_command_row_layout(items, label_widths, row_width, native_ui_scale());
}

// Settles the keyboard's button and its pending key first, then draws the items, so a key press
// acts in the same frame. `layout` has to come from command_row_layout for this state, because
// shown_items is used as an index into the items. The result is passed through from the address
// and search controls.
std::pair<float, float> NativeQuillmereApp::show_command_bar(shell::WindowFrame& frame, float right_edge,
                                                             const NativeCommandRowLayout& layout,
                                                             std::vector<NativeQuillmereCommand>& raised) {
  const NativeCommandBarAvailability flags = command_bar_availability();
  auto items = native_command_bar_primary_items(flags);
  // A bar too wide for the row shows its buttons' icons alone; the labels
  // stay their tooltips and their spoken names.
  if (!layout.labels_shown) {
    for (NativeCommandBarItem& item : items) item.icon_only = true;
  }
  // The left edge is kept for a wrapped address row, which starts under the first button.
  const float row_left = ImGui::GetCursorPosX();
  // One pixel above the cursor; the places that set a button's or the address row's height add it
  // back with `row_top + 1`.
  const float row_top = ImGui::GetCursorPosY() - 1;
  // Popped again before the address row, which therefore uses the normal spacing.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(native_scaled(native_command_bar_item_spacing), 2));
  const auto texture_of = [&](const NativeCommandBarItem& item) -> std::optional<NativeIconTexture> {
    const std::optional<NativeCommandBarIconAssetId> icon = native_command_bar_item_icon(item);
    if (!icon) return std::nullopt;
    return icon_textures.texture_for_asset(*icon);
  };

  // The keyboard's button: one that became disabled hands it on; the key
  // taken for the bar moves it or presses it (Down opens a menu button).
  NativeCommandBarKeyboardFocus& keys = command_surface.bar_keyboard;
  // One entry per item, including those not drawn, so that focused_button is an index into `items`
  // as well. Disabled and undrawn items are marked unusable instead of being left out.
  std::vector<NativeKeyboardRow> buttons;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool drawn = native_command_bar_item_drawn(i, layout.shown_items, items.size());
    buttons.push_back({items[i].enabled && drawn, 0});
  }
  // Has to come before the key is handled, or the key could act on a button that has since been
  // disabled or moved into the overflow.
  keys.focused_button = native_keyboard_row_settled(buttons, keys.focused_button);
  // The exchange clears the request even when no button can take the focus, so it does not linger
  // until a later frame.
  if (std::exchange(keys.start_at_end, false) && keys.focused_button) {
    keys.focused_button = native_keyboard_row_after(buttons, std::nullopt, NativeSurfaceKey::End);
  }
  std::optional<std::size_t> pressed;
  // The key is taken out of `pending` before it is judged. It therefore acts once, and is dropped
  // if no button has the focus.
  if (const std::optional<NativeSurfaceKey> key = std::exchange(keys.pending, std::nullopt);
      key && keys.focused_button) {
    const bool menu_button = items[*keys.focused_button].kind != NativeCommandBarItemKind::Command;
    switch (*key) {
      case NativeSurfaceKey::Activate: pressed = keys.focused_button; break;
      case NativeSurfaceKey::Down:
        if (menu_button) pressed = keys.focused_button;
        break;
      // Tab walks the buttons and, past the last (Shift+Tab the first), goes
      // on to the next control of the window.
      case NativeSurfaceKey::Next:
      case NativeSurfaceKey::Previous: {
        const bool forward = *key == NativeSurfaceKey::Next;
        const std::optional<std::size_t> after = native_keyboard_row_after(
            buttons, keys.focused_button, forward ? NativeSurfaceKey::Right : NativeSurfaceKey::Left);
        // Getting the same button back means there is no further one in that direction. With the
        // last usable button focused, Tab leaves the index unchanged and raises FocusNextControl;
        // on an earlier button it moves right instead.
        if (after == keys.focused_button) {
          raised.push_back(forward ? NativeCommandKind::FocusNextControl : NativeCommandKind::FocusPreviousControl);
        } else {
          keys.focused_button = after;
        }
        break;
      }
      default: keys.focused_button = native_keyboard_row_after(buttons, keys.focused_button, *key); break;
    }
  }
  // The ring is on the keyboard's button while the bar is the focused
  // region; a menu open from it, or a dialog, has the keyboard instead.
  const bool bar_focused = keyboard_focus.focus_region == NativeFocusRegion::CommandBar &&
                           command_surface.menu_keyboard.menu == 0 && !dialog_keeps_keyboard();

  for (std::size_t i = 0; i < items.size(); ++i) {
    const NativeCommandBarItem& item = items[i];
    if (!native_command_bar_item_drawn(i, layout.shown_items, items.size())) continue;
    // Continues on the line of the previous button, or behind the separator if one was drawn after
    // it.
    if (i > 0) ImGui::SameLine();
    // The separator sets its own height, so the buttons' top is set again for each item.
    ImGui::SetCursorPosY(row_top + 1);
    const bool keyboard_focused = bar_focused && keys.focused_button == i;
    NativeWidgetResponse response;
    if (item.kind == NativeCommandBarItemKind::Command) {
      response = !item.icon_only ? native_add_command_bar_vector_text_icon_button(item, texture_of(item))
                                 : native_add_command_bar_icon_button(item, texture_of(item));
      native_button_accessibility(response.id, native_command_bar_accessibility_label(item), item.enabled, std::nullopt,
                                  native_command_bar_accessibility_id(item));
      paint_hover(response, item.enabled);
      // Fetched in a statement of its own so that it runs each time the button is drawn. Inside
      // the || below it would be skipped whenever the mouse had clicked.
      const bool accessibility_click = native_take_accessibility_click(response.id);
      // Pointer, accessibility and keyboard presses meet here, and a disabled item or one without
      // a command drops all three.
      if ((response.clicked || accessibility_click || pressed == i) && item.enabled && item.command) {
        raised.push_back(*item.command);
      }
    } else {
      // The lambdas hold references to locals of this function and this loop pass, so they must
      // not be kept beyond the call that draws the menu.
      std::function<void()> contents;
      switch (item.kind) {
        case NativeCommandBarItemKind::ViewMenu: contents = [&] { show_command_bar_view_menu(raised); }; break;
        case NativeCommandBarItemKind::FilterMenu: contents = [&] { show_command_bar_filter_menu(); }; break;
        default:
          contents = [&] {
            // The buttons that did not fit come first, followed by the menu's own rows.
            show_command_bar_overflow_rows(*this, items, layout.shown_items, raised);
            show_command_bar_more_menu(flags, raised);
          };
          break;
      }
      const auto with_keys = [&] {
        // The scope object surrounds contents(), so the menu's rows are drawn while it exists.
        NativeMenuKeyboardScope menu_keys(command_surface.menu_keyboard);
        contents();
      };
      // Opened from the keyboard, the menu starts on its first row.
      if (pressed == i) command_surface.menu_keyboard.highlight_first = true;
      // The last argument is true in the one frame where the keyboard pressed this button.
      // highlight_first is set before the call so that it is already in place when the rows are
      // drawn.
      response = native_add_command_bar_vector_menu_button(item, texture_of(item), with_keys, pressed == i);
      native_button_accessibility(response.id, native_command_bar_accessibility_label(item), item.enabled, std::nullopt,
                                  native_command_bar_accessibility_id(item));
      paint_hover(response, item.enabled);
    }
    // Set after native_button_accessibility, which describes the same node. The painted ring uses
    // the same flag, so what is seen and what is reported agree.
    native_accessibility_tree().node(response.id).focused = keyboard_focused;
    paint_native_focus_indicator(*ImGui::GetWindowDrawList(), rect_of(response), keyboard_focused);
    // The second test avoids a line with no button behind it when the next item has gone into the
    // overflow.
    if (std::ranges::find(native_command_bar_separators_after, i) != native_command_bar_separators_after.end() &&
        native_command_bar_item_drawn(i + 1, layout.shown_items, items.size())) {
      vertical_separator(row_top);
    }
  }
  ImGui::PopStyleVar();

  // The rest of the row, or a line of its own: the navigation buttons, the
  // address bar and the search box.
  if (layout.address_row_wrapped) {
    // At 100 % the new line starts 28 plus the row gap below the buttons' top.
    ImGui::SetCursorPos(ImVec2(row_left, row_top + 1 + native_scaled(kBarHeight) + native_command_row_gap));
  } else {
    ImGui::SameLine(0, 2);
    ImGui::SetCursorPosY(row_top + 1);
  }
  // All values here are screen coordinates. With `here` at 600, a right edge of 1000 and the
  // window ending at 900, the width is 300. A right edge of 500 would give -100, which is raised
  // to 0.
  const float here = ImGui::GetCursorScreenPos().x;
  const float window_right = ImGui::GetWindowPos().x + ImGui::GetWindowWidth();
  const float width = std::max(std::min(right_edge, window_right) - here, 0.0f);
  return show_command_bar_address_search_controls(frame, width, right_edge, layout.search_row_wrapped, raised);
}

// Drawn from the bar's View button or, when that has no room, as a submenu of the overflow.
// Layouts and panes are raised as commands, while recent folders, sections and the display boxes
// change the state directly.
void NativeQuillmereApp::show_command_bar_view_menu(std::vector<NativeQuillmereCommand>& raised) {
  // The layouts, the current one ticked: one choice of several.
  for (const NativeFileViewModeMenuItem& item : native_file_view_mode_menu_items(file_view.view_mode)) {
    if (native_command_bar_menu_button_widget(native_command_bar_checked_label(item.label, item.selected),
                                              item.shortcut, item.enabled, item.selected,
                                              NativeAccessibilityRole::RadioMenuItem, item.label)) {
      raised.push_back(native_file_view_mode_command(item.mode));
      ImGui::CloseCurrentPopup();
    }
  }

  // The recent folders that are still folders, newest first.
  std::vector<fs::path> recent;
  // The paths are copied, so the loop below keeps its own list even if navigating changes
  // recent_folders. The disk is asked each time the menu is drawn, and a vanished folder drops out
  // of the list.
  for (const fs::path& path : folder_lists.recent_folders) {
    if (is_existing_folder(path)) recent.push_back(path);
  }
  if (!recent.empty()) {
    menu_heading(native_text("menu.recent_folders"));
    for (std::size_t i = 0; i < recent.size(); ++i) {
      const std::string text = native_visible_name_text(native_location_text(recent[i]));
      // ImGui derives a button's ID from its label, so two folders showing the same text would
      // clash without the index.
      ImGui::PushID(static_cast<int>(i));
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + native_scaled(4));
      // The keyboard's row looks hovered; while the keyboard leads, a
      // resting pointer lights no other.
      const NativeMenuKeyboardScope::Look look = native_menu_keyboard_next_row_look();
      const ImU32 lit = ImGui::GetColorU32(ImGuiCol_ButtonHovered);
      // A resting row is transparent. The keyboard's row gets the lit colour in both states, so it
      // looks the same with or without the pointer on it.
      ImGui::PushStyleColor(ImGuiCol_Button, look.keyboard_lit ? lit : IM_COL32(0, 0, 0, 0));
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered,
                            look.keyboard_lit || look.pointer_hover_lights ? lit : IM_COL32(0, 0, 0, 0));
      const bool clicked = ImGui::Button(text.c_str());
      ImGui::PopStyleColor(2);
      // From here to the GetItemID calls the code refers to the last item, which is the button. A
      // widget added in between would take over its tooltip and accessibility node.
      const NativeMenuKeyboardScope::Row keys = native_menu_keyboard_row(true);
      // The text goes through "%s" because a folder name may contain a percent sign, which would
      // otherwise be read as a format.
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text.c_str());
      native_button_accessibility(ImGui::GetItemID(), text, true, std::nullopt, {}, NativeAccessibilityRole::MenuItem);
      native_accessibility_tree().node(ImGui::GetItemID()).focused = keys.highlighted;
      const bool picked = keys.activated || clicked;
      // Popped before the `continue`, so the ID stack stays balanced for rows that were not
      // picked.
      ImGui::PopID();
      if (!picked) continue;
      // Looked at again: it may have gone while the menu was open.
      if (!is_existing_folder(recent[i])) {
        status.error_message = "recent folder is not available";
      } else if (Status opened = navigate_to_with_history(recent[i]); !opened) {
        status.error_message = opened.error().display_text();
      }
      // The menu closes after a failure too; the reason is then in error_message.
      ImGui::CloseCurrentPopup();
    }
  }

  menu_heading(native_text("navigation.sections"));
  show_navigation_section_visibility_options();

  menu_heading(native_text("menu.display"));
  // The Git box only in a sparse checkout, where it can show something.
  for (const NativeViewShowMenuItem& item : native_view_show_menu_items_for_git_context(
           folder_options.folder_options_view, current_folder_offers_git_checkout_excluded_view())) {
    // Tests for a click, not for the new value, so switching an option off gets through as well.
    if (const std::optional<bool> flipped = check_box_row(item.label, item.checked, item.enabled)) {
      switch (item.option) {
        case NativeViewShowOption::FileNameExtensions: set_show_file_name_extensions(*flipped); break;
        case NativeViewShowOption::HiddenItems: set_show_hidden_items(*flipped); break;
        case NativeViewShowOption::GitCheckoutExcludedItems: set_show_git_checkout_excluded_items(*flipped); break;
      }
      ImGui::CloseCurrentPopup();
    }
  }

  ImGui::Separator();
  // Only the click matters. The new value is ignored because the command raised is itself a
  // toggle.
  if (check_box_row(native_text("command.preview_pane"), right_pane.preview_pane_shown(), true,
                    native_menu_shortcut_label(K::TogglePreviewPane))) {
    raised.push_back(K::TogglePreviewPane);
    ImGui::CloseCurrentPopup();
  }
  if (check_box_row(native_text("command.details_pane"), right_pane.details_pane_shown(), true,
                    native_menu_shortcut_label(K::ToggleDetailsPane))) {
    raised.push_back(K::ToggleDetailsPane);
    ImGui::CloseCurrentPopup();
  }
}

// Each box shows whether a navigation section is open, and a click writes the new mode straight
// into the pane's state. No command is raised.
void NativeQuillmereApp::show_navigation_section_visibility_options() {
  const struct {
    const char* key;
    std::size_t section;
  } boxes[] = {{"location.home", kNavigationHomeSection},
               {"common.quick_access", kNavigationQuickAccessSection},
               {"common.favorites", kNavigationFavoritesSection},
               {"navigation.libraries", kNavigationLibrariesSection}};
  for (const auto& box : boxes) {
    const std::string title = native_text(box.key);
    // A reference, so the assignment below changes the pane itself and not a copy.
    NativeNavigationSectionMode& mode = navigation_pane.navigation_section_modes[box.section];
    // Only the libraries depend on a folder option: while show_libraries is off their box is drawn
    // disabled, still showing its stored state.
    const bool enabled =
        box.section != kNavigationLibrariesSection || folder_options.folder_options_view.show_libraries;
    // Every mode except Closed counts as ticked. Unticking stores Closed, and ticking again stores
    // Expanded; the mode held before is not restored.
    const std::optional<bool> flipped = check_box_row(title, mode != NativeNavigationSectionMode::Closed, enabled);
    if (!flipped) continue;
    mode = *flipped ? NativeNavigationSectionMode::Expanded : NativeNavigationSectionMode::Closed;
    const std::string text = native_format_text(
        "navigation.section_status_message",
        {{"title", title},
         {"mode", native_text(*flipped ? "navigation.section_status.expanded" : "navigation.section_status.closed")}});
    status.status_message = text;
    // The toast carries the time it was raised next to the same text as the status line.
    status.toast = std::pair(text, now());
    ImGui::CloseCurrentPopup();
  }
}

void NativeQuillmereApp::show_command_bar_filter_menu() {
  // The rows are built from the filter in force before a click, so a new choice shows its tick
  // when the menu is next drawn.
  for (const NativeCommandBarFilterMenuItem& item : native_command_bar_filter_menu_items(file_view.content_filter)) {
    if (!native_command_bar_menu_button_widget(native_command_bar_checked_label(item.label, item.selected),
                                               std::nullopt, item.enabled, item.selected,
                                               NativeAccessibilityRole::RadioMenuItem, item.label)) {
      continue;
    }
    // A refused filter leaves its message in error_message, and the menu closes in both cases.
    if (Status set = set_content_filter(item.filter); !set) status.error_message = set.error().display_text();
    ImGui::CloseCurrentPopup();
  }
}

// `flags` are the ones show_command_bar used for its buttons, so menu and bar judge the same
// selection.
void NativeQuillmereApp::show_command_bar_more_menu(const NativeCommandBarAvailability& flags,
                                                    std::vector<NativeQuillmereCommand>& raised) {
  for (const NativeCommandBarMoreMenuItem& item : native_command_bar_more_menu_items(flags)) {
    // A row needs both its own flag and command_can_act, so it can be greyed although the
    // availability flags allow it.
    if (native_command_bar_menu_button_widget(item.label, item.shortcut,
                                              item.enabled && command_can_act(item.command))) {
      raised.push_back(item.command);
      ImGui::CloseCurrentPopup();
    }
  }
}

}  // namespace quillmere::native
