/*
 * Turns the built-in table texts into lookup maps, one for each language, parsed when first asked
 * for. Lines are split into trimmed key and text views, and the map stores those views without
 * copying. The table text therefore has to outlive any map or pair list made from it.
 */
#include "native/localization/language_table.h"

#include <array>

#include "native/localization/tables/language_tables.h"
#include "text/unicode_text.h"

namespace quillmere::native {

std::vector<std::pair<std::string_view, std::string_view>> native_language_resource_lines(std::string_view table) {
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  while (!table.empty()) {
    const auto end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view{} : table.substr(end + 1);

    line = trim_unicode_whitespace(line);  // also drops the carriage return of a CRLF line
    if (line.empty() || line.front() == '#') continue;
    // Only the first "=" separates, so "a=b=c" gives the key "a" and the text "b=c". A line
    // without one is skipped, while an empty text after it is kept.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    pairs.emplace_back(trim_unicode_whitespace(line.substr(0, equals)),
                       trim_unicode_whitespace(line.substr(equals + 1)));
  }
  return pairs;
}

NativeLanguageMap native_parse_language_resource(std::string_view table) {
  NativeLanguageMap map;
  // insert_or_assign lets the later line win; emplace would keep the earlier one.
  for (const auto& [key, text] : native_language_resource_lines(table)) map.insert_or_assign(key, text);
  return map;
}

std::string_view native_language_resource(NativeLanguage language) {
  switch (language) {
    case NativeLanguage::Korean: return native_korean_language_table();
    case NativeLanguage::Japanese: return native_japanese_language_table();
    case NativeLanguage::SimplifiedChinese: return native_simplified_chinese_language_table();
    // Leaving the switch makes English the result for a value outside the enumeration too.
    case NativeLanguage::English: break;
  }
  return native_english_language_table();
}

const NativeLanguageMap& native_language_map(NativeLanguage language) {
  // Function-local statics: the first caller parses while racing callers wait.
  switch (language) {
    case NativeLanguage::Korean: {
      // Each case has its own static, so asking for one language does not parse the others. The
      // returned reference stays valid for later calls.
      static const NativeLanguageMap map = native_parse_language_resource(native_language_resource(language));
      return map;
    }
    case NativeLanguage::Japanese: {
      static const NativeLanguageMap map = native_parse_language_resource(native_language_resource(language));
      return map;
    }
    case NativeLanguage::SimplifiedChinese: {
      static const NativeLanguageMap map = native_parse_language_resource(native_language_resource(language));
      return map;
    }
    case NativeLanguage::English: break;
  }
  static const NativeLanguageMap map = native_parse_language_resource(native_language_resource(NativeLanguage::English));
  return map;
}

}  // namespace quillmere::native
