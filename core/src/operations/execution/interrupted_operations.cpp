#include "operations/execution/interrupted_operations.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "operations/execution/delete_tree.h"
#include "operations/execution/exclusive_rename.h"
#include "operations/execution/replace_destination.h"
#include "operations/execution/temporary_names.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "platform/journal_file.h"
#include "platform_result.h"
#include "trash/trash_folders.h"
#include "trash/trash_records.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// A record is finished (done, or nothing was left to do), or kept for the
// next start with what stopped it reported.
enum class Outcome : std::uint8_t { Done, Kept };

// What the records of one journal may act on.
struct JournalTrust {
  bool identities = false;  // the first format recorded none
  std::string operation_id;
  std::vector<fs::path> folders;
};

IoError left_alone(const char* why) { return IoError::make(ErrorKind::Other, std::string("left alone: ") + why); }

// The status of what is at `path`, links not followed; none when nothing is.
Result<std::optional<platform::FileStatus>> status_if_there(const fs::path& path) {
  auto status = platform::link_status(path);
  if (status) return std::optional(*status);
  if (status.error() == ENOENT) return std::optional<platform::FileStatus>();
  return std::unexpected(io_error_from_platform(status.error()));
}

bool is_absolute(const fs::path& path) { return path.native().starts_with('/'); }

// Directly inside one of the operation's folders, where its temporary names
// are made.
bool lies_in_a_folder_of(const fs::path& path, const JournalTrust& trust) {
  if (!is_absolute(path)) return false;
  const auto parent = path_parent(path);
  if (!parent) return false;
  for (const fs::path& folder : trust.folders) {
    if (is_absolute(folder) && paths_equal(*parent, folder)) return true;
  }
  return false;
}

bool is_a_folder_of(const fs::path& path, const JournalTrust& trust) {
  for (const fs::path& folder : trust.folders) {
    if (is_absolute(folder) && paths_equal(path, folder)) return true;
  }
  return false;
}

bool has_identity(const platform::FileStatus& status, const std::optional<ItemIdentity>& identity) {
  return identity && status.device == identity->device && status.inode == identity->inode;
}

// Why the item at a record's path is not the one its operation made, if it
// is not. `name_is_ours` checks the name's shape.
const char* why_not_ours(const JournalRecord& record, const platform::FileStatus& status, const JournalTrust& trust,
                         bool name_is_ours) {
  if (!trust.identities) return "an earlier version's journal does not say which item its operation made";
  if (!lies_in_a_folder_of(record.path, trust)) return "it lies outside the folders of its operation";
  if (!name_is_ours) return "its name is not one its operation made";
  if (!record.identity) return "its operation did not record which item it made";
  if (!has_identity(status, record.identity)) return "it is not the item its operation made";
  return nullptr;
}

Outcome kept(const fs::path& path, IoError error, InterruptedOperationsReport& report) {
  report.failures.emplace_back(path, std::move(error));
  return Outcome::Kept;
}

Outcome recover_partial_copy(const JournalRecord& record, const JournalTrust& trust,
                             InterruptedOperationsReport& report) {
  auto there = status_if_there(record.path);
  if (!there) return kept(record.path, there.error(), report);
  if (!*there) return Outcome::Done;  // never made, or already gone
  const auto name = path_file_name(record.path);
  const bool name_is_ours = name && is_temporary_copy_name(*name, trust.operation_id);
  if (const char* why = why_not_ours(record, **there, trust, name_is_ours)) {
    return kept(record.path, left_alone(why), report);
  }
  if (auto removed = remove_path_without_following(record.path); !removed) {
    return kept(record.path, removed.error(), report);
  }
  report.recovered.push_back({RecoveredItem::Action::RemovedPartialCopy, record.path});
  return Outcome::Done;
}

// Whether another operation is replacing (or copying to) the destination
// now, or did and crashed too: its set-aside item or its copy under
// construction lies beside it. The place is then not the one this record's
// operation emptied.
bool another_operation_uses(const fs::path& destination, std::string_view operation_id) {
  const auto folder = path_parent(destination);
  const auto name = path_file_name(destination);
  if (!folder || !name) return false;
  std::error_code ec;
  fs::directory_iterator it(*folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().native();
    if (entry.find(operation_id) != std::string::npos) continue;
    if (may_be_set_aside_of(entry, *name) || may_be_temporary_copy_of(entry, *name)) return true;
  }
  return false;
}

Outcome recover_set_aside(const JournalRecord& record, const JournalTrust& trust, const fs::path& trash_folder,
                          InterruptedOperationsReport& report) {
  auto aside = status_if_there(record.path);
  if (!aside) return kept(record.path, aside.error(), report);
  if (!*aside) return Outcome::Done;  // already back, or disposed of
  const auto name = path_file_name(record.path);
  const auto destination_name = path_file_name(record.destination);
  const auto parent = path_parent(record.path);
  const auto destination_parent = path_parent(record.destination);
  const bool name_is_ours = name && destination_name && parent && destination_parent &&
                            paths_equal(*parent, *destination_parent) &&
                            is_set_aside_name(*name, *destination_name, trust.operation_id);
  if (const char* why = why_not_ours(record, **aside, trust, name_is_ours)) {
    return kept(record.path, left_alone(why), report);
  }
  if (record.trash_folder && !is_a_folder_of(*record.trash_folder, trust)) {
    return kept(record.path, left_alone("its trash folder is not one of its operation's folders"), report);
  }
  // The new item only ever takes the destination's name when it is whole, so
  // an empty place means the replacement never completed.
  auto replaced = status_if_there(record.destination);
  if (!replaced) return kept(record.path, replaced.error(), report);
  // An empty place goes back to the old item only while no other replace
  // uses it: one that set its own item aside there meanwhile would find its
  // place taken and fail; the old item goes to the Trash instead.
  if (!*replaced && !another_operation_uses(record.destination, trust.operation_id)) {
    if (auto back = rename_without_replacing(record.path, record.destination); !back) {
      return kept(record.path, back.error(), report);
    }
    report.recovered.push_back({RecoveredItem::Action::PutBack, record.destination});
    return Outcome::Done;
  }
  auto trashed = trash_replaced_item(record.path, *destination_name, record.trash_folder.value_or(trash_folder));
  if (!trashed) return kept(record.path, trashed.error(), report);
  report.recovered.push_back({RecoveredItem::Action::MovedToTrash, *trashed});
  return Outcome::Done;
}

// Whether `copy` holds the same item as the source's `item`: one of its kind
// (a file of its size).
Result<bool> has_its_copy(const platform::FileStatus& item, const fs::path& copy) {
  auto copied = status_if_there(copy);
  if (!copied) return std::unexpected(copied.error());
  if (!*copied || (*copied)->file_type() != item.file_type()) return false;
  return !item.is_regular_file() || (*copied)->size == item.size;
}

IoError concerning(int error, const fs::path& path) { return error_concerning(io_error_from_platform(error), path); }

// Inside the open source folder `folder` (at `source`, for messages): removes
// each entry whose copy under `copy` holds the same item, by name from the
// folder it was listed in, links never followed. Answers whether all of them
// went; what has no copy (put there after the copy was made, by another
// program or by the user after the crash) stays, and so does what changed
// while it was looked at.
Result<bool> remove_copied_entries(int folder, const fs::path& source, const fs::path& copy) {
  auto reader = platform::DirectoryReader::open_in(folder, ".");
  if (!reader) return std::unexpected(concerning(reader.error(), source));
  std::vector<std::string> names;
  while (auto entry = reader->next()) {
    if (!*entry) return std::unexpected(concerning(entry->error(), source));
    names.push_back(std::move((*entry)->name));
  }
  bool all_gone = true;
  for (const std::string& name : names) {
    auto item = platform::status_in_directory(folder, name);
    if (!item && item.error() == ENOENT) continue;
    if (!item) return std::unexpected(concerning(item.error(), source / name));
    auto copied = has_its_copy(*item, copy / name);
    if (!copied) return std::unexpected(copied.error());
    if (!*copied) {
      all_gone = false;
      continue;
    }
    if (item->is_directory()) {
      auto inside = platform::open_directory_in(folder, name);
      if (!inside) return std::unexpected(concerning(inside.error(), source / name));
      auto opened = platform::handle_status(inside->get());
      if (!opened || !opened->same_identity(*item)) {
        all_gone = false;
        continue;
      }
      auto emptied = remove_copied_entries(inside->get(), source / name, copy / name);
      if (!emptied) return emptied;
      if (!*emptied) {
        all_gone = false;
        continue;
      }
    }
    if (auto gone = platform::remove_in_directory(folder, name, item->is_directory()); !gone) {
      const int error = gone.error();
      if (error == ENOENT) continue;
      if (error != ENOTEMPTY && error != EEXIST && error != EISDIR && error != ENOTDIR) {
        return std::unexpected(concerning(error, source / name));
      }
      all_gone = false;
    }
  }
  return all_gone;
}

// What is left of a moved source at `source` (its status `item`) goes where
// its copy at `copy` holds the same item. Answers whether all of it went.
Result<bool> remove_copied_part(const fs::path& source, const platform::FileStatus& item, const fs::path& copy) {
  auto copied = has_its_copy(item, copy);
  if (!copied || !*copied) return copied;
  if (!item.is_directory()) {
    if (auto gone = platform::remove_file(source); !gone && gone.error() != ENOENT) {
      return std::unexpected(concerning(gone.error(), source));
    }
    return true;
  }
  auto folder = platform::open_directory(source);
  if (!folder) return std::unexpected(concerning(folder.error(), source));
  auto opened = platform::handle_status(folder->get());
  if (!opened || !opened->same_identity(item)) return false;
  auto emptied = remove_copied_entries(folder->get(), source, copy);
  if (!emptied || !*emptied) return emptied;
  // Empty now, unless something came meanwhile: that stays too.
  if (auto gone = platform::remove_empty_directory(source); !gone) {
    if (gone.error() == ENOTEMPTY || gone.error() == EEXIST) return false;
    if (gone.error() != ENOENT) return std::unexpected(concerning(gone.error(), source));
  }
  return true;
}

// A move across volumes was removing its source, its copy whole in place:
// what is left of the source goes, and for an item of a trash its record,
// so that no half item stays under its name or is listed in the Trash.
Outcome recover_source_removal(const JournalRecord& record, const JournalTrust& trust,
                               InterruptedOperationsReport& report) {
  auto there = status_if_there(record.path);
  if (!there) return kept(record.path, there.error(), report);
  if (*there) {
    if (const char* why = why_not_ours(record, **there, trust, true)) {
      return kept(record.path, left_alone(why), report);
    }
    if (record.destination.empty()) {
      // A record that does not say where the copy is.
      return kept(record.path, left_alone("its operation did not record where its copy is"), report);
    }
    // The copy is another item, in a folder of the operation: never the
    // source itself, or inside it, which would make the source its own copy.
    if (!lies_in_a_folder_of(record.destination, trust) || path_starts_with(record.destination, record.path) ||
        path_starts_with(record.path, record.destination)) {
      return kept(record.path, left_alone("its copy is not a separate item in its operation's folders"), report);
    }
    auto removed = remove_copied_part(record.path, **there, record.destination);
    if (!removed) return kept(record.path, removed.error(), report);
    if (!*removed) return kept(record.path, left_alone("it holds items that are not in its copy"), report);
    report.recovered.push_back({RecoveredItem::Action::RemovedMovedSource, record.path});
  }
  if (auto trash = desktop_trash_holding(record.path); trash && lies_in_a_folder_of(record.path, trust)) {
    remove_trash_record(*trash, path_file_name(record.path).value_or(std::string()));
  }
  return Outcome::Done;
}

// An item of another volume was being copied into a trash, its record
// written: when the item never arrived (the copy's own leftovers are gone by
// now, its later records finished first), its record goes, so that no record
// without an item is listed as a trashed item.
Outcome recover_trash_record(const JournalRecord& record, const JournalTrust& trust) {
  auto there = status_if_there(record.path);
  if (!there || *there || !lies_in_a_folder_of(record.path, trust)) return Outcome::Done;
  const auto trash = desktop_trash_holding(record.path);
  const auto folder = path_parent(record.path);
  const auto name = path_file_name(record.path);
  if (!trash || !folder || !name) return Outcome::Done;
  std::error_code ec;
  fs::directory_iterator it(*folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (may_be_temporary_copy_of(it->path().filename().native(), *name)) return Outcome::Done;
  }
  if (!ec) remove_trash_record(*trash, *name);
  return Outcome::Done;
}

// Why a journal is not acted on at all, if it is not.
std::optional<IoError> why_journal_is_not_ours(const JournalContents& contents) {
  using Format = JournalContents::Format;
  if (contents.format == Format::Unknown) {
    return IoError::make(ErrorKind::InvalidData, "not a journal this version can read: left as it is");
  }
  if (contents.format != Format::Current) return std::nullopt;
  if (!contents.user_id || contents.operation_id.empty()) {
    // The header is written before the first record: without records it
    // was only cut short.
    if (contents.open_records.empty()) return std::nullopt;
    return IoError::make(ErrorKind::InvalidData, "journal header is incomplete: left as it is");
  }
  if (*contents.user_id != platform::real_user_id()) {
    return IoError::make(ErrorKind::PermissionDenied, "journal of another user: left as it is");
  }
  if (contents.machine != platform::machine_identity()) {
    return IoError::make(ErrorKind::PermissionDenied, "journal of another machine: left as it is");
  }
  return std::nullopt;
}

// Finishes one journal's open records, later steps first: a copy into a
// replaced destination is removed before the old item is put back in its
// place. Answers whether the journal is done with.
bool recover_journal(platform::JournalFile& journal, const JournalContents& contents, const fs::path& trash_folder,
                     InterruptedOperationsReport& report) {
  const JournalTrust trust{.identities = contents.format == JournalContents::Format::Current,
                           .operation_id = contents.operation_id,
                           .folders = contents.folders};
  std::string finished;
  bool all_done = true;
  const auto& records = contents.open_records;
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    Outcome outcome = Outcome::Done;
    switch (record->kind) {
      case JournalRecord::Kind::PartialCopy: outcome = recover_partial_copy(*record, trust, report); break;
      case JournalRecord::Kind::SetAside: outcome = recover_set_aside(*record, trust, trash_folder, report); break;
      case JournalRecord::Kind::SourceRemoval: outcome = recover_source_removal(*record, trust, report); break;
      case JournalRecord::Kind::TrashRecord: outcome = recover_trash_record(*record, trust); break;
    }
    if (outcome == Outcome::Kept) {
      all_done = false;
      continue;
    }
    finished += "done ";
    finished += std::to_string(record->id);
    finished += '\n';
  }
  if (all_done) return true;
  // What was finished is not done again by the next start.
  if (!finished.empty()) {
    if (auto written = journal.append(finished, true); !written) {
      report.failures.emplace_back(journal.path(), io_error_from_platform(written.error()));
    }
  }
  return false;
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
      ++report.kept_journals;
      continue;
    }
    auto text = journal->read_all();
    if (!text) {
      report.failures.emplace_back(file, io_error_from_platform(text.error()));
      ++report.kept_journals;
      continue;
    }
    const JournalContents contents = read_journal(*text);
    // One cut short before its header was written holds nothing to finish.
    if (contents.format != JournalContents::Format::None) {
      if (auto refused = why_journal_is_not_ours(contents)) {
        report.failures.emplace_back(file, std::move(*refused));
        ++report.kept_journals;
        continue;
      }
      if (!recover_journal(*journal, contents, trash_folder, report)) {
        ++report.kept_journals;
        continue;
      }
    }
    if (auto removed = journal->remove(); !removed) {
      report.failures.emplace_back(file, io_error_from_platform(removed.error()));
    }
  }
  return report;
}

}  // namespace quillmere
