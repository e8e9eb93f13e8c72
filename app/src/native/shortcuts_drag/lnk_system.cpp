/*
 * Answers the shell-link readers' questions about the machine through a table of callable members.
 * The network volumes are found by matching each volume root to the mount that holds it and
 * keeping those that look remote, with GIO's mounts added after them. The shared table is built
 * once, but its members do their lookups when called. A variant copies that table and swaps in a
 * fixed list of GIO mounts.
 */
#include "native/shortcuts_drag/lnk_system.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "native/file_list_locations/volume_roots.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/gio_mounts.h"
#include "platform/real_user.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The mount that holds a volume root: the last record mounted exactly there
// (the one in force), else the deepest mount point above it.
const platform::MountRecord* mount_of(const fs::path& root, const std::vector<platform::MountRecord>& mounts) {
  // The result points into the mounts vector, so it is valid only as long as that vector is
  // unchanged. It stays null when no mount point contains the root.
  const platform::MountRecord* found = nullptr;
  std::size_t found_depth = 0;
  for (const platform::MountRecord& mount : mounts) {
    if (!path_starts_with(root, mount.mount_point)) continue;
    const std::size_t depth = path_components(mount.mount_point).size();
    // Two mount points of equal depth that both contain the root are the same folder, so >= lets
    // the later record replace the earlier one. With "/" and "/media/ann/nas" listed, a root at
    // the latter takes the deeper record.
    if (found == nullptr || depth >= found_depth) {
      found = &mount;
      found_depth = depth;
    }
  }
  return found;
}

// A network volume by its file-system type, or by a source that names a
// server ("//host/share", a remote scheme, "host:/export").
bool is_network_volume(std::string_view file_system_type, std::string_view source) {
  // Trimming and lower-casing apply to these copies only. The source stored in an identity keeps
  // its own case.
  const std::string type = ascii_lower(trim_unicode_whitespace(file_system_type));
  const std::string from = ascii_lower(trim_unicode_whitespace(source));
  for (std::string_view network : {"nfs", "cifs", "smbfs", "afpfs", "webdav", "webdavfs"}) {
    if (type == network) return true;
  }
  if (platform::is_network_file_system_type(type)) return true;
  for (std::string_view scheme : {"//", "smb://", "afp://", "webdav://", "http://", "https://"}) {
    if (from.starts_with(scheme)) return true;
  }
  // Catches "nas:/export", and also URIs with a scheme not listed above, since "://" contains
  // ":/".
  return from.find(":/") != std::string::npos;
}

}  // namespace

fs::path native_lnk_default_volumes_folder() { return fs::path("/media") / platform::real_user_name(); }

std::vector<NativeLnkMountedVolumeIdentity> native_lnk_mounted_volume_identities(
    const std::vector<fs::path>& volume_roots, const std::vector<platform::MountRecord>& mounts,
    const std::vector<platform::MountRecord>& gio_mounts) {
  // The order is part of the result, because the UNC lookup takes the first match. A share found
  // both in the mount table and in GIO is listed twice, and the mount table's folder wins.
  std::vector<NativeLnkMountedVolumeIdentity> identities;
  for (const fs::path& root : volume_roots) {
    const platform::MountRecord* mount = mount_of(root, mounts);
    if (mount == nullptr || !is_network_volume(mount->file_system_type, mount->source)) continue;
    // The volume root is stored and not the mount point, which may be a folder above it. The
    // source is made valid UTF-8 because mount records can hold other bytes.
    identities.push_back({root, lossy_utf8(mount->source)});
  }
  for (const platform::MountRecord& mount : gio_mounts) {
    if (is_network_volume(mount.file_system_type, mount.source)) {
      identities.push_back({mount.mount_point, lossy_utf8(mount.source)});
    }
  }
  return identities;
}

std::vector<NativeLnkMountedVolumeIdentity> native_lnk_mounted_volume_identities() {
  return native_lnk_mounted_volume_identities(native_macos_mounted_volume_roots(native_lnk_default_volumes_folder()),
                                              platform::current_mounts(), platform::gio_network_mounts());
}

const NativeLnkSystem& native_lnk_system() {
  // A function-local static is initialized once even when several threads arrive together, and
  // callers share it by reference.
  static const NativeLnkSystem system{
      .exists = [](const fs::path& path) { return platform::followed_status(path).has_value(); },
      .is_regular_file =
          [](const fs::path& path) {
            // A status that cannot be read counts as not being a regular file, so a missing path
            // gives false and no error.
            auto status = platform::followed_status(path);
            return status && status->is_regular_file();
          },
      .volumes_folder = [] { return native_lnk_default_volumes_folder(); },
      .volume_roots = [] { return native_macos_mounted_volume_roots(native_lnk_default_volumes_folder()); },
      .network_volumes = [] { return native_lnk_mounted_volume_identities(); },
      .environment_variable = [](const std::string& name) -> std::optional<std::string> {
        // A variable that is set but empty gives an empty string, distinct from the nullopt of an
        // unset one. The value is copied because getenv's buffer belongs to the environment.
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      .temporary_folder =
          [] {
            // The error_code overload reports an unusable temporary folder without throwing, and
            // "/tmp" then stands in.
            std::error_code error;
            fs::path folder = fs::temp_directory_path(error);
            return error ? fs::path("/tmp") : folder;
          },
  };
  return system;
}

NativeLnkSystem native_lnk_system_with_gio_mounts(std::vector<platform::MountRecord> gio_mounts) {
  // This is a copy, so replacing one member leaves the shared table as it was.
  NativeLnkSystem system = native_lnk_system();
  // The closure owns the list, so the returned table does not depend on the caller's data. Volume
  // roots and the mount table are still looked up at each call.
  system.network_volumes = [gio_mounts = std::move(gio_mounts)] {
    return native_lnk_mounted_volume_identities(native_macos_mounted_volume_roots(native_lnk_default_volumes_folder()),
                                                platform::current_mounts(), gio_mounts);
  };
  return system;
}

}  // namespace quillmere::native
