#include "trash/trash_folders.h"

#include <sys/types.h>

#include <cerrno>
#include <optional>
#include <string>

#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/file_system.h"

namespace quillmere {

Status create_user_trash_folder(const std::filesystem::path& trash_folder) {
  if (auto status = platform::followed_status(trash_folder)) {
    if (status->is_directory()) return {};
    return fail_errno(ENOTDIR);
  }
  std::vector<std::filesystem::path> missing;
  std::filesystem::path candidate = trash_folder;
  while (!platform::followed_status(candidate)) {
    missing.push_back(candidate);
    std::optional<std::filesystem::path> parent = path_parent(candidate);
    if (!parent || parent->empty()) break;
    candidate = std::move(*parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const mode_t mode = paths_equal(*it, trash_folder) ? 0700 : 0777;
    if (auto made = platform::make_directory(*it, mode); !made && made.error() != EEXIST) {
      return fail_errno(made.error());
    }
  }
  return {};
}

bool path_is_in_trash(const std::filesystem::path& path) {
  for (const auto& part : path_components(path)) {
    if (part.kind == PathComponentKind::Normal && (part.bytes == ".Trash" || part.bytes == ".Trashes")) return true;
  }
  return false;
}

bool is_usable_volume_trash_folder(const std::filesystem::path& user_folder, std::uint64_t device) {
  auto own = platform::link_status(user_folder);
  if (!own || !own->is_directory() || own->owner != platform::real_user_id() || own->device != device) return false;
  const auto trashes = path_parent(user_folder);
  if (!trashes) return false;
  auto shared = platform::link_status(*trashes);
  return shared && shared->is_directory() && shared->device == device;
}

std::vector<std::filesystem::path> volume_trash_dirs(std::span<const std::filesystem::path> roots) {
  const std::string user = std::to_string(platform::real_user_id());
  std::vector<std::filesystem::path> out;
  for (const auto& root : roots) {
    auto volume = platform::followed_status(root);
    if (!volume) continue;
    std::filesystem::path candidate = root / ".Trashes" / user;
    if (is_usable_volume_trash_folder(candidate, volume->device)) out.push_back(std::move(candidate));
  }
  return out;
}

}  // namespace quillmere
