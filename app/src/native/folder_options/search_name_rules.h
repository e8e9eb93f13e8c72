#pragma once
// The name test of the folder search and the system-index search, and the
// rule that leaves hidden and system folders out of both.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/file_kind.h"
#include "native/folder_options/folder_options_values.h"
#include "shell/search_query.h"

namespace quillmere::native {

// True when the search query matches the item's name (`query` trimmed and
// lower-cased). A name stored as conjoining Hangul jamo is tried again
// composed, so a query typed as syllables finds it.
bool native_search_name_matches(const std::filesystem::path& path, std::string_view name, FileKind kind,
                                std::string_view query);

// The text test every search box shares (the folder search's names, the
// Trash's search): true when `query`, trimmed, lies inside `text`, both
// compared after NFC normalisation and case folding, so "café" typed with a
// precomposed é finds "cafe" + U+0301 and the other way round, in any case.
// A query of nothing but white space matches every text. Names on disk are
// only read, never rewritten.
bool native_text_contains_query(std::string_view text, std::string_view query);

// True for a folder the search neither lists nor enters: every name that
// begins with "." and "$RECYCLE.BIN" and "System Volume Information" (ASCII
// case ignored), unless system folders are included. Never for "".
bool native_search_should_skip_system_directory(std::string_view name,
                                                const NativeFolderOptionsSearchOptions& settings);

// The name test prepared once for a walk over many entries: the same answers
// as native_search_name_matches, with ASCII names (nearly all of them) tested
// without Unicode case mapping.
class NativeSearchNameMatcher {
 public:
  explicit NativeSearchNameMatcher(std::string_view query);

  // `raw_name` is the entry's own bytes (the last component of its path),
  // `name` the same as text.
  bool matches(std::string_view raw_name, std::string_view name, FileKind kind) const;
  // Whether `matches` reads the kind (callers may then pass any kind).
  bool reads_kind() const { return mode_ == Mode::Kind; }
  // A query of extensions, kinds or wildcards: names only, never contents.
  bool structured() const { return mode_ == Mode::Extension || mode_ == Mode::Kind || mode_ == Mode::Wildcard; }

 private:
  enum class Mode { Nothing, Extension, Kind, Wildcard, Contains };
  bool matches_text(std::string_view name) const;
  Mode mode_ = Mode::Nothing;
  std::string text_;  // the lower-cased query, or the extension
  bool text_is_ascii_ = true;
  FileKind kind_ = FileKind::Other;
};

}  // namespace quillmere::native
