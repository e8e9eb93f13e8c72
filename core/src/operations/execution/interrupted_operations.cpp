#include "operations/execution/interrupted_operations.h"

#include <cerrno>

#include "operations/execution/delete_tree.h"
#include "operations/execution/exclusive_rename.h"
#include "operations/execution/replace_destination.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/journal_file.h"
#include "platform_result.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// Whether anything is at `path`, links not followed.
Result<bool> entry_exists(const fs::path& path) {
  auto status = platform::link_status(path);
  if (status) return true;
  if (status.error() == ENOENT) return false;
  return std::unexpected(io_error_from_platform(status.error()));
}

// Only a name the copy itself made up is removed: a record is outside input
// like any file.
bool is_temporary_copy_name(const fs::path& path) {
  const auto name = path_file_name(path);
  return name && name->starts_with(".") && name->find(".zqm-partial-") != std::string::npos;
}

void recover_partial_copy(const JournalRecord& record, InterruptedOperationsReport& report) {
  auto there = entry_exists(record.path);
  if (!there) report.failures.emplace_back(record.path, there.error());
  if (!there || !*there || !is_temporary_copy_name(record.path)) return;
  if (auto removed = remove_path_without_following(record.path); !removed) {
    report.failures.emplace_back(record.path, removed.error());
    return;
  }
  report.recovered.push_back({RecoveredItem::Action::RemovedPartialCopy, record.path});
}

void recover_set_aside(const JournalRecord& record, const fs::path& trash_folder, InterruptedOperationsReport& report) {
  auto aside = entry_exists(record.path);
  if (!aside) report.failures.emplace_back(record.path, aside.error());
  if (!aside || !*aside) return;  // already back, or disposed of
  // The new item only ever takes the destination's name when it is whole, so
  // an empty place means the replacement never completed.
  auto replaced = entry_exists(record.destination);
  if (!replaced) {
    report.failures.emplace_back(record.path, replaced.error());
    return;
  }
  if (!*replaced) {
    if (auto back = rename_without_replacing(record.path, record.destination); !back) {
      report.failures.emplace_back(record.path, back.error());
      return;
    }
    report.recovered.push_back({RecoveredItem::Action::PutBack, record.destination});
    return;
  }
  const auto name = path_file_name(record.destination);
  if (!name) return;
  // A journal of an earlier build names the folder it trashed into then
  // (~/.Trash): the item goes to the desktop's home trash instead.
  const bool earlier_layout = record.trash_folder && path_file_name(*record.trash_folder) == ".Trash";
  auto trashed = trash_replaced_item(record.path, *name,
                                     earlier_layout ? trash_folder : record.trash_folder.value_or(trash_folder));
  if (!trashed) {
    report.failures.emplace_back(record.path, trashed.error());
    return;
  }
  report.recovered.push_back({RecoveredItem::Action::MovedToTrash, *trashed});
}

}  // namespace

InterruptedOperationsReport recover_interrupted_operations(const fs::path& trash_folder,
                                                           const std::optional<fs::path>& journal_folder) {
  InterruptedOperationsReport report;
  if (!journal_folder) return report;
  for (const auto& file : platform::journal_files_in(*journal_folder)) {
    auto journal = platform::JournalFile::take_over(file);
    if (!journal) {
      // Still running elsewhere, or finished by another start meanwhile.
      if (journal.error() == EWOULDBLOCK || journal.error() == ENOENT) continue;
      report.failures.emplace_back(file, io_error_from_platform(journal.error()));
      continue;
    }
    auto text = journal->read_all();
    if (!text) {
      report.failures.emplace_back(file, io_error_from_platform(text.error()));
      continue;
    }
    const auto records = open_journal_records(*text);
    // Later steps first: a copy into a replaced destination is removed
    // before the old item is put back in its place.
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
      if (record->kind == JournalRecord::Kind::PartialCopy) {
        recover_partial_copy(*record, report);
      } else {
        recover_set_aside(*record, trash_folder, report);
      }
    }
    if (auto removed = journal->remove(); !removed) {
      report.failures.emplace_back(file, io_error_from_platform(removed.error()));
    }
  }
  return report;
}

}  // namespace quillmere
