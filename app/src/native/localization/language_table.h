#pragma once
// The built-in language tables and their text format: one text a line as
// "key=text", "#" comment lines and blank lines ignored, the later of two lines
// with the same key in force. Texts are taken as they stand (no escapes).
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "native/localization/language.h"

namespace quillmere::native {

using NativeLanguageMap = std::unordered_map<std::string_view, std::string_view>;

// The (key, text) pairs of a table in line order, as views into the table text.
std::vector<std::pair<std::string_view, std::string_view>> native_language_resource_lines(std::string_view table);

// The pairs of a table in a map; a later pair replaces an earlier one.
NativeLanguageMap native_parse_language_resource(std::string_view table);

// The constant table text built into the program for a language.
std::string_view native_language_resource(NativeLanguage language);

// The cached map of one language, parsed on first use and kept until exit.
const NativeLanguageMap& native_language_map(NativeLanguage language);

}  // namespace quillmere::native
