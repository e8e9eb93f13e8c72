#pragma once
// The default keyboard shortcut of a command: the two labels shown beside it
// (fixed texts in every language) and the key equivalent of its menu item.
#include <optional>
#include <string>
#include <string_view>

#include "native/commands/command.h"

namespace quillmere::native {

// Function-key code points used as menu key equivalents.
inline constexpr char32_t native_key_equivalent_up_arrow = 0xF700;
inline constexpr char32_t native_key_equivalent_f1 = 0xF704;
inline constexpr char32_t native_key_equivalent_f2 = 0xF705;
inline constexpr char32_t native_key_equivalent_f4 = 0xF707;
inline constexpr char32_t native_key_equivalent_f5 = 0xF708;
inline constexpr char32_t native_key_equivalent_forward_delete = 0xF728;

struct NativeCommandKeyboardShortcut {
  std::string_view macos_label;    // "⌘N"
  std::string_view windows_label;  // "Ctrl+N"
  char32_t key_equivalent = 0;     // one character, or a function-key code point
  bool control = false;
  bool option = false;
  bool shift = false;
  bool command = false;

  bool operator==(const NativeCommandKeyboardShortcut&) const = default;
};

// The shortcut of a command, or none; the value of a valued command plays no part.
std::optional<NativeCommandKeyboardShortcut> native_command_keyboard_shortcut(const NativeQuillmereCommand& command);

// The keys a menu shows beside a command: those that run it in this window,
// where the Mac's Command shortcuts are bound to Control ("Ctrl+K") and the
// few bound to the Mac's Command key itself to Super ("Super+Alt+C"); none
// for a command that no key runs here.
std::optional<std::string> native_menu_shortcut_label(const NativeQuillmereCommand& command);

}  // namespace quillmere::native
