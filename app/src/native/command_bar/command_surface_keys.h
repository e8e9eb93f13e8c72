#pragma once
// The keys the command bar and an open menu keep for themselves, and where
// they move the keyboard among buttons or rows. Windows 11 skips disabled
// buttons and rows; a menu's Up and Down wrap around, the bar's Left and
// Right stop at its ends.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "shell/window_input.h"

namespace quillmere::native {

enum class NativeSurfaceKey : std::uint8_t { Left, Right, Up, Down, Home, End, Next, Previous, Activate };

// Takes out every event of the keys the bar or a menu owns (arrows, Home,
// End, Tab with or without Shift, Enter and Space, with no other modifier:
// presses, repeats and releases), so that nothing behind acts on them, and
// gives what the first press asks. A held Enter or Space presses once.
std::optional<NativeSurfaceKey> native_take_command_surface_keys(shell::InputEventList& events);

// One button of the bar or one row of a menu, as the keyboard moves among
// them. Buttons side by side share a line (the bar, a menu's strip of
// icons); each other row of a menu is a line of its own.
struct NativeKeyboardRow {
  bool enabled = true;
  std::size_t line = 0;
  bool operator==(const NativeKeyboardRow&) const = default;
};

// Where the keyboard goes from `current` (none: it is nowhere yet) among
// `rows` in drawing order. Up and Down go to the previous or next line that
// has an enabled row, wrapping, and land on its first enabled row; Left and
// Right to the neighbour on the same line, stopping at its ends; Home and
// End to the first and last enabled row. From nowhere, Down, Right and Home
// start at the first enabled row, Up, Left and End at the last. Next,
// Previous and Activate move nothing. None when no row is enabled.
std::optional<std::size_t> native_keyboard_row_after(const std::vector<NativeKeyboardRow>& rows,
                                                     std::optional<std::size_t> current, NativeSurfaceKey key);

// The row the keyboard stays on when `current` can no longer hold it (it
// became disabled, or the list got shorter): the next enabled row, else the
// previous one, else none.
std::optional<std::size_t> native_keyboard_row_settled(const std::vector<NativeKeyboardRow>& rows,
                                                       std::optional<std::size_t> current);

}  // namespace quillmere::native
