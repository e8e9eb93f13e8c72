/*
 * Turns the frame's input events into moves of the menu bar and leaves in the list what the bar
 * does not use. Each event goes in order through one function that updates the bar's state and
 * says whether to drop the event, so an earlier event decides how a later one of the same frame is
 * read. Alt acts on its release, through a flag set at its press and cleared by other key presses,
 * pointer buttons, the wheel or a focus change.
 */
#include "native/command_bar/menu_bar_keys.h"

#include <utility>

namespace quillmere::native {

namespace {

using Key = shell::Key;

bool is_modifier(Key key) { return key == Key::Control || key == Key::Shift || key == Key::Alt || key == Key::Super; }

// The keys the open menu's rows walk and pick with.
bool is_row_key(Key key) {
  switch (key) {
    case Key::Up:
    case Key::Down:
    case Key::Home:
    case Key::End:
    case Key::Tab:
    case Key::Enter:
    case Key::Space: return true;
    default: return false;
  }
}

// The key becomes a capital before the comparison, so the letters must be capitals too: with F, E,
// V, Key::V gives menu 2. This relies on the keys A to Z following one another in the enumeration.
// When two menus share a letter, the first one wins.
std::optional<std::size_t> menu_of_letter(Key key, std::span<const char> letters) {
  if (key < Key::A || key > Key::Z) return std::nullopt;
  const char letter = static_cast<char>('A' + (static_cast<int>(key) - static_cast<int>(Key::A)));
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (letters[i] == letter) return i;
  }
  return std::nullopt;
}

std::size_t neighbour(std::size_t menu, std::size_t count, bool forward) {
  if (count == 0) return 0;
  // Adding the count before taking one away keeps the unsigned number from wrapping below zero: of
  // 5 menus, back from 0 is (0 + 5 - 1) % 5 = 4, and forward from 4 is 0.
  return forward ? (menu + 1) % count : (menu + count - 1) % count;
}

void toggle(NativeMenuBarKeyboard& bar) {
  if (bar.shown) {
    bar.hide();
  } else {
    bar.show(0);
  }
}

// Whether the event is the bar's; updates the bar.
bool take_event(NativeMenuBarKeyboard& bar, const shell::InputEvent& event, std::span<const char> letters) {
  switch (event.kind) {
    case shell::InputEventKind::FocusChanged:
      bar.alt_alone = false;
      if (!event.pressed) bar.hide();
      return false;
    case shell::InputEventKind::PointerButton:
    case shell::InputEventKind::Wheel:
      // A press, a release (Alt held to copy as a drag ends) or the wheel
      // while Alt is down: Alt was not pressed alone.
      bar.alt_alone = false;
      return false;
    case shell::InputEventKind::Text:
    // The letter that opens a menu may arrive as text too; while the bar is shown that text is
    // dropped, so it is not typed into a field behind.
    case shell::InputEventKind::TextComposition: return bar.shown;
    case shell::InputEventKind::Key: break;
    default: return false;
  }
  const shell::Modifiers& held = event.modifiers;
  if (event.key == Key::Alt) {
    if (event.pressed) {
      // Shift with Alt switches the keyboard layout on many desktops.
      if (!event.repeat) bar.alt_alone = !held.control && !held.shift && !held.super;
      return false;
    }
    // Read and cleared in one step, so one press toggles at most once. The answer is kept because
    // toggling may have just hidden the bar, and that release must still be taken.
    const bool alone = std::exchange(bar.alt_alone, false);
    if (alone) toggle(bar);
    return alone || bar.shown;
  }
  if (is_modifier(event.key)) {
    if (event.pressed) bar.alt_alone = false;
    return false;
  }
  // A release moves nothing. It is dropped while the bar is shown, except a row key's with a menu
  // open, which follows its press to the rows.
  if (!event.pressed) return bar.shown && !(bar.open && is_row_key(event.key));
  bar.alt_alone = false;
  const std::size_t count = letters.size();
  const bool plain = !held.control && !held.alt && !held.shift && !held.super;
  if (event.key == Key::F10 && plain) {
    // Repeats of a held F10 are taken without toggling, or the bar would flicker.
    if (!event.repeat) toggle(bar);
    return true;
  }
  // Shift is not looked at here, so Alt+Shift with a menu's letter opens it as well. While the bar
  // is hidden, Alt with any other key is left for others.
  if (held.alt && !held.control && !held.super) {
    if (const std::optional<std::size_t> menu = menu_of_letter(event.key, letters)) {
      bar.open_menu(*menu, true);
      return true;
    }
    return bar.shown;
  }
  if (!bar.shown) return false;
  const bool left_or_right = plain && (event.key == Key::Left || event.key == Key::Right);
  if (bar.open) {
    if (left_or_right) {
      bar.open_menu(neighbour(*bar.open, count, event.key == Key::Right), true);
    } else if (plain && event.key == Key::Escape) {
      // Only the open menu goes; the bar stays shown on the same title, so a second Escape reaches
      // the branch below and hides it.
      bar.open.reset();
    } else if (is_row_key(event.key) && !held.control && !held.super) {
      // Shift is allowed, so that Shift+Tab gets to the rows as well as Tab.
      return false;
    }
    return true;
  }
  if (left_or_right) {
    bar.highlighted = neighbour(bar.highlighted, count, event.key == Key::Right);
  } else if (plain &&
             (event.key == Key::Down || event.key == Key::Up || event.key == Key::Enter || event.key == Key::Space)) {
    bar.open_menu(bar.highlighted, true);
  } else if (plain && event.key == Key::Escape) {
    bar.hide();
  } else if (!held.control && !held.super) {
    // With the bar focused and no menu open, a letter works without Alt. A letter of no menu does
    // nothing but is still taken.
    if (const std::optional<std::size_t> menu = menu_of_letter(event.key, letters)) bar.open_menu(*menu, true);
  }
  return true;
}

}  // namespace

void NativeMenuBarKeyboard::show(std::size_t menu) {
  shown = true;
  highlighted = menu;
  open.reset();
  open_on_first_row = false;
}

void NativeMenuBarKeyboard::open_menu(std::size_t menu, bool from_keyboard) {
  shown = true;
  highlighted = menu;
  open = menu;
  open_on_first_row = from_keyboard;
}

void NativeMenuBarKeyboard::hide() {
  shown = false;
  highlighted = 0;
  open.reset();
  open_on_first_row = false;
}

void native_take_menu_bar_keys(NativeMenuBarKeyboard& bar, shell::InputEventList& events,
                               std::span<const char> access_letters) {
  shell::InputEventList kept;
  kept.reserve(events.size());
  for (shell::InputEvent& event : events) {
    if (!take_event(bar, event, access_letters)) kept.push_back(std::move(event));
  }
  events = std::move(kept);
}

NativeMenuBarTitle native_menu_bar_title(std::string_view title, char access_letter) {
  const char upper =
      access_letter >= 'a' && access_letter <= 'z' ? static_cast<char>(access_letter - 'a' + 'A') : access_letter;
  // Only ASCII letters change case, so the bytes of other UTF-8 characters pass unchanged and
  // cannot match an ASCII access letter. "File" with 'f' underlines bytes 0 to 1; "ファイル" has 12
  // bytes and no F, so the bracket is byte 12 and the underline covers 13 to 14.
  for (std::size_t i = 0; i < title.size(); ++i) {
    char c = title[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == upper) return {std::string(title), i, i + 1};
  }
  std::string text(title);
  text += '(';
  const std::size_t at = text.size();
  text += upper;
  text += ')';
  return {std::move(text), at, at + 1};
}

}  // namespace quillmere::native
