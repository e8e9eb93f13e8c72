#pragma once
// Existence and canonical spellings of entries, where a symbolic link keeps
// its own name and is never resolved.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "io_error.h"

namespace quillmere {

// The entry's own metadata can be read (a dangling link exists).
bool path_entry_exists(const std::filesystem::path& path);

// A missing entry or a link: its canonical parent and its name; otherwise
// the fully canonical path.
Result<std::filesystem::path> canonical_entry_path(const std::filesystem::path& path);

// The canonical parent ("." when there is none) joined with the file name.
Result<std::filesystem::path> canonical_parent_and_name(const std::filesystem::path& path);

// The same answers as canonical_entry_path, with the parents already resolved
// within one planning call remembered: planning thousands of items from one
// folder resolves that folder once.
class CanonicalPathCache {
 public:
  struct ResolvedEntry {
    std::filesystem::path canonical;
    bool exists = false;     // its own metadata could be read
    bool is_folder = false;  // its own type is folder (a link to one is not)
  };

  Result<std::filesystem::path> canonical_entry_path(const std::filesystem::path& path);
  // canonical_entry_path together with what the one metadata read found.
  Result<ResolvedEntry> resolve(const std::filesystem::path& path);
  // canonical_entry_path of a path whose last component is a plain name,
  // which needs no metadata: whatever the entry is, a link or none keeps its
  // name, and anything else resolves to its resolved parent and its name.
  Result<std::filesystem::path> canonical_of_named(const std::filesystem::path& path) { return parent_and_name(path); }
  // The same as text, where a planner needs no path object of it.
  Result<std::string> canonical_text_of_named(const std::filesystem::path& path);

 private:
  Result<std::filesystem::path> canonical_folder(const std::filesystem::path& folder);
  Result<std::filesystem::path> parent_and_name(const std::filesystem::path& path);
  // The joined text when the path's parent was resolved before.
  std::optional<std::string> joined_with_known_parent(const std::filesystem::path& path) const;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  std::unordered_map<std::string, std::filesystem::path, KeyHash, std::equal_to<>> folders_;
};

}  // namespace quillmere
