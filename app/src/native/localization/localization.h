#pragma once
// Text lookup: every visible text of the window comes from a dotted key
// ("status.folder_updated") in the process language's table, then the English
// table, then the key itself. Messages take named placeholders ("{count}").
//
//   ImGui::TextUnformatted(native_text("command.copy").c_str());
//   native_format_text("status.item_action", {{"count", "3"}, {"noun", noun}, {"action", action}});
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "native/localization/language.h"

namespace quillmere::native {

// One named value for a "{name}" placeholder.
struct NativeTextArgument {
  std::string_view name;
  std::string_view value;
};

// The text of the key in the given language, falling back to English, then to
// the key itself. The result points into the built-in table, or is `key`.
std::string_view native_text_for_language(NativeLanguage language, std::string_view key);

// The text with each argument's placeholder replaced everywhere, argument by
// argument in the given order; replaced text is not scanned again.
std::string native_format_text_for_language(NativeLanguage language, std::string_view key,
                                            std::span<const NativeTextArgument> arguments);

// The same for the process language (detected on the first lookup).
std::string native_text(std::string_view key);
std::string native_format_text(std::string_view key, std::span<const NativeTextArgument> arguments);
std::string native_format_text(std::string_view key, std::initializer_list<NativeTextArgument> arguments);

// Fills the placeholders of a text; the rule behind native_format_text.
std::string native_fill_placeholders(std::string text, std::span<const NativeTextArgument> arguments);

}  // namespace quillmere::native
