#pragma once
// What the planners ask of many names in few folders: is there an entry, and
// is its own type a folder, a symbolic link or something else (links not
// followed). A folder is opened once and
// each name read through it; a folder holding many of the names asked about,
// and not too many others, is read once in a single pass instead, where a
// name missing from that pass is missing for a status read too. Either way
// the answer is the one a status read of each path gives.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "io_error.h"
#include "platform/directory_reader.h"
#include "platform/file_system.h"

namespace quillmere {

enum class EntryPresence : std::uint8_t { Missing, Folder, Link, Other };

class FolderLookups {
 public:
  // Counts a path that will be looked up, before the first lookup.
  void expect(const std::filesystem::path& path);
  // Counts `count` names that will be looked up in `folder`.
  void expect_in(const std::filesystem::path& folder, std::size_t count);
  // Missing, or the entry's own type; any failure but "not found" is returned.
  Result<EntryPresence> lookup(const std::filesystem::path& path);

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  struct Folder {
    std::size_t expected = 0;
    bool opened = false;
    platform::FileHandle handle;  // -1 when the folder could not be opened
    std::optional<std::unordered_map<std::string, platform::DirectoryEntryType, KeyHash, std::equal_to<>>> names;
  };
  Folder& folder_of(std::string_view key);
  void open(Folder& folder, const std::string& key);

  std::unordered_map<std::string, Folder, KeyHash, std::equal_to<>> folders_;
};

}  // namespace quillmere
