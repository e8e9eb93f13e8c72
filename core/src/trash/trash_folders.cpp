/*
 * Locates, checks and creates the trash folders of the home and of mounted volumes, and tells from
 * an item's path which trash holds it. The folders of a trash are examined without following
 * links, while a volume's top folder is followed and its status becomes the reference the folders
 * below are compared with. volume_top_folder yields the kind of top that volume_trash_for_moving
 * takes; that one may create folders, whereas volume_trashes only looks. Folder checks are not
 * remembered, so each call asks the file system again.
 */
#include "trash/trash_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "platform_result.h"
#include "text/utf8.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// A relative or empty HOME is passed over for the password entry of the real user, so a result is
// an absolute path.
std::optional<fs::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return fs::path(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit, hence the fallback size. The strings of `entry` point
  // into this buffer, so the folder is copied into a path before the buffer goes.
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(platform::real_user_id(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return fs::path(found->pw_dir);
  }
  return std::nullopt;
}

bool all_digits(std::string_view text) {
  // Without this the bare name ".Trash-" would pass as a user's trash in desktop_trash_holding.
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string user_id_text() { return std::to_string(platform::real_user_id()); }

// ".Trash-<uid>", built by appending (GCC 12 misreads "literal" + string at
// -O3 as an overlapping copy).
std::string private_trash_name() {
  std::string name = ".Trash-";
  name += user_id_text();
  return name;
}

// A real folder (not a link) of the user's own on the volume of `volume`.
bool is_own_real_folder(const fs::path& path, const platform::FileStatus& volume) {
  auto status = platform::link_status(path);
  return status && status->is_directory() && status->owner == platform::real_user_id() && status->same_volume(volume);
}

// The folder made for the user alone when missing, then checked as above.
bool ensure_own_real_folder(const fs::path& path, const platform::FileStatus& volume) {
  // EEXIST does not tell what is there, a folder, a file or a link, so the check after it decides
  // in that case too.
  if (auto made = platform::make_directory(path, 0700); !made && made.error() != EEXIST) return false;
  return is_own_real_folder(path, volume);
}

// The shared ".Trash" of a volume counts only as a real folder with the
// sticky bit, so that no user can remove or replace another's folder in it.
bool is_usable_shared_trash(const fs::path& shared, const platform::FileStatus& volume) {
  auto status = platform::link_status(shared);
  // The owner is not compared here, unlike in is_own_real_folder: this folder is shared between
  // users, and the user's own folder inside it is checked separately.
  return status && status->is_directory() && (status->permission_bits() & S_ISVTX) != 0 && status->same_volume(volume);
}

// A trash folder whose "files" is a real folder of the user's, and whose
// "info", when there, is one too: records are removed through it.
bool is_listable_trash(const fs::path& root, const platform::FileStatus& volume) {
  if (!is_own_real_folder(root, volume) || !is_own_real_folder(root / "files", volume)) return false;
  auto info = platform::link_status(root / "info");
  // Only ENOENT counts as a missing "info"; after another error the folder still has to pass the
  // full check.
  return (!info && info.error() == ENOENT) || is_own_real_folder(root / "info", volume);
}

}  // namespace

fs::path TrashDirectory::record_base() const {
  if (volume_top) return *volume_top;
  // For a home trash at "/home/u/.local/share/Trash" this is "/home/u/.local/share".
  return path_parent(root).value_or(fs::path("/"));
}

std::optional<fs::path> default_home_trash() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    return fs::path(data) / "Trash";
  }
  auto home = home_folder();
  if (!home) return std::nullopt;
  return *home / ".local" / "share" / "Trash";
}

std::optional<fs::path> earlier_home_trash_folder() {
  auto home = home_folder();
  if (!home) return std::nullopt;
  return *home / ".Trash";
}

Status check_home_trash(const fs::path& root) {
  // The root comes first, so that a linked root is reported itself before "files" and "info" are
  // looked up through it.
  for (const fs::path& folder : {root, root / "files", root / "info"}) {
    auto status = platform::link_status(folder);
    // A missing part is no error: create_home_trash runs this check before it has made "files" and
    // "info".
    if (!status && status.error() == ENOENT) continue;
    if (!status) return std::unexpected(error_concerning(io_error_from_platform(status.error()), folder));
    std::string why;
    if (status->is_symbolic_link()) {
      why = " is a link, not a folder";
    } else if (!status->is_directory()) {
      return std::unexpected(error_concerning(IoError::from_errno(ENOTDIR), folder));
    } else if (status->owner != platform::real_user_id()) {
      why = " belongs to another user";
    } else {
      continue;
    }
    return fail(ErrorKind::Other, "\u201c" + lossy_utf8(folder.native()) + "\u201d" + why + ": the Trash is not used");
  }
  return {};
}

Status create_home_trash(const fs::path& root) {
  const auto is_own_folder = [](const fs::path& folder) {
    auto status = platform::link_status(folder);
    return status && status->is_directory() && status->owner == platform::real_user_id();
  };
  // The usual case, once per item trashed: all three are there already.
  if (is_own_folder(root) && is_own_folder(root / "files") && is_own_folder(root / "info")) return {};
  std::vector<fs::path> missing;
  fs::path candidate = root;
  // Climbs until something exists, collecting the deepest folder first. Links are followed here,
  // so a parent that is a link to a folder counts as present. A root that is a dangling link
  // counts as missing, gets EEXIST below and is then refused by check_home_trash.
  while (!platform::followed_status(candidate)) {
    missing.push_back(candidate);
    std::optional<fs::path> parent = path_parent(candidate);
    if (!parent || parent->empty()) break;
    candidate = std::move(*parent);
  }
  // Goes backwards so that parents come first: with only "/home/u/.local" there, "share" is made
  // and then "Trash". EEXIST is accepted because another process may have made the folder since
  // the climb.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const mode_t mode = paths_equal(*it, root) ? 0700 : 0777;
    if (auto made = platform::make_directory(*it, mode); !made && made.error() != EEXIST) {
      return fail_errno(made.error());
    }
  }
  // Must come before the next loop, or "files" and "info" could be made inside another folder
  // through a linked root.
  if (Status checked = check_home_trash(root); !checked) return checked;
  for (const fs::path& folder : {root / "files", root / "info"}) {
    if (auto made = platform::make_directory(folder, 0700); !made && made.error() != EEXIST) {
      return fail_errno(made.error());
    }
  }
  // The EEXIST accepted above may stand for a link or another user's folder, so all three are
  // checked once more.
  return check_home_trash(root);
}

std::optional<fs::path> volume_top_folder(const fs::path& path) {
  auto status = platform::link_status(path);
  if (!status) return std::nullopt;
  std::optional<fs::path> top;
  // For "/mnt/usb/a/b" with a volume mounted at "/mnt/usb", the climb records "/mnt/usb/a", then
  // "/mnt/usb", and stops at "/mnt". When `path` is itself the mount point, its parent is already
  // on another volume and the result is none.
  for (auto ancestor = path_parent(path); ancestor && !ancestor->empty(); ancestor = path_parent(*ancestor)) {
    auto ancestor_status = platform::followed_status(*ancestor);
    if (!ancestor_status || !ancestor_status->same_volume(*status)) break;
    top = *ancestor;
    if (ancestor->native() == "/") break;
  }
  return top;
}

std::optional<TrashDirectory> volume_trash_for_moving(const fs::path& top) {
  auto volume = platform::followed_status(top);
  if (!volume || !volume->is_directory()) return std::nullopt;
  auto usable = [&](const fs::path& root) {
    // The order matters: a subfolder is made only after the root has proved to be a real folder of
    // the user's on this volume.
    return ensure_own_real_folder(root, *volume) && ensure_own_real_folder(root / "files", *volume) &&
           ensure_own_real_folder(root / "info", *volume);
  };
  if (const fs::path shared = top / ".Trash"; is_usable_shared_trash(shared, *volume)) {
    // If the user's folder in the shared trash cannot be made or fails a check, the private folder
    // at the top is tried next.
    if (fs::path root = shared / user_id_text(); usable(root)) return TrashDirectory{std::move(root), top};
  }
  if (fs::path root = top / private_trash_name(); usable(root)) return TrashDirectory{std::move(root), top};
  return std::nullopt;
}

std::vector<TrashDirectory> volume_trashes(std::span<const fs::path> tops) {
  std::vector<TrashDirectory> out;
  std::vector<fs::path> seen;
  for (const fs::path& top : tops) {
    bool repeated = false;
    for (const fs::path& earlier : seen) repeated = repeated || paths_equal(earlier, top);
    if (repeated) continue;
    // Noted before the checks, so a repeated top that proves unusable is not examined again
    // either. Tops are compared as paths, not by volume.
    seen.push_back(top);
    auto volume = platform::followed_status(top);
    if (!volume || !volume->is_directory()) continue;
    if (const fs::path shared = top / ".Trash"; is_usable_shared_trash(shared, *volume)) {
      if (fs::path root = shared / user_id_text(); is_listable_trash(root, *volume)) out.push_back({root, top});
    }
    // Not an alternative to the shared place: a volume can hold both trashes, and both are then
    // listed.
    if (fs::path root = top / private_trash_name(); is_listable_trash(root, *volume)) {
      out.push_back({root, top});
    }
  }
  return out;
}

// Works from the item upwards: "/mnt/usb/.Trash-1000/files/a" gives the root
// "/mnt/usb/.Trash-1000" and the top "/mnt/usb". A folder named "Trash" leaves the top empty,
// which marks a home trash.
std::optional<TrashDirectory> desktop_trash_holding(const fs::path& item) {
  const auto files = path_parent(item);
  if (!files || path_file_name(*files) != "files" || !path_file_name(item)) return std::nullopt;
  auto root = path_parent(*files);
  if (!root) return std::nullopt;
  const std::string name = path_file_name(*root).value_or(std::string());
  std::optional<fs::path> top;
  // Seven is the length of ".Trash-". The digits are not compared with the user's id; the owner
  // check on "files" and "info" below is what ties the trash to the user.
  if (name.starts_with(".Trash-") && all_digits(std::string_view(name).substr(7))) {
    top = path_parent(*root);
  } else if (all_digits(name)) {
    auto shared = path_parent(*root);
    if (!shared || path_file_name(*shared) != ".Trash") return std::nullopt;
    top = path_parent(*shared);
  } else if (name != "Trash") {
    return std::nullopt;
  }
  // A volume's trash counts only as a real folder, as when it is listed.
  if (top) {
    auto own = platform::link_status(*root);
    if (!own || !own->is_directory()) return std::nullopt;
  }
  // Its "files" and "info" are real folders of the user's, in the home
  // trash too: records are written and removed through them.
  for (const char* part : {"files", "info"}) {
    auto status = platform::link_status(*root / part);
    if (!status || !status->is_directory() || status->owner != platform::real_user_id()) return std::nullopt;
  }
  return TrashDirectory{std::move(*root), std::move(top)};
}

bool lies_in_earlier_trash_folder(const fs::path& item) {
  const auto parent = path_parent(item);
  if (!parent || !path_file_name(item)) return false;
  // The parent's name settles "/home/u/.Trash/a"; for "/mnt/usb/.Trashes/1000/a" the name is one
  // level further up.
  if (path_file_name(*parent) == ".Trash") return true;
  const auto grandparent = path_parent(*parent);
  return grandparent && path_file_name(*grandparent) == ".Trashes";
}

bool is_usable_volume_trash_folder(const fs::path& user_folder, std::uint64_t device) {
  auto own = platform::link_status(user_folder);
  // The device is compared for both folders, so another volume mounted on either one rules it out.
  // The owner matters only for the user's folder, as ".Trashes" is shared.
  if (!own || !own->is_directory() || own->owner != platform::real_user_id() || own->device != device) return false;
  const auto trashes = path_parent(user_folder);
  if (!trashes) return false;
  auto shared = platform::link_status(*trashes);
  return shared && shared->is_directory() && shared->device == device;
}

std::vector<fs::path> earlier_volume_trash_folders(std::span<const fs::path> roots) {
  const std::string user = user_id_text();
  std::vector<fs::path> out;
  for (const auto& root : roots) {
    auto volume = platform::followed_status(root);
    if (!volume) continue;
    fs::path candidate = root / ".Trashes" / user;
    if (is_usable_volume_trash_folder(candidate, volume->device)) out.push_back(std::move(candidate));
  }
  return out;
}

}  // namespace quillmere
