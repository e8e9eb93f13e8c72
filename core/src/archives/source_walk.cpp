/*
 * Walks a file or folder tree depth first and hands each item to a visitor, with optional progress
 * reporting around every visit. The walker keeps the identities of the folders it is currently
 * inside, which is what ends a loop of links. Counting uses the same walk with a visitor that only
 * adds up, so its totals follow the same rules as the later writing. Errors travel up through the
 * recursion and stop it at once.
 */
#include "archives/source_walk.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "archives/archive_progress.h"
#include "archives/entry_paths.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

class SourceWalker {
 public:
  SourceWalker(FolderEntryNaming naming, const ArchiveWalkVisitor& visit, std::optional<ArchiveWalkExclusion> exclude,
               ArchiveProgress* progress)
      : naming_(naming), visit_(visit), exclude_(exclude), progress_(progress) {}

  Status walk(const fs::path& path, const std::string& entry_name) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail_errno(errno);
    // Compared by device and inode rather than by path, so the archive is left out under whatever
    // link or name the walk reaches it.
    if (exclude_ && st.st_dev == exclude_->device && st.st_ino == exclude_->inode) return {};
    if (!S_ISDIR(st.st_mode)) return visit(ArchiveWalkItem{path, entry_name, st, false});

    std::string folder_name = entry_name;
    if (naming_ == FolderEntryNaming::TrailingSlash && !folder_name.ends_with('/')) folder_name += '/';
    if (auto visited = visit(ArchiveWalkItem{path, folder_name, st, true}); !visited) return visited;

    const FolderIdentity identity{st.st_dev, st.st_ino};
    // Tested after the visit, so the repeated folder still gets its entry. Only folders on the
    // current path count: one reached twice through siblings is walked in full both times.
    if (std::find(ancestors_.begin(), ancestors_.end(), identity) != ancestors_.end()) return {};
    // The whole list is read and the folder closed before going deeper, so depth costs no open
    // descriptors.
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
  Status visit(const ArchiveWalkItem& item) {
    if (progress_ == nullptr) return visit_(item);
    const std::uint64_t bytes = S_ISREG(item.metadata.st_mode) ? static_cast<std::uint64_t>(item.metadata.st_size) : 0;
    if (auto begun = progress_->begin_item(item.path, bytes); !begun) return begun;
    if (auto visited = visit_(item); !visited) return visited;
    // Reached only when the visit succeeded; a failed item is begun but not ended.
    progress_->end_item();
    return {};
  }

  FolderEntryNaming naming_;
  const ArchiveWalkVisitor& visit_;
  std::optional<ArchiveWalkExclusion> exclude_;
  ArchiveProgress* progress_;
  std::vector<FolderIdentity> ancestors_;
};

}  // namespace

Result<std::vector<std::string>> sorted_child_names(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return fail_errno(errno);
  std::vector<std::string> names;
  // `readdir` returns null both at the end and on an error, and only `errno` tells them apart. It
  // is cleared before each call so that an older value is not mistaken for a failure.
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
    errno = 0;
  }
  // Saved first because `closedir` may change `errno`.
  const int read_error = errno;
  ::closedir(dir);
  if (read_error != 0) return fail_errno(read_error);
  std::sort(names.begin(), names.end());
  return names;
}

Status walk_archive_source(const fs::path& source, const std::string& entry_name, FolderEntryNaming naming,
                           const ArchiveWalkVisitor& visit, std::optional<ArchiveWalkExclusion> exclude,
                           ArchiveProgress* progress) {
  SourceWalker walker(naming, visit, exclude, progress);
  return walker.walk(source, entry_name);
}

Status measure_archive_sources(const std::vector<fs::path>& sources, ArchiveProgress& progress) {
  std::uint64_t items = 0;
  std::uint64_t bytes = 0;
  const ArchiveWalkVisitor count = [&](const ArchiveWalkItem& item) -> Status {
    ++items;
    if (S_ISREG(item.metadata.st_mode)) bytes += static_cast<std::uint64_t>(item.metadata.st_size);
    // A large tree is counted with the cancel flag in view.
    if (items % 128 == 0) return progress.check_cancelled();
    return {};
  };
  for (const auto& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) break;
    auto walked = walk_archive_source(source, *name, FolderEntryNaming::Plain, count);
    // Only a cancel is passed on. Any other error ends the counting, and the totals are set from
    // what was counted so far.
    if (!walked && walked.error().kind() == ErrorKind::Interrupted) return walked;
    if (!walked) break;
  }
  progress.set_totals(items, bytes);
  return progress.check_cancelled();
}

}  // namespace quillmere

namespace quillmere {

std::optional<ArchiveWalkExclusion> walk_exclusion_for_descriptor(int fd) {
  struct stat st {};
  // A negative descriptor or a failed `fstat` gives no exclusion, and the walk then leaves nothing
  // out.
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return ArchiveWalkExclusion{st.st_dev, st.st_ino};
}

}  // namespace quillmere
