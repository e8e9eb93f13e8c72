#include "operations/execution/delete_tree.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <system_error>

#include "platform/directory_reader.h"
#include "platform/file_system.h"
#include "platform_result.h"
#include "text/utf8.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t no_parent = std::numeric_limits<std::size_t>::max();

// One folder of the plan with its status when it was listed.
struct ListedFolder {
  fs::path path;
  platform::FileStatus status;
};

// One item to remove: its path, and (below the top item) the listed folder
// it was found in and its name there.
struct PlannedRemoval {
  fs::path path;
  std::size_t parent = no_parent;
  std::string name;
};

IoError changed_during_deletion(const fs::path& path) {
  return IoError::make(ErrorKind::Other, "filesystem entry changed during deletion: " + lossy_utf8(path.native()));
}

IoError mounted_volume_inside(const fs::path& path) {
  return IoError::make(ErrorKind::InvalidInput, "folder contains a mounted volume: " + lossy_utf8(path.native()));
}

// Lists `folder` (whose status is `status`) and plans its contents after
// them. Every item must lie on the volume of the top item: a volume mounted
// inside fails the plan before anything is removed.
Status collect_contents(const fs::path& folder, const platform::FileStatus& status, std::size_t listed,
                        const platform::FileStatus& top, std::vector<PlannedRemoval>& plan,
                        std::vector<ListedFolder>& folders) {
  auto in_folder = [&](int error) { return std::unexpected(error_concerning(io_error_from_platform(error), folder)); };
  auto reader = platform::DirectoryReader::open(folder);
  if (!reader) return in_folder(reader.error());
  // The folder listed must be the folder planned (not one put in its place).
  auto opened = reader->status_of(".");
  if (!opened) return in_folder(opened.error());
  if (!opened->same_identity(status)) return std::unexpected(changed_during_deletion(folder));
  std::vector<std::pair<std::string, platform::FileStatus>> children;
  while (auto item = reader->next()) {
    if (!*item) return in_folder(item->error());
    auto child = reader->status_of((*item)->name);
    if (!child) return std::unexpected(error_concerning(io_error_from_platform(child.error()), folder / (*item)->name));
    children.emplace_back(std::move((*item)->name), *child);
  }
  std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [name, child] : children) {
    fs::path path = folder / name;
    if (!child.same_volume(top)) return std::unexpected(mounted_volume_inside(path));
    if (child.is_directory()) {
      const std::size_t index = folders.size();
      folders.push_back({path, child});
      if (auto s = collect_contents(path, child, index, top, plan, folders); !s) return s;
    }
    plan.push_back({std::move(path), listed, std::move(name)});
  }
  return {};
}

Status collect(const fs::path& path, std::vector<PlannedRemoval>& plan, std::vector<ListedFolder>& folders) {
  auto status = concerning(from_platform(platform::link_status(path)), path);
  if (!status) return std::unexpected(status.error());
  if (status->is_directory()) {
    folders.push_back({path, *status});
    if (auto s = collect_contents(path, *status, 0, *status, plan, folders); !s) return s;
  }
  plan.push_back({path, no_parent, std::string()});
  return {};
}

// Items below the top one are removed by name from an open handle of the
// folder they were listed in, after checking that it is still that folder.
// Removing by path instead would follow a folder that another program has
// meanwhile replaced with a link, and delete what the link points to.
class ListedFolderHandle {
 public:
  explicit ListedFolderHandle(const std::vector<ListedFolder>& folders) : folders_(folders) {}

  Result<int> open(std::size_t index) {
    if (handle_.get() >= 0 && index_ == index) return handle_.get();
    (void)handle_.close();
    const ListedFolder& folder = folders_[index];
    auto opened = platform::open_directory(folder.path);
    if (!opened) {
      if (opened.error() == ELOOP || opened.error() == ENOTDIR)
        return std::unexpected(changed_during_deletion(folder.path));
      return std::unexpected(error_concerning(io_error_from_platform(opened.error()), folder.path));
    }
    auto now = concerning(from_platform(platform::handle_status(opened->get())), folder.path);
    if (!now) return std::unexpected(now.error());
    if (!now->same_identity(folder.status)) return std::unexpected(changed_during_deletion(folder.path));
    handle_ = std::move(*opened);
    index_ = index;
    return handle_.get();
  }

 private:
  const std::vector<ListedFolder>& folders_;
  platform::FileHandle handle_;
  std::size_t index_ = no_parent;
};

Status remove_planned(const PlannedRemoval& item, ListedFolderHandle& folder) {
  if (item.parent == no_parent) {
    auto status = from_platform(platform::link_status(item.path));
    if (!status) return std::unexpected(status.error());
    return status->is_directory() ? from_platform(platform::remove_empty_directory(item.path))
                                  : from_platform(platform::remove_file(item.path));
  }
  auto fd = folder.open(item.parent);
  if (!fd) return std::unexpected(fd.error());
  auto status = from_platform(platform::status_in_directory(*fd, item.name));
  if (!status) return std::unexpected(status.error());
  return from_platform(platform::remove_in_directory(*fd, item.name, status->is_directory()));
}

}  // namespace

Status collect_delete_plan(const fs::path& path, std::vector<fs::path>& plan) {
  std::vector<PlannedRemoval> planned;
  std::vector<ListedFolder> folders;
  if (auto s = collect(path, planned, folders); !s) return s;
  for (auto& item : planned) plan.push_back(std::move(item.path));
  return {};
}

Status delete_path_with_progress(const fs::path& path, const CancelFlag& cancel, const ProgressCallback& progress) {
  if (auto c = check_file_operation_cancelled(cancel); !c) return c;
  std::vector<PlannedRemoval> plan;
  std::vector<ListedFolder> folders;
  if (auto s = collect(path, plan, folders); !s) return s;
  FileOperationProgress report;
  report.current_path = path;
  report.total_items = plan.size();
  if (progress) progress(report);
  ListedFolderHandle folder(folders);
  for (const auto& item : plan) {
    if (auto c = check_file_operation_cancelled(cancel); !c) return c;
    report.current_path = item.path;
    if (progress) progress(report);
    if (auto removed = remove_planned(item, folder); !removed) return concerning(removed, item.path);
    if (report.completed_items < std::numeric_limits<std::uint64_t>::max()) ++report.completed_items;
    if (progress) progress(report);
  }
  return {};
}

Status remove_path_without_following(const fs::path& path) {
  auto status = platform::link_status(path);
  if (!status) {
    if (status.error() == ENOENT) return {};
    return std::unexpected(error_concerning(io_error_from_platform(status.error()), path));
  }
  if (!status->is_directory()) return concerning(from_platform(platform::remove_file(path)), path);
  // The deletion's own walk: by name from each listed folder, never through
  // a link, never into a mounted volume.
  const CancelFlag never{false};
  return delete_path_with_progress(path, never, ProgressCallback());
}

}  // namespace quillmere
