// Volumes and server shares are connections, not items: the rows of
// Locations and Network, and anywhere a mount's top folder. The commands
// that take items away (Cut, Move to Trash, Delete, Rename) refuse them by
// name before anything is planned; their menus offer Eject and Disconnect.

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/item_error_text.h"
#include "operations/mount_roots.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

bool listed_in(const std::vector<fs::path>& roots, const fs::path& path) {
  return std::any_of(roots.begin(), roots.end(), [&](const fs::path& root) { return paths_equal(root, path); });
}

}  // namespace

bool NativeQuillmereApp::is_listed_connection(const fs::path& path) const {
  return listed_in(volumes.this_pc_volume_roots, path) || listed_in(volumes.network_volume_roots, path);
}

std::optional<fs::path> NativeQuillmereApp::selected_connection(std::size_t asked_of_the_disk) const {
  for (const fs::path& path : state.selected_paths) {
    if (is_listed_connection(path)) return path;
  }
  // Elsewhere the disk says: a mount point met in a folder, "/" on Locations.
  if (state.selected_paths.size() > asked_of_the_disk) return std::nullopt;
  return first_mount_root(state.selected_paths);
}

bool NativeQuillmereApp::is_connection(const fs::path& path) const {
  return is_listed_connection(path) || first_mount_root(std::span(&path, 1)).has_value();
}

bool NativeQuillmereApp::single_network_share_selected() const {
  return state.selected_paths.size() == 1 && listed_in(volumes.network_volume_roots, state.selected_paths.front());
}

Status NativeQuillmereApp::refuse_connection(const fs::path& connection) {
  IoError error = native_connection_error(connection);
  status.status_message = error.display_text();
  status.error_message = error.display_text();
  return std::unexpected(std::move(error));
}

Status NativeQuillmereApp::ensure_selection_has_no_connection() {
  const std::optional<fs::path> connection = selected_connection();
  if (!connection) return {};
  return refuse_connection(*connection);
}

}  // namespace quillmere::native
