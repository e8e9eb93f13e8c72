// The frame's keys as commands. The main layout calls this once a frame,
// before any widget is drawn. At most one command a frame (the shell hands
// each key press to a frame of its own, so none is lost); the events that
// gave it are taken out of the frame's events, so that no widget drawn after
// sees them again.
//
// Order: the dialogs that keep the keyboard, the extra mouse buttons, the
// view shortcuts, Control with the wheel, the window's shortcuts, the
// navigation pane's and the Items view's keys with type-ahead, and the
// common tail. "Command" (Cmd below) is the Control key here, "Mac Command"
// the Super key.

#include <imgui.h>

#include "native/app/native_quillmere_app.h"
#include "native/commands/input_filters.h"
#include "native/file_list/items_view_keys.h"

namespace quillmere::native {

namespace {

using Key = shell::Key;
using K = NativeCommandKind;

struct Shortcut {
  NativeKeyTest test;
  NativeQuillmereCommand command;
};

constexpr NativeKeyTest ctrl(Key key) { return {.key = key, .control = true}; }
constexpr NativeKeyTest ctrl_shift(Key key) { return {.key = key, .control = true, .shift = true}; }
constexpr NativeKeyTest cmd(Key key) { return {.key = key, .command = true}; }
constexpr NativeKeyTest shift_cmd(Key key) { return {.key = key, .shift = true, .command = true}; }
constexpr NativeKeyTest plain(Key key) { return {.key = key}; }

// The window's shortcuts, tested in this order; the first that matches gives
// the command. A test takes a key only with exactly the modifiers it names,
// so Alt+Left is never Left, nor Control+Shift+T Control+T.
//
// Since Command is Control here, five of the macOS shortcuts would take keys
// that the table binds to something else with Control: Cmd+1 and Cmd+2
// (Control+1 and 2 switch tabs), Cmd+Up and Cmd+Down (Control+Up and Down
// move the Items view's keyboard item) and Cmd+E (Control+E is the search
// box). They are left out so that the Control binding holds. Shift+Cmd+P is
// left out too: the preview pane keeps the Windows key, Alt+P.
const Shortcut kWindowShortcuts[] = {
    {ctrl_shift(Key::Num6), K::SetDetailsView},
    {ctrl_shift(Key::Num5), K::SetListView},
    {ctrl_shift(Key::Num1), K::SetExtraLargeIconsView},
    {ctrl_shift(Key::Num2), K::SetLargeIconsView},
    {ctrl_shift(Key::Num3), K::SetMediumIconsView},
    {ctrl_shift(Key::Num4), K::SetSmallIconsView},
    {ctrl_shift(Key::Num7), K::SetTilesView},
    {ctrl_shift(Key::Num8), K::SetContentView},
    {{.key = Key::Plus, .control = true, .any_shift = true}, K::AutoFitDetailsColumns},
    {{.key = Key::Equals, .control = true, .any_shift = true}, K::AutoFitDetailsColumns},
    {{.key = Key::S, .option = true, .command = true}, K::ToggleNavigationPane},
    {cmd(Key::Slash), K::ToggleStatusBar},
    {shift_cmd(Key::T), K::RestoreClosedTab},
    {cmd(Key::T), K::NewTab},
    {cmd(Key::W), K::CloseTab},
    {shift_cmd(Key::N), K::NewFolder},
    {cmd(Key::N), K::NewWindow},
    {shift_cmd(Key::Period), K::ToggleHiddenItems},
    {ctrl_shift(Key::O), K::FolderOptions},
    {cmd(Key::O), K::Open},
    {cmd(Key::F), K::FocusSearchBox},
    {cmd(Key::J), K::FolderOptions},
    {cmd(Key::K), K::MapNetworkDrive},
    {cmd(Key::A), K::SelectAll},
    {cmd(Key::I), K::Properties},
    {cmd(Key::LeftBracket), K::Back},
    {cmd(Key::RightBracket), K::Forward},
    {cmd(Key::Delete), K::Delete},
    {cmd(Key::Backspace), K::Delete},
    {ctrl_shift(Key::T), K::RestoreClosedTab},
    {ctrl(Key::T), K::NewTab},
    {ctrl(Key::W), K::CloseTab},
    {plain(Key::F11), K::ToggleFullscreen},
    {{.key = Key::F4, .option = true}, K::CloseWindow},
    {ctrl_shift(Key::Tab), K::PreviousTab},
    {ctrl(Key::Tab), K::NextTab},
    {ctrl(Key::Num1), NativeQuillmereCommand::switch_to_tab(1)},
    {ctrl(Key::Num2), NativeQuillmereCommand::switch_to_tab(2)},
    {ctrl(Key::Num3), NativeQuillmereCommand::switch_to_tab(3)},
    {ctrl(Key::Num4), NativeQuillmereCommand::switch_to_tab(4)},
    {ctrl(Key::Num5), NativeQuillmereCommand::switch_to_tab(5)},
    {ctrl(Key::Num6), NativeQuillmereCommand::switch_to_tab(6)},
    {ctrl(Key::Num7), NativeQuillmereCommand::switch_to_tab(7)},
    {ctrl(Key::Num8), NativeQuillmereCommand::switch_to_tab(8)},
    {ctrl(Key::Num9), NativeQuillmereCommand::switch_to_tab(9)},
    {ctrl_shift(Key::N), K::NewFolder},
    {ctrl(Key::N), K::NewWindow},
    {ctrl_shift(Key::E), K::ExpandNavigationTreeToSelection},
    {plain(Key::F1), K::ShowAbout},
    {plain(Key::F3), K::FocusSearchBox},
    {plain(Key::F4), K::ShowAddressBarList},
    {ctrl(Key::E), K::FocusSearchBox},
    {ctrl(Key::F), K::FocusSearchBox},
    {ctrl(Key::L), K::FocusAddressBar},
    {{.key = Key::D, .option = true}, K::FocusAddressBar},
    {ctrl(Key::A), K::SelectAll},
    {cmd(Key::X), K::Cut},
    {ctrl(Key::X), K::Cut},
};

bool take(shell::InputEventList& events, const NativeKeyTest& test) { return native_take_key_test(events, test); }

bool is_modifier_key(Key key) {
  return key == Key::Control || key == Key::Shift || key == Key::Alt || key == Key::Super;
}

// Delete with Shift held gives nothing: only presses without it are taken.
bool take_delete_without_shift(shell::InputEventList& events) {
  const std::size_t before = events.size();
  std::erase_if(events, [](const shell::InputEvent& event) {
    return event.kind == shell::InputEventKind::Key && event.pressed && !event.repeat && event.key == Key::Delete &&
           !event.modifiers.shift && native_key_test_modifiers_match(plain(Key::Delete), event.modifiers);
  });
  return events.size() != before;
}

// The keys a focused text field edits with: typed text, every key held
// with no modifier or Shift alone except Escape, Tab and the function keys,
// and Control with the field's own chords (select all, copy, cut, paste,
// undo, redo, moves and deletes by word).
bool text_field_edits_with(const shell::InputEvent& event) {
  if (event.kind == shell::InputEventKind::Text || event.kind == shell::InputEventKind::TextComposition) return true;
  if (event.kind != shell::InputEventKind::Key || event.modifiers.alt || event.modifiers.super) return false;
  if (event.modifiers.control) {
    switch (event.key) {
      case Key::A:
      case Key::C:
      case Key::V:
      case Key::X:
      case Key::Z:
      case Key::Y:
      case Key::Left:
      case Key::Right:
      case Key::Home:
      case Key::End:
      case Key::Backspace:
      case Key::Delete: return true;
      default: return false;
    }
  }
  switch (event.key) {
    case Key::Escape:
    case Key::Tab:
    case Key::Control:
    case Key::Shift:
    case Key::Alt:
    case Key::Super:
    case Key::Menu: return false;
    default: return event.key < Key::F1 || event.key > Key::F12;
  }
}

}  // namespace

std::optional<NativeQuillmereCommand> NativeQuillmereApp::handle_keyboard_shortcuts_with_context(
    shell::InputEventList& events, const NativeKeyboardInputContext& context,
    std::vector<std::string>& file_list_typeahead, std::optional<std::string>& navigation_tree_typeahead) {
  const shell::Modifiers& modifiers = context.modifiers;

  // 1 and 2. The dialogs that keep the keyboard: Escape closes the first of
  // them, and no other shortcut runs while one is open. 3. The inline
  // rename editor keeps its keys.
  if (take_dialog_keyboard(events)) return std::nullopt;
  if (take_file_operation_dialog_keys(events)) return std::nullopt;
  // An open menu of the command bar or a context menu: Escape closes it and
  // cancels nothing behind it. The menu took its own keys before drawing;
  // any other key pressed while it is open (Ctrl+C, Delete, F2) acts on
  // nothing behind it either, as the pointer that opened it chose its items.
  if (ImGui::GetCurrentContext() != nullptr &&
      ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) {
    if (take(events, plain(Key::Escape))) ImGui::ClosePopupToLevel(0, true);
    std::erase_if(events, [](const shell::InputEvent& event) {
      return event.kind == shell::InputEventKind::Key && event.pressed && !is_modifier_key(event.key);
    });
    return std::nullopt;
  }

  // Shift+F10 and the Menu key: the focused region's context menu, but
  // not over a text field, which has no menu of its own here.
  if (!context.text_edit_focus && native_take_context_menu_key(events)) {
    request_keyboard_context_menu();
    return std::nullopt;
  }

  // 4. The extra mouse buttons: Back and Forward, and none of their events
  // reaches a widget.
  if (std::optional<NativeQuillmereCommand> command = native_mouse_back_forward_command_from_input_events(events)) {
    native_remove_back_forward_mouse_button_events(events);
    return command;
  }
  native_remove_back_forward_mouse_button_events(events);

  // While a text field has the keyboard (the address bar, the search box,
  // the rename editor), the keys it edits with are its own: Backspace is no
  // Back there, Enter no Open, a letter no type-ahead. The window's other
  // shortcuts (Control+T, F5, Escape, Alt+Left) still work.
  if (context.text_edit_focus) std::erase_if(events, text_field_edits_with);

  // 5. The address bar's drop-down list took Down, Up and Enter before the
  // address field was drawn (take_address_bar_list_keys_before_drawing).
  const bool address_list_open = address_bar.address_list_open;

  // 6. Control+Shift with a digit, from the key or from the text it typed.
  for (const shell::InputEvent& event : events) {
    if (std::optional<NativeQuillmereCommand> command = native_view_command_from_input_event(modifiers, event)) {
      native_remove_view_command_events(modifiers, events);
      return command;
    }
  }

  // 7. Control and the wheel: the file view's size.
  if (std::optional<NativeQuillmereCommand> command = native_ctrl_mouse_wheel_view_command_from_input_events(events)) {
    native_remove_ctrl_mouse_wheel_events(events);
    return command;
  }

  // 8. The window's shortcuts.
  for (const Shortcut& shortcut : kWindowShortcuts) {
    if (take(events, shortcut.test)) return shortcut.command;
  }

  const bool navigation_pane = keyboard_focus.focus_region == NativeFocusRegion::NavigationPane && !address_list_open;
  const bool items_view = keyboard_focus.focus_region == NativeFocusRegion::ItemsView && !address_list_open;

  // 9. The folder tree's focus moves.
  if (navigation_pane) {
    if (take(events, plain(Key::Down))) return NativeQuillmereCommand::move_navigation_tree_focus(true);
    if (take(events, plain(Key::Up))) return NativeQuillmereCommand::move_navigation_tree_focus(false);
  }

  // 10. The Items view's keys, then its type-ahead. A key with Option or
  // Mac Command is none of them, so Alt+Up goes on to the common tail.
  if (items_view) {
    const bool grid = native_items_view_rows_form_grid(location_kind, file_view.view_mode);
    for (auto event = events.begin(); event != events.end(); ++event) {
      if (event->kind != shell::InputEventKind::Key || !event->pressed) continue;
      std::optional<NativeQuillmereCommand> command = native_items_view_key_command(event->key, event->modifiers, grid);
      if (!command) continue;
      events.erase(event);
      return command;
    }
    if (!context.search_box_focus) {
      if (std::vector<std::string> texts = native_items_view_typeahead_texts(events); !texts.empty()) {
        for (const std::string& text : texts) native_remove_typeahead_text_events(events, text);
        file_list_typeahead = std::move(texts);
        return std::nullopt;
      }
    }
  }

  // 11. The folder tree's expansion and type-ahead.
  if (navigation_pane) {
    if (take(events, {.key = Key::Plus, .any_shift = true})) return K::ExpandNavigationTreeSelection;
    if (take(events, plain(Key::Minus))) return K::CollapseNavigationTreeSelection;
    if (!context.search_box_focus) {
      if (std::optional<NativeQuillmereCommand> command =
              native_navigation_tree_asterisk_command_from_input_events(modifiers, events)) {
        native_remove_asterisk_text_events(events);
        return command;
      }
      if (std::optional<std::string> text =
              native_navigation_tree_typeahead_text_from_input_events(modifiers, events)) {
        native_remove_typeahead_text_events(events, *text);
        navigation_tree_typeahead = std::move(text);
        return std::nullopt;
      }
    }
    if (take(events, plain(Key::Right))) return K::ExpandOrEnterNavigationTreeSelection;
    if (take(events, plain(Key::Left))) return K::CollapseOrParentNavigationTreeSelection;
  }

  // 12. The common tail.
  if (take(events, {.key = Key::Enter, .option = true})) return K::Properties;
  if (take(events, {.key = Key::Left, .option = true})) return K::Back;
  if (!context.search_box_focus && take(events, plain(Key::Backspace))) return K::Back;
  if (take(events, {.key = Key::Right, .option = true})) return K::Forward;
  if (take(events, {.key = Key::Up, .option = true})) return K::Up;
  if (!context.search_box_focus && take(events, plain(Key::Enter))) {
    return navigation_pane ? K::OpenFocusedNavigationTreeItem : K::Open;
  }
  if (take(events, {.key = Key::C, .option = true, .mac_command = true})) {
    return navigation_pane ? K::CopyNavigationFolderAsPath : K::CopyAsPath;
  }
  if (!context.text_edit_focus) {
    if (take(events, {.key = Key::Z, .shift = true, .mac_command = true})) return K::Redo;
    if (take(events, {.key = Key::Y, .mac_command = true})) return K::Redo;
    if (take(events, {.key = Key::Z, .mac_command = true})) return K::Undo;
    // Windows' own keys for the same: Control+Z, Control+Y, Control+Shift+Z.
    if (take(events, ctrl_shift(Key::Z))) return K::Redo;
    if (take(events, ctrl(Key::Y))) return K::Redo;
    if (take(events, ctrl(Key::Z))) return K::Undo;
  }
  if (take(events, {.key = Key::C, .mac_command = true}) || take(events, ctrl(Key::C))) return K::Copy;
  if (take(events, {.key = Key::V, .mac_command = true}) || take(events, ctrl(Key::V))) return K::Paste;
  if (take(events, ctrl(Key::D))) return K::Delete;
  if (take_delete_without_shift(events)) return K::Delete;
  if (take(events, plain(Key::F2))) return K::StartRename;
  if (!context.query_focus && take(events, plain(Key::Escape))) return K::CancelLatestPending;
  if (take(events, plain(Key::F5))) return K::Refresh;
  if (take(events, {.key = Key::Tab, .shift = true})) return K::FocusPreviousControl;
  if (take(events, plain(Key::Tab))) return K::FocusNextControl;
  if (take(events, {.key = Key::F6, .shift = true})) return K::FocusPreviousRegion;
  if (take(events, plain(Key::F6))) return K::FocusNextRegion;
  if (take(events, {.key = Key::P, .shift = true, .option = true})) return K::ToggleDetailsPane;
  if (take(events, {.key = Key::P, .option = true})) return K::TogglePreviewPane;
  return std::nullopt;
}

}  // namespace quillmere::native
