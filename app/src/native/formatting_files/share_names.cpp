/*
 * Keeps one process-wide table of named network shares and answers look-ups by folder, by
 * contained path or by typed text. The table is replaced as a whole, and known_mutex guards each
 * access; the look-ups return copies, so nothing refers into the table once the lock is released.
 */
#include "native/formatting_files/share_names.h"

#include <mutex>

#include "paths/path_parts.h"

namespace quillmere::native {
namespace {

struct KnownShare {
  std::filesystem::path folder;
  std::string name;
  std::string address;  // GIO's URI of the share's root
};

std::mutex known_mutex;
// Call this, and use the reference it returns, only with known_mutex held.
std::vector<KnownShare>& known_shares() {
  static std::vector<KnownShare> shares;
  return shares;
}

}  // namespace

void native_set_share_names(const std::vector<platform::MountRecord>& mounts) {
  std::vector<KnownShare> shares;
  for (const platform::MountRecord& mount : mounts) {
    if (!mount.display_name.empty() && !mount.mount_point.empty())
      shares.push_back({mount.mount_point, mount.display_name, mount.source});
  }
  // The new list is built before the lock is taken, so readers wait only for the move.
  const std::lock_guard lock(known_mutex);
  known_shares() = std::move(shares);
}

std::optional<std::string> native_share_name(const std::filesystem::path& folder) {
  const std::lock_guard lock(known_mutex);
  for (const KnownShare& share : known_shares()) {
    if (paths_equal(share.folder, folder)) return share.name;
  }
  return std::nullopt;
}

std::optional<std::string> native_share_address(const std::filesystem::path& folder) {
  const std::lock_guard lock(known_mutex);
  for (const KnownShare& share : known_shares()) {
    if (paths_equal(share.folder, folder) && !share.address.empty()) return share.address;
  }
  return std::nullopt;
}

std::optional<NativeShareOfPath> native_share_of_path(const std::filesystem::path& path) {
  const std::lock_guard lock(known_mutex);
  for (const KnownShare& share : known_shares()) {
    // The first match in table order wins, even if a later share lies deeper.
    if (path_starts_with(path, share.folder)) return NativeShareOfPath{share.folder, share.name};
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> native_share_folder_of_text(std::string_view text) {
  const std::lock_guard lock(known_mutex);
  for (const KnownShare& share : known_shares()) {
    if (!text.starts_with(share.name)) continue;
    std::string_view rest = text.substr(share.name.size());
    // The name must end at a slash or at the end of the text: with a share "nas", "nas2/docs"
    // leaves "2/docs" and is passed over.
    if (!rest.empty() && rest.front() != '/') continue;
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    // The leading slashes had to go first, because joining an absolute path would replace the
    // share's folder instead of extending it.
    return rest.empty() ? share.folder : share.folder / std::string(rest);
  }
  return std::nullopt;
}

}  // namespace quillmere::native
