#include "operations/execution/delete_tree.h"

#include <algorithm>
#include <limits>
#include <string>
#include <system_error>

#include "platform/file_system.h"
#include "platform_result.h"

namespace quillmere {

namespace fs = std::filesystem;

Status collect_delete_plan(const fs::path& path, std::vector<fs::path>& plan) {
  auto status = from_platform(platform::link_status(path));
  if (!status) return std::unexpected(status.error());
  if (status->is_directory()) {
    std::vector<std::pair<std::string, fs::path>> children;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return fail_code(ec);
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      children.emplace_back(it->path().filename().native(), it->path());
    }
    if (ec) return fail_code(ec);
    std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& child : children) {
      if (auto s = collect_delete_plan(child.second, plan); !s) return s;
    }
  }
  plan.push_back(path);
  return {};
}

Status delete_path_with_progress(const fs::path& path, const CancelFlag& cancel, const ProgressCallback& progress) {
  if (auto c = check_file_operation_cancelled(cancel); !c) return c;
  std::vector<fs::path> plan;
  if (auto s = collect_delete_plan(path, plan); !s) return s;
  FileOperationProgress report;
  report.current_path = path;
  report.total_items = plan.size();
  if (progress) progress(report);
  for (const auto& item : plan) {
    if (auto c = check_file_operation_cancelled(cancel); !c) return c;
    report.current_path = item;
    if (progress) progress(report);
    auto status = from_platform(platform::link_status(item));
    if (!status) return std::unexpected(status.error());
    auto removed = status->is_directory() ? from_platform(platform::remove_empty_directory(item))
                                          : from_platform(platform::remove_file(item));
    if (!removed) return removed;
    if (report.completed_items < std::numeric_limits<std::uint64_t>::max()) ++report.completed_items;
    if (progress) progress(report);
  }
  return {};
}

Status remove_path_without_following(const fs::path& path) {
  auto status = platform::link_status(path);
  if (!status) {
    if (status.error() == ENOENT) return {};
    return std::unexpected(io_error_from_platform(status.error()));
  }
  if (!status->is_directory()) return from_platform(platform::remove_file(path));
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return fail_code(ec);
  return {};
}

}  // namespace quillmere
