#pragma once
// More fixtures on real folders: file helpers, a snapshot of a tree, and a
// tmpfs mounted for one test.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/support/temp_folder.h"

namespace quillmere::testing {

namespace fs = std::filesystem;

inline void open_up_tree(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec))) return;
  ::chmod(root.c_str(), 0700);
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
}

inline void write_file(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Relative path → "d" for a folder, "l:" + target for a link, "f:" + content.
inline std::map<std::string, std::string> tree_snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return out;
  auto describe = [](const fs::path& p) -> std::string {
    const auto status = fs::symlink_status(p);
    if (fs::is_symlink(status)) return "l:" + fs::read_symlink(p).string();
    if (fs::is_directory(status)) return "d";
    return "f:" + read_file(p);
  };
  out["."] = describe(root);
  if (!fs::is_directory(fs::symlink_status(root))) return out;
  for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
    out[it->path().lexically_relative(root).string()] = describe(it->path());
  }
  return out;
}

// Relative path → kind, permission bits and a checksum of the content (or
// the link's target), for whole trees of any size. The top item is ".".
inline std::map<std::string, std::string> tree_checksums(const fs::path& root) {
  std::map<std::string, std::string> out;
  auto describe = [](const fs::path& p) -> std::string {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "?";
    const std::string mode = std::to_string(st.st_mode & 07777);
    if (S_ISLNK(st.st_mode)) return "l:" + fs::read_symlink(p).string();
    if (S_ISDIR(st.st_mode)) return "d:" + mode;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    std::ifstream in(p, std::ios::binary);
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      for (std::streamsize k = 0; k < in.gcount(); ++k) {
        hash = (hash ^ static_cast<unsigned char>(buffer[k])) * 1099511628211ull;
      }
    }
    return "f:" + mode + ":" + std::to_string(st.st_size) + ":" + std::to_string(hash);
  };
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return out;
  out["."] = describe(root);
  if (!fs::is_directory(fs::symlink_status(root))) return out;
  for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
    out[it->path().lexically_relative(root).string()] = describe(it->path());
  }
  return out;
}

// The one item beside `destination` whose name starts with "." + its name +
// `marker` (".zqm-replace-", ".zqm-partial-"): the hidden name an operation
// gave it. Empty when there is none or more than one.
inline fs::path hidden_item_of(const fs::path& destination, const std::string& marker) {
  const std::string start = "." + destination.filename().string() + marker;
  fs::path found;
  std::error_code ec;
  for (fs::directory_iterator it(destination.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->path().filename().string().starts_with(start)) continue;
    if (!found.empty()) return {};
    found = it->path();
  }
  return found;
}

// The names in a folder, sorted.
inline std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    out.push_back(it->path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A tmpfs of the given size mounted on a fresh folder for one test; the test
// is skipped when the process may not mount (tests then run as a normal user).
class ScopedTmpfs {
 public:
  explicit ScopedTmpfs(const std::string& size) {
    if (::geteuid() != 0) {
      skip_reason_ = "mounting a tmpfs needs root; this cross-volume case is skipped";
      return;
    }
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      skip_reason_ = std::string("could not mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~ScopedTmpfs() {
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& skip_reason() const { return skip_reason_; }
  const fs::path& path() const { return folder_.path(); }
  fs::path operator/(const fs::path& rest) const { return folder_.path() / rest; }

 private:
  TempFolder folder_;
  bool mounted_ = false;
  std::string skip_reason_;
};

// A tmpfs, or a bind mount of another folder, mounted on an existing folder
// for one test; the test is skipped where the process may not mount.
class ScopedMount {
 public:
  static ScopedMount tmpfs(const fs::path& at, const std::string& size = "4m") {
    return ScopedMount(at, "tmpfs", "tmpfs", 0, "size=" + size + ",mode=0755");
  }
  // ramfs, for one: a volume that keeps no extended attributes or access lists.
  static ScopedMount file_system(const fs::path& at, const char* type) { return ScopedMount(at, type, type, 0, ""); }
  static ScopedMount bind(const fs::path& from, const fs::path& at) {
    return ScopedMount(at, from.string(), "", MS_BIND, "");
  }
  // The folder made read-only where it is (a bind mount onto itself), which
  // also holds for root; writable again when this ends.
  static ScopedMount read_only(const fs::path& folder) {
    ScopedMount mount = bind(folder, folder);
    if (mount.mounted_ && ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      mount.skip_reason_ = std::string("could not make the folder read-only: ") + std::strerror(errno);
      ::umount2(folder.c_str(), MNT_DETACH);
      mount.mounted_ = false;
    }
    return mount;
  }
  ScopedMount(ScopedMount&& other) noexcept
      : at_(std::move(other.at_)),
        mounted_(std::exchange(other.mounted_, false)),
        skip_reason_(std::move(other.skip_reason_)) {}
  ~ScopedMount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }

  bool mounted() const { return mounted_; }
  const std::string& skip_reason() const { return skip_reason_; }

 private:
  ScopedMount(const fs::path& at, const std::string& source, const char* type, unsigned long flags,
              const std::string& options)
      : at_(at) {
    if (::geteuid() != 0) {
      skip_reason_ = "mounting needs root; this case is skipped";
      return;
    }
    if (::mount(source.c_str(), at.c_str(), *type ? type : nullptr, flags,
                options.empty() ? nullptr : options.c_str()) != 0) {
      skip_reason_ = std::string("could not mount: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }

  fs::path at_;
  bool mounted_ = false;
  std::string skip_reason_;
};

#define QUILLMERE_REQUIRE_TMPFS(mount)                             \
  do {                                                             \
    if (!(mount).mounted()) GTEST_SKIP() << (mount).skip_reason(); \
  } while (0)

}  // namespace quillmere::testing
