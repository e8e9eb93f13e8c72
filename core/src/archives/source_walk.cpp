#include "archives/source_walk.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "archives/entry_paths.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

class SourceWalker {
 public:
  SourceWalker(FolderEntryNaming naming, const ArchiveWalkVisitor& visit, std::optional<ArchiveWalkExclusion> exclude)
      : naming_(naming), visit_(visit), exclude_(exclude) {}

  Status walk(const fs::path& path, const std::string& entry_name) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail_errno(errno);
    if (exclude_ && st.st_dev == exclude_->device && st.st_ino == exclude_->inode) return {};
    if (!S_ISDIR(st.st_mode)) return visit_(ArchiveWalkItem{path, entry_name, st, false});

    std::string folder_name = entry_name;
    if (naming_ == FolderEntryNaming::TrailingSlash && !folder_name.ends_with('/')) folder_name += '/';
    if (auto visited = visit_(ArchiveWalkItem{path, folder_name, st, true}); !visited) return visited;

    const FolderIdentity identity{st.st_dev, st.st_ino};
    if (std::find(ancestors_.begin(), ancestors_.end(), identity) != ancestors_.end()) return {};
    auto children = sorted_child_names(path);
    if (!children) return std::unexpected(children.error());

    ancestors_.push_back(identity);
    const std::string prefix = naming_ == FolderEntryNaming::TrailingSlash ? folder_name : folder_name + "/";
    for (const auto& child : *children) {
      if (auto walked = walk(path / child, prefix + archive_child_name(child)); !walked) {
        ancestors_.pop_back();
        return walked;
      }
    }
    ancestors_.pop_back();
    return {};
  }

 private:
  FolderEntryNaming naming_;
  const ArchiveWalkVisitor& visit_;
  std::optional<ArchiveWalkExclusion> exclude_;
  std::vector<FolderIdentity> ancestors_;
};

}  // namespace

Result<std::vector<std::string>> sorted_child_names(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return fail_errno(errno);
  std::vector<std::string> names;
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
    errno = 0;
  }
  const int read_error = errno;
  ::closedir(dir);
  if (read_error != 0) return fail_errno(read_error);
  std::sort(names.begin(), names.end());
  return names;
}

Status walk_archive_source(const fs::path& source, const std::string& entry_name, FolderEntryNaming naming,
                           const ArchiveWalkVisitor& visit, std::optional<ArchiveWalkExclusion> exclude) {
  SourceWalker walker(naming, visit, exclude);
  return walker.walk(source, entry_name);
}

}  // namespace quillmere

namespace quillmere {

std::optional<ArchiveWalkExclusion> walk_exclusion_for_descriptor(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return ArchiveWalkExclusion{st.st_dev, st.st_ino};
}

}  // namespace quillmere
