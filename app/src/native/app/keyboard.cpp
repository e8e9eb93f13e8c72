// The frame's keys as commands. The main layout calls this once a frame,
// before any widget is drawn: the Items view's keys, then its type-ahead
// text, then the shortcuts every location shares. At most one command a
// frame; the events that gave it are taken out of the frame's events, so
// that no widget drawn after sees them again.

#include "native/app/native_quillmere_app.h"
#include "native/commands/input_filters.h"
#include "native/file_list/items_view_keys.h"

namespace quillmere::native {

namespace {

using Key = shell::Key;

struct Shortcut {
  NativeKeyTest test;
  NativeQuillmereCommand command;
};

// Tested in this order; the first that matches gives the command. Option and
// Shift held beyond what a test names do not stop it, so Option+Enter comes
// before Enter.
const Shortcut kCommonShortcuts[] = {
    {{.key = Key::Enter, .option = true}, NativeCommandKind::Properties},
    {{.key = Key::Left, .option = true}, NativeCommandKind::Back},
    {{.key = Key::Right, .option = true}, NativeCommandKind::Forward},
    {{.key = Key::Up, .option = true}, NativeCommandKind::Up},
    {{.key = Key::Enter}, NativeCommandKind::Open},
};

}  // namespace

std::optional<NativeQuillmereCommand> NativeQuillmereApp::handle_keyboard_shortcuts_with_context(
    shell::InputEventList& events, bool text_edit_focus, std::optional<std::string>& file_list_typeahead) {
  // A text field keeps the keyboard.
  if (text_edit_focus) return std::nullopt;

  // The Items view: the first key that gives a move.
  const bool grid = native_items_view_rows_form_grid(location_kind, file_view.view_mode);
  for (auto event = events.begin(); event != events.end(); ++event) {
    if (event->kind != shell::InputEventKind::Key || !event->pressed) continue;
    const std::optional<NativeQuillmereCommand> command =
        native_items_view_key_command(event->key, event->modifiers, grid);
    if (!command) continue;
    events.erase(event);
    return command;
  }
  if (std::optional<std::string> text = native_items_view_typeahead_text(events)) {
    file_list_typeahead = std::move(text);
    std::erase_if(events, [](const shell::InputEvent& event) { return event.kind == shell::InputEventKind::Text; });
    return std::nullopt;
  }

  for (const Shortcut& shortcut : kCommonShortcuts) {
    if (native_take_key_test(events, shortcut.test)) return shortcut.command;
  }
  return std::nullopt;
}

}  // namespace quillmere::native
