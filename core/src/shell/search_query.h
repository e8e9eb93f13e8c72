#pragma once
// The search box's small query language: ext:pdf, .pdf, kind:images,
// wildcards (*.tar.gz, report-??) and plain name text.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/file_kind.h"

namespace quillmere {

// `query` is already trimmed and lower-cased.
std::optional<std::string> search_query_extension(std::string_view query);
std::optional<FileKind> search_query_kind(std::string_view query);
bool search_query_uses_wildcard(std::string_view query);
// `query` is raw: it is trimmed and lower-cased first.
bool search_query_is_structured(std::string_view query);

bool search_entry_matches_query(const std::filesystem::path& entry_path, std::string_view entry_name,
                                FileKind entry_kind, std::string_view query);

// A query prepared once and matched against many entries.
class SearchQueryMatcher {
 public:
  explicit SearchQueryMatcher(std::string_view query);
  bool matches(const std::filesystem::path& entry_path, std::string_view entry_name, FileKind entry_kind) const;

 private:
  enum class Mode { Nothing, Extension, Kind, Wildcard, Contains };
  Mode mode_ = Mode::Nothing;
  std::string text_;  // lower-cased query, or the extension
  FileKind kind_ = FileKind::Other;
};

// Greedy "*"/"?" match over bytes with backtracking to the last "*".
bool wildcard_matches(std::string_view name, std::string_view pattern);

}  // namespace quillmere
