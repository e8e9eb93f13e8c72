/*
 * Tests names and texts against the search box query and tells which folders a search leaves out.
 * The prepared matcher sorts the query into one mode when it is built, then answers for each name
 * without classifying the query again. Extension queries look at the raw name and kind queries at
 * the kind, while wildcard and plain queries look at the name's text. For those two, ASCII names
 * are handled byte by byte; other names are folded and, when that fails, tried again with their
 * Hangul composed.
 */
#include "native/folder_options/search_name_rules.h"

#include <array>

#include "native/formatting_files/display_names.h"
#include "paths/path_text.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether the ASCII name, lower-cased, contains `needle` (lower-case already).
bool ascii_contains_lowered(std::string_view name, std::string_view needle) {
  if (needle.size() > name.size()) return false;
  if (needle.empty()) return true;
  const char first = needle.front();
  // The size check above keeps this subtraction from wrapping. For "report.txt" and "txt" it gives
  // 7: the "t" at 5 fails on its second character, and the one at 7 matches.
  const std::size_t last_start = name.size() - needle.size();
  for (std::size_t at = 0; at <= last_start; ++at) {
    if (lower_ascii(name[at]) != first) continue;
    std::size_t i = 1;
    while (i < needle.size() && lower_ascii(name[at + i]) == needle[i]) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

}  // namespace

bool native_search_name_matches(const std::filesystem::path& path, std::string_view name, FileKind kind,
                                std::string_view query) {
  if (search_entry_matches_query(path, name, kind, query)) return true;
  const std::string composed = native_precompose_hangul_syllables_for_display(name);
  // A name that composing leaves unchanged would only give the same answer again.
  if (composed == name) return false;
  return search_entry_matches_query(path, composed, kind, query);
}

bool native_text_contains_query(std::string_view text, std::string_view query) {
  const std::string_view trimmed = trim_unicode_whitespace(query);
  if (trimmed.empty()) return true;
  const std::string needle = unicode_fold(trimmed);
  // The needle is folded before it is tested for ASCII, so a typed Kelvin sign has become "k" and
  // can be found in ASCII text. A needle that is still not ASCII cannot lie in such text.
  if (is_ascii(text)) return is_ascii(needle) && ascii_contains_lowered(text, needle);
  return unicode_fold(text).find(needle) != std::string::npos;
}

bool native_search_should_skip_system_directory(std::string_view name,
                                                const NativeFolderOptionsSearchOptions& settings) {
  if (settings.system_directories || name.empty()) return false;
  if (name.front() == '.') return true;
  return equals_ignoring_ascii_case(name, "$recycle.bin") ||
         equals_ignoring_ascii_case(name, "system volume information");
}

NativeSearchNameMatcher::NativeSearchNameMatcher(std::string_view query) {
  // The same classification as the core query matcher, kept here so that
  // the walk knows the mode.
  const std::string_view trimmed = trim_unicode_whitespace(query);
  // A blank query leaves the mode at Nothing, and the matcher then accepts no name.
  if (trimmed.empty()) return;
  text_ = unicode_lower(trimmed);
  // The extension form is tried before the kind form, and both read the lower-cased text. Wildcard
  // and plain queries replace that text below with the folded one, since names are folded too.
  if (auto extension = search_query_extension(text_)) {
    mode_ = Mode::Extension;
    text_ = std::move(*extension);
  } else if (auto kind = search_query_kind(text_)) {
    mode_ = Mode::Kind;
    kind_ = *kind;
  } else {
    // Names are compared folded: both spellings of "café", any case.
    mode_ = search_query_uses_wildcard(text_) ? Mode::Wildcard : Mode::Contains;
    text_ = unicode_fold(trimmed);
  }
  // This must follow the branches above, because they may replace the text it describes.
  text_is_ascii_ = is_ascii(text_);
}

bool NativeSearchNameMatcher::matches_text(std::string_view name) const {
  if (is_ascii(name)) {
    // ASCII lower-cases to itself byte for byte and holds no Hangul.
    if (mode_ == Mode::Contains) return text_is_ascii_ && ascii_contains_lowered(name, text_);
    // Only wildcard queries get this far. Names of up to 256 bytes are lowered on the stack, and
    // longer ones in a string that outlives the view made of it.
    std::array<char, 256> small;
    std::string large;
    char* lowered = small.data();
    if (name.size() > small.size()) {
      large.resize(name.size());
      lowered = large.data();
    }
    for (std::size_t i = 0; i < name.size(); ++i) lowered[i] = lower_ascii(name[i]);
    return wildcard_matches(std::string_view(lowered, name.size()), text_);
  }
  auto test = [&](std::string_view candidate) {
    const std::string lowered = unicode_fold(candidate);
    return mode_ == Mode::Contains ? lowered.find(text_) != std::string::npos : wildcard_matches(lowered, text_);
  };
  if (test(name)) return true;
  const std::string composed = native_precompose_hangul_syllables_for_display(name);
  return composed != name && test(composed);
}

bool NativeSearchNameMatcher::matches(std::string_view raw_name, std::string_view name, FileKind kind) const {
  switch (mode_) {
    case Mode::Nothing: return false;
    case Mode::Extension: {
      const auto extension = normalized_extension(std::filesystem::path(raw_name));
      return extension && *extension == text_;
    }
    case Mode::Kind: return kind == kind_;
    case Mode::Wildcard:
    case Mode::Contains: return matches_text(name);
  }
  return false;
}

}  // namespace quillmere::native
