#pragma once
// Destination names already promised to queued work, compared exactly and
// ignoring ASCII case (so Report.TXT and report.txt collide).

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quillmere {

class DestinationReservations {
 public:
  static DestinationReservations from_paths(std::span<const std::filesystem::path> paths);

  void insert(const std::filesystem::path& path);
  // contains, then insert when it was not there: true when newly reserved.
  bool reserve_if_free(const std::filesystem::path& path);
  // Room for `count` more names without rehashing.
  void reserve(std::size_t count);
  bool contains(const std::filesystem::path& path) const;

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;
  // A UTF-8 key is kept ASCII-lowered only: an exact match is a folded
  // match too. Other keys are compared exactly.
  KeySet folded_;
  KeySet exact_;
};

// The candidate when nothing is there (links not followed) and it is not
// reserved; else "base N.ext" (files) or "name N" (folders) for N = 2, 3, …
std::filesystem::path unique_destination_path_avoiding(const std::filesystem::path& candidate, bool is_folder,
                                                       const DestinationReservations& reservations);

}  // namespace quillmere
