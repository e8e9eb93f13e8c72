/*
 * Decides what a search query means and tests entries against it. SearchQueryMatcher trims and
 * lower-cases the query, then tries the extension form, the kind form, wildcards and plain text in
 * that order; the first that fits sets the mode. matches then does the one comparison for that
 * mode. A prefixed query whose value is not understood falls through to the name searches.
 */
#include "shell/search_query.h"

#include <array>

#include "paths/path_text.h"
#include "text/unicode_text.h"

namespace quillmere {
namespace {

// word is compared exactly with a cleaned query value, so it must be lower case and hold no space,
// hyphen or underscore.
struct KindWord {
  std::string_view word;
  FileKind::Value kind;
};

// The size must equal the number of rows: a spare row would have an empty word and match "kind:"
// with no value.
constexpr std::array<KindWord, 22> kind_words{{
    {"folder", FileKind::Folder},     {"folders", FileKind::Folder},   {"directory", FileKind::Folder},
    {"directories", FileKind::Folder}, {"image", FileKind::Image},     {"images", FileKind::Image},
    {"photo", FileKind::Image},       {"photos", FileKind::Image},     {"picture", FileKind::Image},
    {"pictures", FileKind::Image},    {"doc", FileKind::Document},     {"docs", FileKind::Document},
    {"document", FileKind::Document}, {"documents", FileKind::Document}, {"code", FileKind::SourceCode},
    {"source", FileKind::SourceCode}, {"sourcecode", FileKind::SourceCode}, {"zip", FileKind::Archive},
    {"archive", FileKind::Archive},   {"archives", FileKind::Archive}, {"compressed", FileKind::Archive},
    {"other", FileKind::Other},
}};

}  // namespace

std::optional<std::string> search_query_extension(std::string_view query) {
  std::string_view rest = query;
  bool prefixed = false;
  if (query.starts_with("ext:")) {
    rest = query.substr(4);
    prefixed = true;
  } else if (query.starts_with("extension:")) {
    rest = query.substr(10);
    prefixed = true;
  }
  rest = trim_unicode_whitespace(rest);
  // Leading dots go, so "ext:.pdf" and "ext:pdf" both give "pdf".
  const auto first = rest.find_first_not_of('.');
  rest = first == std::string_view::npos ? std::string_view() : rest.substr(first);
  // Wildcards and inner white space rule out an extension, which leaves ".p*" to the wildcard
  // search and ".net notes" to the name search.
  if (rest.empty() || rest.find_first_of("*?") != std::string_view::npos || contains_unicode_whitespace(rest)) {
    return std::nullopt;
  }
  // A bare "pdf" gets this far too, but without a dot or prefix it is a name search.
  if (query.starts_with(".") || prefixed) return std::string(rest);
  return std::nullopt;
}

std::optional<FileKind> search_query_kind(std::string_view query) {
  if (query.size() < 5 || !(query.starts_with("kind:") || query.starts_with("type:"))) return std::nullopt;
  const std::string_view value = trim_unicode_whitespace(query.substr(5));
  std::string word;
  for (char c : value) {
    // "kind:source-code" and "kind:source code" both become "sourcecode".
    if (c != ' ' && c != '-' && c != '_') word += c;
  }
  for (const auto& entry : kind_words) {
    if (entry.word == word) return FileKind(entry.kind);
  }
  return std::nullopt;
}

bool search_query_uses_wildcard(std::string_view query) {
  return query.find_first_of("*?") != std::string_view::npos;
}

bool search_query_is_structured(std::string_view query) {
  const std::string prepared = unicode_lower(trim_unicode_whitespace(query));
  return search_query_extension(prepared) || search_query_kind(prepared) || search_query_uses_wildcard(prepared);
}

bool wildcard_matches(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star starts out matching nothing; its place and the name position are kept for a
      // retry.
      star = p++;
      star_name = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more byte and the rest of the pattern starts again.
      // With "*ac" on "abac", "a" matches but "b" is not "c"; the star grows to "a", then "ab",
      // and "ac" matches the end.
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so pattern left over means no match: "a?" on "a" stops at 1 of 2.
  return p == pattern.size();
}

SearchQueryMatcher::SearchQueryMatcher(std::string_view query) {
  const std::string_view trimmed = trim_unicode_whitespace(query);
  // An empty query keeps Mode::Nothing, which matches no entry.
  if (trimmed.empty()) return;
  text_ = unicode_lower(trimmed);
  if (auto extension = search_query_extension(text_)) {
    mode_ = Mode::Extension;
    text_ = *extension;
  } else if (auto kind = search_query_kind(text_)) {
    mode_ = Mode::Kind;
    kind_ = *kind;
  } else {
    // Names are compared folded: both spellings of "café", any case.
    mode_ = search_query_uses_wildcard(text_) ? Mode::Wildcard : Mode::Contains;
    // The mode is chosen from the lower-cased text before this line replaces it with the folded
    // form that matches compares with.
    text_ = unicode_fold(trimmed);
  }
}

bool SearchQueryMatcher::matches(const std::filesystem::path& entry_path, std::string_view entry_name,
                                 FileKind entry_kind) const {
  switch (mode_) {
    case Mode::Nothing: return false;
    case Mode::Extension: {
      const auto extension = normalized_extension(entry_path);
      return extension && *extension == text_;
    }
    case Mode::Kind: return entry_kind == kind_;
    case Mode::Wildcard: return wildcard_matches(unicode_fold(entry_name), text_);
    case Mode::Contains: return unicode_fold(entry_name).find(text_) != std::string::npos;
  }
  return false;
}

bool search_entry_matches_query(const std::filesystem::path& entry_path, std::string_view entry_name,
                                FileKind entry_kind, std::string_view query) {
  // This prepares the query on each call; for many entries, build one SearchQueryMatcher and reuse
  // it.
  return SearchQueryMatcher(query).matches(entry_path, entry_name, entry_kind);
}

}  // namespace quillmere
