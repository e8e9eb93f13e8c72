#include "trash/trash_folders.h"

#include <string>

#include "paths/path_parts.h"
#include "platform/file_status.h"

namespace quillmere {

bool path_is_in_trash(const std::filesystem::path& path) {
  for (const auto& part : path_components(path)) {
    if (part.kind == PathComponentKind::Normal && (part.bytes == ".Trash" || part.bytes == ".Trashes")) return true;
  }
  return false;
}

std::vector<std::filesystem::path> volume_trash_dirs(std::span<const std::filesystem::path> roots) {
  const std::string user = std::to_string(platform::real_user_id());
  std::vector<std::filesystem::path> out;
  for (const auto& root : roots) {
    std::filesystem::path candidate = root / ".Trashes" / user;
    auto status = platform::followed_status(candidate);
    if (status && status->is_directory()) out.push_back(std::move(candidate));
  }
  return out;
}

}  // namespace quillmere
