#pragma once
// Items travelling inside the window (copy, cut, paste, drag and drop) as
// file URL texts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

enum class DropEffect : std::uint8_t { Copy = 0, Move = 1 };

struct ClipboardPayload {
  std::vector<std::string> urls;  // in selection order
  DropEffect effect = DropEffect::Copy;
  // This window wrote the payload (its own Copy or Cut), as against files
  // taken from the desktop's clipboard.
  bool written_by_this_window = false;

  // The file URL text of each path, in order.
  static std::vector<std::string> finder_paths(const std::vector<std::filesystem::path>& paths);

  bool operator==(const ClipboardPayload&) const = default;
};

struct DragDropPayload {
  std::vector<std::filesystem::path> paths;
  std::vector<std::string> urls;  // one per path, same order
  DropEffect effect = DropEffect::Copy;

  static DragDropPayload from_paths(DropEffect effect, const std::vector<std::filesystem::path>& paths);
};

}  // namespace quillmere
