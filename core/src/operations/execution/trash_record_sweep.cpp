#include "operations/execution/trash_record_sweep.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "operations/execution/temporary_names.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "platform/journal_file.h"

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

// The items the journals in `folder` say are on their way into a trash, by
// their paths' keys; none when a journal cannot be read (then no record is
// taken). Whoever wrote a journal, it can only keep records.
std::optional<std::unordered_set<std::string>> items_on_their_way(const std::optional<fs::path>& folder) {
  std::unordered_set<std::string> items;
  if (!folder) return items;
  for (const fs::path& file : platform::journal_files_in(*folder)) {
    auto text = platform::read_small_file(file, std::size_t{64} << 20);
    if (!text && text.error() == ENOENT) continue;  // its operation ended meanwhile
    if (!text) return std::nullopt;
    for (const JournalRecord& record : read_journal(*text).open_records) {
      if (record.kind == JournalRecord::Kind::TrashRecord) items.insert(normalized_path_key(record.path));
    }
  }
  return items;
}

}  // namespace

std::size_t remove_records_without_items(std::span<const TrashDirectory> trashes, TrashTime written_after,
                                         const std::optional<fs::path>& journal_folder) {
  std::size_t removed = 0;
  std::optional<std::optional<std::unordered_set<std::string>>> on_their_way;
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
      if (!on_their_way) on_their_way = items_on_their_way(journal_folder);
      if (!*on_their_way) return removed;
      if ((*on_their_way)->contains(normalized_path_key(trash.files() / item))) continue;
      if (platform::remove_file(trash.info() / record)) ++removed;
    }
  }
  return removed;
}

}  // namespace quillmere
