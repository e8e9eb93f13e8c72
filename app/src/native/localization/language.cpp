/*
 * Picks the interface language by gathering text sources from the environment and reducing the
 * deciding one to a primary language code. The gathering is separate from the choice, so
 * native_choose_language depends only on the struct it is given. native_system_language joins the
 * two and caches the result, while native_detect_system_language reads the environment anew.
 */
#include "native/localization/language.h"

#include <cstdlib>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

std::string_view trim_both_ends(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

// A source counts when it is set, valid UTF-8 and holds more than white space.
std::optional<std::string> usable(const std::optional<std::string>& value) {
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  if (trim_unicode_whitespace(*value).empty()) return std::nullopt;
  return value;
}

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The locale that speaks no language: gettext reads no LANGUAGE list then.
bool is_c_locale(std::string_view locale) {
  locale = trim_unicode_whitespace(locale);
  // The prefix test covers forms such as "C.UTF-8".
  return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The first entry of a LANGUAGE list that names a language with a table
// (English among them).
std::optional<NativeLanguage> first_language_with_a_table(std::string_view list) {
  while (!list.empty()) {
    const std::size_t end = list.find(':');
    std::string_view entry = trim_unicode_whitespace(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    const std::string_view primary = entry.substr(0, entry.find_first_of("_-.@"));
    // Entries that are not a two-letter code are skipped, not read as English, so the search goes
    // on to the next entry. In "fr:ja_JP:en", "fr" has no table and is passed over, "ja_JP" is cut
    // to "ja", and Japanese is chosen before "en" is reached.
    if (primary.size() != 2 || !is_ascii_letter(primary[0]) || !is_ascii_letter(primary[1])) continue;
    const std::string code = ascii_lower(std::string(primary));
    if (code == "en") return NativeLanguage::English;
    if (code == "ko" || code == "ja" || code == "zh") return native_language_from_identifier(code);
  }
  return std::nullopt;
}

}  // namespace

NativeLanguage native_language_from_identifier(std::string_view identifier) {
  std::string_view trimmed = trim_unicode_whitespace(identifier);
  // Double quotes come off before single ones.
  trimmed = trim_both_ends(trimmed, '"');
  trimmed = trim_both_ends(trimmed, '\'');
  std::string normalized(trimmed);
  for (char& c : normalized) {
    // Makes "zh_CN" and "zh-CN" alike, so one search for "-" finds the end of the primary code.
    // "ja_JP.UTF-8" becomes "ja-jp.utf-8" and yields "ja".
    if (c == '_') c = '-';
  }
  normalized = ascii_lower(normalized);
  const std::string_view primary = std::string_view(normalized).substr(0, normalized.find('-'));
  if (primary == "ko") return NativeLanguage::Korean;
  if (primary == "ja") return NativeLanguage::Japanese;
  if (primary == "zh") return NativeLanguage::SimplifiedChinese;
  return NativeLanguage::English;
}

std::optional<std::string> native_macos_preferred_language_identifier(std::string_view output) {
  while (!output.empty()) {
    const auto end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view{} : output.substr(end + 1);

    // A line holding only "(" ends up empty and one starting with ")" is refused below, so the
    // list's brackets are never taken for a language. An indented line "ko-KR" with quotes and a
    // trailing comma gives ko-KR; the comma has to go before the quotes, which it would otherwise
    // shield.
    line = trim_unicode_whitespace(line);
    while (!line.empty() && line.front() == '(') line.remove_prefix(1);
    while (!line.empty() && line.back() == ',') line.remove_suffix(1);
    line = trim_both_ends(line, '"');
    if (!line.empty() && line.front() != ')') return std::string(line);
  }
  return std::nullopt;
}

NativeLanguage native_choose_language(const NativeLanguageSources& sources) {
  if (auto value = usable(sources.zqm_language)) return native_language_from_identifier(*value);
  if (sources.preferred_languages_output) {
    // Output without any identifier does not decide; the choice moves on to the locale variables.
    if (auto identifier = native_macos_preferred_language_identifier(lossy_utf8(*sources.preferred_languages_output))) {
      return native_language_from_identifier(*identifier);
    }
  }
  std::optional<std::string> locale;
  // A blank or invalid LC_ALL does not hide LC_MESSAGES or LANG. If none is usable, locale ends up
  // empty.
  for (const auto* source : {&sources.lc_all, &sources.lc_messages, &sources.lang}) {
    if ((locale = usable(*source))) break;
  }
  // The locale is found first because LANGUAGE counts only beside a usable locale other than C or
  // POSIX. With LANG "en_US.UTF-8" and LANGUAGE "ja:en" the result is Japanese; with LANG "C" it
  // is English.
  if (auto list = usable(sources.language_list); list && locale && !is_c_locale(*locale)) {
    if (std::optional<NativeLanguage> listed = first_language_with_a_table(*list)) return *listed;
  }
  if (locale) return native_language_from_identifier(*locale);
  return NativeLanguage::English;
}

NativeLanguageSources native_process_language_sources() {
  // preferred_languages_output stays unset here, so that step is passed over for these sources.
  NativeLanguageSources sources;
  sources.zqm_language = environment_value("ZQM_LANGUAGE");
  // GNU's ordered list of the user's languages, read before the locale as
  // gettext reads it.
  sources.language_list = environment_value("LANGUAGE");
  sources.lc_all = environment_value("LC_ALL");
  sources.lc_messages = environment_value("LC_MESSAGES");
  sources.lang = environment_value("LANG");
  return sources;
}

NativeLanguage native_detect_system_language() { return native_choose_language(native_process_language_sources()); }

NativeLanguage native_system_language() {
  // Initialised once, even with several threads calling; later changes to the environment have no
  // effect on it.
  static const NativeLanguage language = native_detect_system_language();
  return language;
}

}  // namespace quillmere::native
