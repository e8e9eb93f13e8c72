#pragma once
// Destination names already promised to queued work, compared exactly and
// ignoring ASCII case (so Report.TXT and report.txt collide).

#include <filesystem>
#include <span>
#include <string>
#include <unordered_set>

namespace quillmere {

class DestinationReservations {
 public:
  static DestinationReservations from_paths(std::span<const std::filesystem::path> paths);

  void insert(std::filesystem::path path);
  bool contains(const std::filesystem::path& path) const;

 private:
  std::unordered_set<std::string> exact_;   // normalised path spellings
  std::unordered_set<std::string> folded_;  // ASCII-lowered, UTF-8 paths only
};

// The candidate when nothing is there (links not followed) and it is not
// reserved; else "base N.ext" (files) or "name N" (folders) for N = 2, 3, …
std::filesystem::path unique_destination_path_avoiding(const std::filesystem::path& candidate, bool is_folder,
                                                       const DestinationReservations& reservations);

}  // namespace quillmere
