/*
 * Looks up interface texts by key and fills in their named placeholders. A lookup tries the
 * language's map, then the English one, then gives the key itself, so a missing text shows as its
 * key. The functions without a language parameter use the cached process language.
 */
#include "native/localization/localization.h"

#include "native/localization/language_table.h"

namespace quillmere::native {

std::string_view native_text_for_language(NativeLanguage language, std::string_view key) {
  const auto& map = native_language_map(language);
  if (auto found = map.find(key); found != map.end()) return found->second;
  if (language != NativeLanguage::English) {
    const auto& english = native_language_map(NativeLanguage::English);
    if (auto found = english.find(key); found != english.end()) return found->second;
  }
  // This view refers to the caller's own characters, unlike a text found in a table, so it must
  // not outlive the key.
  return key;
}

std::string native_fill_placeholders(std::string text, std::span<const NativeTextArgument> arguments) {
  for (const auto& argument : arguments) {
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "{" + string.
    const std::string placeholder = std::string("{").append(argument.name).append("}");
    std::string filled;
    std::size_t from = 0;
    // Each argument gets one pass that resumes after the replaced placeholder, so a value
    // containing its own placeholder cannot loop. Later arguments do scan values already inserted,
    // which makes their order matter: "{a}" with a = "{b}" and then b = "x" gives "x".
    // Placeholders without an argument stay as they are.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
      filled.append(text, from, at - from);
      filled.append(argument.value);
      from = at + placeholder.size();
    }
    filled.append(text, from, std::string::npos);
    text = std::move(filled);
  }
  return text;
}

std::string native_format_text_for_language(NativeLanguage language, std::string_view key,
                                            std::span<const NativeTextArgument> arguments) {
  return native_fill_placeholders(std::string(native_text_for_language(language, key)), arguments);
}

std::string native_text(std::string_view key) { return std::string(native_text_for_language(native_system_language(), key)); }

std::string native_format_text(std::string_view key, std::span<const NativeTextArgument> arguments) {
  return native_format_text_for_language(native_system_language(), key, arguments);
}

std::string native_format_text(std::string_view key, std::initializer_list<NativeTextArgument> arguments) {
  return native_format_text(key, std::span<const NativeTextArgument>(arguments.begin(), arguments.size()));
}

}  // namespace quillmere::native
