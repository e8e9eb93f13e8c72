#include "operations/execution/trash_record_sweep.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "operations/execution/temporary_names.h"
#include "platform/file_status.h"
#include "platform/file_system.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().native());
  }
  return names;
}

}  // namespace

std::size_t remove_records_without_items(std::span<const TrashDirectory> trashes, TrashTime written_after) {
  std::size_t removed = 0;
  for (const TrashDirectory& trash : trashes) {
    // Only a trash that is what it claims to be: records are removed
    // through its "info", judged by its "files".
    auto info = platform::link_status(trash.info());
    auto files = platform::link_status(trash.files());
    if (!info || !info->is_directory() || !files || !files->is_directory()) continue;
    std::vector<std::string> in_files;
    bool files_read = false;
    for (const std::string& record : names_in(trash.info())) {
      if (!record.ends_with(trash_info_suffix) || record.size() == trash_info_suffix.size()) continue;
      const std::string item = record.substr(0, record.size() - trash_info_suffix.size());
      auto there = platform::link_status(trash.files() / item);
      if (there || there.error() != ENOENT) continue;
      auto written = platform::link_status(trash.info() / record);
      if (!written || !written->is_regular_file()) continue;
      if (TrashTime(std::chrono::seconds(written->modified.seconds)) >= written_after) continue;
      if (!files_read) {
        in_files = names_in(trash.files());
        files_read = true;
      }
      bool copying = false;
      for (const std::string& name : in_files) copying = copying || may_be_temporary_copy_of(name, item);
      if (copying) continue;
      if (platform::remove_file(trash.info() / record)) ++removed;
    }
  }
  return removed;
}

}  // namespace quillmere
