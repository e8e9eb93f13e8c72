#pragma once
// Which command a key of the Items view gives, and which typed text goes to
// type-ahead, while the Items view has the keyboard focus.

#include <optional>
#include <string>
#include <vector>

#include "native/commands/command.h"
#include "shell/window_input.h"

namespace quillmere::native {

// Right/Left: next/previous item; Down/Up: by a grid row where rows form a
// grid, else by one item; Shift+Down/Up, Shift+Page Up/Down, Shift+Home/End:
// ranges; Control+Shift+Down/Up/Home/End: ranges from the keyboard focus;
// Control+Down/Up and Control+Home/End: the keyboard focus alone;
// Control+Space: toggle; Page Up/Down, Home, End. Alt or Super give nothing.
std::optional<NativeQuillmereCommand> native_items_view_key_command(shell::Key key,
                                                                    const shell::Modifiers& modifiers,
                                                                    bool rows_form_grid);

// The text of the first typed-text event that holds no control character,
// typed with no modifier or with Shift alone (type-ahead then decides whether
// a text without letters or digits goes on the word typed so far).
std::optional<std::string> native_items_view_typeahead_text(const shell::InputEventList& events);
// Every such text of the frame, in the order typed: a frame that comes late
// may carry several keys, and each is type-ahead of its own.
std::vector<std::string> native_items_view_typeahead_texts(const shell::InputEventList& events);

}  // namespace quillmere::native
