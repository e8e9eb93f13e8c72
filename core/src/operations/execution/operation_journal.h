#pragma once
// The journal of one running operation, kept under the program's state
// folder so that the next start can finish what a crash interrupted: a copy
// still under its temporary name is removed, and the old item of a replace
// that did not complete is put back. Each record is written and flushed
// before the step it announces begins, and resolved when the step is over.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/journal_file.h"

namespace quillmere {

struct JournalRecord {
  enum class Kind : std::uint8_t {
    PartialCopy,  // a copy is being made under the temporary name `path`
    SetAside,     // `destination`'s old item waits at `path` while it is replaced
  };
  std::uint64_t id = 0;
  Kind kind = Kind::PartialCopy;
  std::filesystem::path path;
  std::filesystem::path destination;
  std::optional<std::filesystem::path> trash_folder;  // where the replaced item was to go

  bool operator==(const JournalRecord&) const = default;
};

// $XDG_STATE_HOME/quillmere/journal; none without a home folder.
std::optional<std::filesystem::path> default_journal_folder();

class OperationJournal {
 public:
  // The file is made in `folder` at the first record. Without a folder, or
  // when the file cannot be written, nothing is recorded and the operation
  // runs on: a home folder that cannot be written must not stop a copy.
  explicit OperationJournal(std::optional<std::filesystem::path> folder = default_journal_folder());
  // Removes the file once every record is resolved. A record left open (an
  // item that could not be put back) keeps the file for the next start.
  ~OperationJournal();
  OperationJournal(const OperationJournal&) = delete;
  OperationJournal& operator=(const OperationJournal&) = delete;

  std::uint64_t announce_partial_copy(const std::filesystem::path& temporary);
  std::uint64_t announce_set_aside(const std::filesystem::path& destination, const std::filesystem::path& set_aside,
                                   const std::optional<std::filesystem::path>& trash_folder);
  // The step is over. `flush` when a stale record could mislead the next
  // start: a later replace may set another item aside under the same name.
  void resolve(std::uint64_t id, bool flush);

 private:
  std::uint64_t append(JournalRecord record);

  std::optional<std::filesystem::path> folder_;
  std::optional<platform::JournalFile> file_;
  bool unavailable_ = false;
  std::uint64_t next_id_ = 1;
  std::size_t open_records_ = 0;
};

// The records of a journal's text that were never resolved, in the order
// they were written. A line cut short by a crash is ignored.
std::vector<JournalRecord> open_journal_records(std::string_view text);

}  // namespace quillmere
