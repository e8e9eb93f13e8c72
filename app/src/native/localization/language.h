#pragma once
// The interface language: which of the four built-in tables the process speaks,
// chosen once from the environment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::native {

// The value is also the index of the language's table.
enum class NativeLanguage : std::uint8_t { English = 0, Korean = 1, Japanese = 2, SimplifiedChinese = 3 };

inline constexpr int native_language_count = 4;

// Korean for "ko", Japanese for "ja", Simplified Chinese for "zh" (any region or
// script), English for everything else. Never fails.
NativeLanguage native_language_from_identifier(std::string_view identifier);

// The first language identifier in the printed form of a preferred-languages
// list (one entry a line, wrapped in parentheses, quotes and commas).
std::optional<std::string> native_macos_preferred_language_identifier(std::string_view output);

// What the language choice looks at, in order. A value is used when it is set,
// valid UTF-8 and not white space only; the first usable one decides, even when
// it names a language without a table. GNU's LANGUAGE list is the exception,
// read as gettext reads it: an ordered list of languages separated by ":",
// the first with a table decides; none of them, or a locale that is "C" or
// "POSIX" (LANGUAGE is then ignored), leaves the choice to the locale.
struct NativeLanguageSources {
  std::optional<std::string> zqm_language;
  std::optional<std::string> preferred_languages_output;  // a system preference list, if the desktop has one
  std::optional<std::string> language_list;               // LANGUAGE, e.g. "ja:en"
  std::optional<std::string> lc_all;
  std::optional<std::string> lc_messages;
  std::optional<std::string> lang;
};

NativeLanguage native_choose_language(const NativeLanguageSources& sources);

// Reads the sources of this process (ZQM_LANGUAGE, LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG).
NativeLanguageSources native_process_language_sources();

// The language of this process from its sources; runs the detection each call.
NativeLanguage native_detect_system_language();

// The process language: detected on the first call, then kept until exit.
NativeLanguage native_system_language();

}  // namespace quillmere::native
