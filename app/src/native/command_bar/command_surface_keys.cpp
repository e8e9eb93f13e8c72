/*
 * Turns key events into a single navigation key and moves a keyboard position through rows that
 * are grouped into lines. The events are filtered first, the key then gives a new index, and a
 * separate step repairs an index after the rows have changed. Nothing is stored here: the caller
 * keeps the index and passes it in. Rows of one line must be adjacent in the vector, since the
 * searches stop where the line number changes.
 */
#include "native/command_bar/command_surface_keys.h"

#include <algorithm>

namespace quillmere::native {

namespace {

using Key = shell::Key;
using SK = NativeSurfaceKey;

// Shift changes only Tab; Control, Alt and Super leave the key to the window.
std::optional<SK> surface_key_of(const shell::InputEvent& event) {
  if (event.kind != shell::InputEventKind::Key) return std::nullopt;
  if (event.modifiers.control || event.modifiers.alt || event.modifiers.super) return std::nullopt;
  switch (event.key) {
    case Key::Left: return SK::Left;
    case Key::Right: return SK::Right;
    case Key::Up: return SK::Up;
    case Key::Down: return SK::Down;
    case Key::Home: return SK::Home;
    case Key::End: return SK::End;
    case Key::Tab: return event.modifiers.shift ? SK::Previous : SK::Next;
    case Key::Enter:
    case Key::Space: return SK::Activate;
    default: return std::nullopt;
  }
}

std::optional<std::size_t> first_enabled(const std::vector<NativeKeyboardRow>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].enabled) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> last_enabled(const std::vector<NativeKeyboardRow>& rows) {
  for (std::size_t i = rows.size(); i-- > 0;) {
    if (rows[i].enabled) return i;
  }
  return std::nullopt;
}

// The neighbour on the same line, or where it is at the line's end.
std::size_t beside(const std::vector<NativeKeyboardRow>& rows, std::size_t current, bool forward) {
  const std::size_t line = rows[current].line;
  if (forward) {
    // Disabled rows are stepped over, and the walk ends at the first row of another line, so Left
    // and Right do not wrap.
    for (std::size_t i = current + 1; i < rows.size() && rows[i].line == line; ++i) {
      if (rows[i].enabled) return i;
    }
  } else {
    // The index is tested before it is lowered, so from row 0 the loop ends without reading in
    // front of the vector.
    for (std::size_t i = current; i-- > 0 && rows[i].line == line;) {
      if (rows[i].enabled) return i;
    }
  }
  return current;
}

// The first enabled row of the next (or previous) line that has one,
// wrapping; where it is when no other line has one.
std::size_t across(const std::vector<NativeKeyboardRow>& rows, std::size_t current, bool forward) {
  const std::size_t count = rows.size();
  const std::size_t line = rows[current].line;
  // At most count - 1 steps, so each other row is looked at once. Adding `count` before
  // subtracting keeps the unsigned value from wrapping: with 5 rows, from 1, step 3 back gives (1
  // + 5 - 3) % 5 = 3.
  for (std::size_t step = 1; step < count; ++step) {
    const std::size_t i = forward ? (current + step) % count : (current + count - step) % count;
    if (rows[i].line == line || !rows[i].enabled) continue;
    if (forward) return i;
    // Going up, the scan meets the line at its end: back to its first enabled row.
    std::size_t start = i;
    for (std::size_t j = i; j-- > 0 && rows[j].line == rows[i].line;) {
      if (rows[j].enabled) start = j;
    }
    return start;
  }
  return current;
}

}  // namespace

std::optional<NativeSurfaceKey> native_take_command_surface_keys(shell::InputEventList& events) {
  std::optional<SK> first;
  std::erase_if(events, [&](const shell::InputEvent& event) {
    const std::optional<SK> key = surface_key_of(event);
    if (!key) return false;
    // Releases, repeats and later presses are removed from the list too, though only the first
    // press counts. A held Enter or Space does not activate again, while a held arrow keeps
    // moving.
    if (!first && event.pressed && !(event.repeat && *key == SK::Activate)) first = key;
    return true;
  });
  return first;
}

std::optional<std::size_t> native_keyboard_row_after(const std::vector<NativeKeyboardRow>& rows,
                                                     std::optional<std::size_t> current, NativeSurfaceKey key) {
  // Past this check at least one row is enabled, so both end searches find one. An index beyond
  // the rows then counts as no position.
  if (!first_enabled(rows)) return std::nullopt;
  if (current && *current >= rows.size()) current.reset();
  switch (key) {
    case SK::Home: return first_enabled(rows);
    case SK::End: return last_enabled(rows);
    // These keys do not move within the rows; the unchanged position is handed back for the caller
    // to act on.
    case SK::Next:
    case SK::Previous:
    case SK::Activate: return current;
    default: break;
  }
  // Without a position, Down and Right enter at the first enabled row, Up and Left at the last.
  if (!current) return key == SK::Down || key == SK::Right ? first_enabled(rows) : last_enabled(rows);
  switch (key) {
    case SK::Left: return beside(rows, *current, false);
    case SK::Right: return beside(rows, *current, true);
    case SK::Up: return across(rows, *current, false);
    default: return across(rows, *current, true);
  }
}

std::optional<std::size_t> native_keyboard_row_settled(const std::vector<NativeKeyboardRow>& rows,
                                                       std::optional<std::size_t> current) {
  if (!current) return std::nullopt;
  if (*current < rows.size() && rows[*current].enabled) return current;
  // Later rows are preferred to earlier ones: with index 2 disabled, an enabled 3 is chosen,
  // otherwise 1 if enabled, then 0.
  for (std::size_t i = *current + 1; i < rows.size(); ++i) {
    if (rows[i].enabled) return i;
  }
  // The min handles a shortened list: index 6 with 4 rows starts the search at row 3.
  for (std::size_t i = std::min(*current, rows.size()); i-- > 0;) {
    if (rows[i].enabled) return i;
  }
  return std::nullopt;
}

}  // namespace quillmere::native
