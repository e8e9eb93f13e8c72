/*
 * Reads the kernel's mount table into records and picks from them the mounts other code wants.
 * Text from /proc/self/mountinfo is split into lines and fields, and its escapes are decoded.
 * MountTableWatch keeps the last result and reads again only after a reported change, with one
 * shared instance serving the whole process. The filters work on a list passed in and touch no
 * system state, so they can run on any set of records.
 */
#include "platform/mount_table.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quillmere::platform {

namespace {

// Makes a single pass and never rescans its output: "\040" becomes 0*64 + 4*8 + 0 = 32, a space,
// while "\134040" becomes the plain text "\040". A backslash without three octal digits after it
// is kept as it stands.
std::string decode_octal_escapes(std::string_view field) {
  auto is_octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) &&
        is_octal(field[i + 3])) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
      continue;
    }
    out.push_back(field[i]);
  }
  return out;
}

// The fields are views into the line, so its text must outlive them. Runs of spaces count as one
// separator.
std::vector<std::string_view> split_spaces(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) break;
    std::size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return fields;
}

// The slash test keeps "/mnt2/a" from counting as under "/mnt". The folder itself does not count
// either; it must be passed without a trailing slash.
bool lies_under(const std::filesystem::path& path, std::string_view folder) {
  const std::string& text = path.native();
  return text.size() > folder.size() && text.compare(0, folder.size(), folder) == 0 && text[folder.size()] == '/';
}

}  // namespace

std::vector<MountRecord> parse_mountinfo(std::string_view text) {
  std::vector<MountRecord> records;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::vector<std::string_view> fields = split_spaces(line);
    std::size_t separator = 0;
    // The number of optional fields varies, so the "-" has to be searched for. In "36 35 98:0 /
    // /mnt/a rw master:1 - ext4 /dev/sdb1 rw" it is field 7, which makes field 8 the type and
    // field 9 the source. Starting at 6 skips the fixed fields, lets 0 mean "not found", and
    // guarantees that fields[4] exists below.
    for (std::size_t i = 6; i < fields.size(); ++i) {
      if (fields[i] == "-") {
        separator = i;
        break;
      }
    }
    if (separator == 0 || separator + 1 >= fields.size()) {
      continue;
    }
    MountRecord record;
    record.mount_point = decode_octal_escapes(fields[4]);
    record.file_system_type = decode_octal_escapes(fields[separator + 1]);
    if (separator + 2 < fields.size()) record.source = decode_octal_escapes(fields[separator + 2]);
    if (record.mount_point.empty() || record.mount_point.native().front() != '/') continue;
    records.push_back(std::move(record));
  }
  return records;
}

// A table that cannot be opened gives the same empty list as one without usable lines.
std::vector<MountRecord> current_mounts() {
  std::ifstream file("/proc/self/mountinfo");
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return parse_mountinfo(text.str());
}

// If the open fails, the descriptor stays negative, which mounts() takes as the sign to read the
// table on every call.
MountTableWatch::MountTableWatch() : descriptor_(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}

MountTableWatch::~MountTableWatch() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::vector<MountRecord> MountTableWatch::mounts() {
  std::lock_guard lock(mutex_);
  if (descriptor_ < 0) return current_mounts();
  // The poll itself clears the report, so a change after it is seen by the
  // next call, whether or not the reading below already holds it.
  pollfd watched{descriptor_, POLLPRI, 0};
  // A timeout of 0 makes the poll return at once, so callers never wait here for a change.
  const bool changed = ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLPRI | POLLERR)) != 0;
  // The poll reports only changes, so without read_once_ the first call could return an empty
  // list.
  if (changed || !read_once_) {
    mounts_ = current_mounts();
    read_once_ = true;
  }
  // The copy is made while the lock is still held, so another thread's refresh cannot alter it
  // halfway.
  return mounts_;
}

// Initialization of a local static is thread-safe, so concurrent first calls still end up with a
// single watch.
std::vector<MountRecord> watched_current_mounts() {
  // Never destroyed: helper threads may ask for the table while the process ends.
  static MountTableWatch* watch = new MountTableWatch();
  return watch->mounts();
}

bool is_network_file_system_type(std::string_view type) {
  static constexpr std::array<std::string_view, 12> kNetworkTypes = {
      "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs", "ceph", "davfs", "fuse.davfs2", "fuse.rclone"};
  // Only whole names match: plain "fuse" is not a network type, although "fuse.sshfs" is.
  for (std::string_view known : kNetworkTypes) {
    if (type == known) return true;
  }
  return false;
}

std::vector<MountRecord> user_volume_mounts(const std::vector<MountRecord>& mounts, std::string_view user) {
  // An empty name or one with a slash would build a wrong folder below, so then only /mnt and
  // network mounts count.
  const bool user_known = !user.empty() && user.find('/') == std::string_view::npos;
  const std::string media = "/media/" + std::string(user);
  const std::string run_media = "/run/media/" + std::string(user);
  std::vector<MountRecord> volumes;
  for (const MountRecord& mount : mounts) {
    if (mount.mount_point == "/") continue;
    bool removable = lies_under(mount.mount_point, "/mnt") ||
                     (user_known && (lies_under(mount.mount_point, media) || lies_under(mount.mount_point, run_media)));
    // For the user "ann", "/media/ann/usb" passes whatever its type, "/media/bob/usb" only with a
    // network type, and an nfs4 mount at "/srv/data" passes by type alone.
    if (!removable && !is_network_file_system_type(mount.file_system_type)) continue;
    bool seen = false;
    // When several accepted mounts share a mount point, the first in the table's order is kept.
    for (const MountRecord& kept : volumes) seen = seen || kept.mount_point == mount.mount_point;
    if (!seen) volumes.push_back(mount);
  }
  return volumes;
}

std::vector<std::filesystem::path> local_volume_tops(const std::vector<MountRecord>& mounts) {
  static constexpr std::string_view kernel_types[] = {
      "proc",    "sysfs",    "devtmpfs",   "devpts", "cgroup",    "cgroup2",  "securityfs",      "debugfs",
      "tracefs", "configfs", "fusectl",    "pstore", "bpf",       "mqueue",   "hugetlbfs",       "binfmt_misc",
      "autofs",  "efivarfs", "rpc_pipefs", "nsfs",   "selinuxfs", "squashfs", "fuse.gvfsd-fuse", "fuse.portal"};
  std::vector<std::filesystem::path> tops;
  for (const MountRecord& mount : mounts) {
    bool kernel = false;
    // The list names what to leave out, so a type it does not know is kept as a place for files.
    for (std::string_view type : kernel_types) kernel = kernel || mount.file_system_type == type;
    if (kernel) continue;
    bool seen = false;
    for (const std::filesystem::path& kept : tops) seen = seen || kept == mount.mount_point;
    if (!seen) tops.push_back(mount.mount_point);
  }
  return tops;
}

std::string current_user_name() {
  std::array<char, 4096> buffer{};
  struct passwd record {};
  struct passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, hence the check of found. The name
  // points into the local buffer and is copied into the returned string.
  if (::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  const char* user = std::getenv("USER");
  return user != nullptr ? std::string(user) : std::string();
}

}  // namespace quillmere::platform
