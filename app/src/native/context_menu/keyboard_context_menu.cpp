/*
 * Recognises the keys that ask for a context menu and works out where such a menu opens.
 */
#include "native/context_menu/keyboard_context_menu.h"

#include <algorithm>

namespace quillmere::native {

namespace {

using Key = shell::Key;

bool is_context_menu_key(const shell::InputEvent& event) {
  if (event.kind != shell::InputEventKind::Key) return false;
  const shell::Modifiers& held = event.modifiers;
  if (held.control || held.alt || held.super) return false;
  return (event.key == Key::F10 && held.shift) || (event.key == Key::Menu && !held.shift);
}

}  // namespace

bool native_take_context_menu_key(shell::InputEventList& events) {
  const bool pressed = std::ranges::any_of(events, [](const shell::InputEvent& event) {
    return event.pressed && !event.repeat && is_context_menu_key(event);
  });
  if (!pressed) return false;
  // Matches releases and repeats as well as the press; without a fresh press the events stay
  // untouched.
  std::erase_if(events, is_context_menu_key);
  return true;
}

ImVec2 native_keyboard_context_menu_anchor(ImVec2 min, ImVec2 max) {
  // An item 200 wide is entered by 24 points, one 30 wide by 15, so the anchor stays within a
  // narrow item.
  return ImVec2(min.x + std::min((max.x - min.x) / 2, 24.0f), max.y);
}

}  // namespace quillmere::native
