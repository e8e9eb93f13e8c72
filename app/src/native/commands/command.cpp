/*
 * Turns command kinds into positions, names and debug text and back from positions. The names are
 * made from the same macro list as the enumeration, so a position means the same command in both
 * and a command added there needs no edit here.
 */
#include "native/commands/command.h"

namespace quillmere::native {
namespace {

constexpr std::array<std::string_view, native_command_kind_count> kind_names = {
#define QUILLMERE_NATIVE_COMMAND_NAME(name) #name,
    QUILLMERE_NATIVE_COMMANDS(QUILLMERE_NATIVE_COMMAND_NAME)
#undef QUILLMERE_NATIVE_COMMAND_NAME
};

}  // namespace

const std::array<NativeCommandKind, native_command_kind_count>& native_all_command_kinds() {
  // Built on the first call and shared afterwards; the cast works because the enumerators count up
  // from 0 without gaps.
  static const auto kinds = [] {
    std::array<NativeCommandKind, native_command_kind_count> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<NativeCommandKind>(i);
    return all;
  }();
  return kinds;
}

std::optional<NativeCommandKind> native_command_kind_at(std::size_t position) {
  // Checked before the cast, because a kind has 8 bits: 256 would turn into 0, which is Back.
  if (position >= native_command_kind_count) return std::nullopt;
  return static_cast<NativeCommandKind>(position);
}

std::string_view native_command_kind_name(NativeCommandKind kind) {
  const auto position = static_cast<std::size_t>(kind);
  // A kind cast from an unchecked number may lie past the last name.
  return position < kind_names.size() ? kind_names[position] : std::string_view("Unknown");
}

std::string native_command_debug_text(const NativeQuillmereCommand& command) {
  std::string text(native_command_kind_name(command.kind));
  if (command.kind == NativeCommandKind::SwitchToTab) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "(" + string.
    text.append("(").append(std::to_string(command.value)).append(")");
  } else if (native_command_kind_has_value(command.kind)) {
    text += command.flag() ? "(true)" : "(false)";
  }
  return text;
}

}  // namespace quillmere::native
