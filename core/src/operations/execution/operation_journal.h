#pragma once
// The journal of one running operation, kept under the program's state
// folder so that the next start can finish what a crash interrupted: a copy
// still under its temporary name is removed, and the old item of a replace
// that did not complete is put back. Each record is written and flushed
// before the step it announces begins, and resolved when the step is over.
//
// A journal is trusted only as far as it can be checked: its header says
// whose it is (user id and machine), which operation wrote it (the id its
// temporary names carry) and the folders that operation works in; each
// record names the identity (device and inode) of the item it is about.
// Records are appended under a lock: several threads of one operation may
// share its journal.
//
//   quillmere operation journal 2
//   owner <uid> <machine id>
//   operation <operation id>
//   folder <path>                      (one line per folder)
//   partial <n> <path>                 a copy is about to be made at <path>
//   made <n> <device> <inode>          ... and this is the item made there
//   aside <n> <device> <inode> <destination> <path> [<trash folder>]
//   record <n> <path>                  the trash record of <path> is written,
//                                      the item is on its way in
//   remove <n> <device> <inode> <path> <copy>  the copy of <path> is in place
//                                      at <copy>: <path> is being removed (with
//                                      its trash record)
//   done <n>
//
// Paths are percent-encoded bytes. Journals of the first format ("journal
// 1") have no header lines and no identities.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/journal_file.h"

namespace quillmere {

// Which item a record is about, on its volume.
struct ItemIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool operator==(const ItemIdentity&) const = default;
};

struct JournalRecord {
  enum class Kind : std::uint8_t {
    PartialCopy,  // a copy is being made under the temporary name `path`
    SetAside,     // `destination`'s old item waits at `path` while it is replaced
    // A move across volumes placed its copy whole at `destination` (empty in
    // records that did not say) and is removing the source at `path` (and,
    // for an item of a trash, its record).
    SourceRemoval,
    // The record of the item `path` in a trash is written and the item is
    // being copied in.
    TrashRecord,
  };
  std::uint64_t id = 0;
  Kind kind = Kind::PartialCopy;
  std::filesystem::path path;
  std::filesystem::path destination;
  std::optional<std::filesystem::path> trash_folder;  // where the replaced item was to go
  // The item at `path`: for a copy, known once it is made.
  std::optional<ItemIdentity> identity;

  bool operator==(const JournalRecord&) const = default;
};

// What a journal's text says.
struct JournalContents {
  enum class Format : std::uint8_t {
    None,     // no complete first line: cut short before its header was written
    Unknown,  // not a journal this program can read (another version's, or no journal)
    First,    // the first format: records without identities, no header lines
    Current,
  };
  Format format = Format::None;
  std::optional<std::uint32_t> user_id;
  std::string machine;
  std::string operation_id;
  std::vector<std::filesystem::path> folders;
  // The records never resolved, in the order they were written. A line cut
  // short by a crash, or one that does not parse, is ignored.
  std::vector<JournalRecord> open_records;
};

JournalContents read_journal(std::string_view text);

// $XDG_STATE_HOME/quillmere/journal; none without a home folder.
std::optional<std::filesystem::path> default_journal_folder();

class OperationJournal {
 public:
  // `folders`: the folders the operation makes its temporary names in (and
  // sends replaced items to); every record's item lies directly inside one.
  // The file is made in `journal_folder` at the first record. Without a
  // folder, or when the file cannot be written, nothing is recorded and the
  // operation runs on: a home folder that cannot be written must not stop a
  // copy.
  explicit OperationJournal(std::vector<std::filesystem::path> folders,
                            std::optional<std::filesystem::path> journal_folder = default_journal_folder());
  // Removes the file once every record is resolved. A record left open (an
  // item that could not be put back) keeps the file for the next start.
  ~OperationJournal();
  OperationJournal(const OperationJournal&) = delete;
  OperationJournal& operator=(const OperationJournal&) = delete;

  // The id the operation's temporary names carry.
  const std::string& operation_id() const { return operation_id_; }

  // Announced before the copy is made; `record_made` follows once it is.
  std::uint64_t announce_partial_copy(const std::filesystem::path& temporary);
  void record_made(std::uint64_t id, ItemIdentity made);
  // `item`: the identity of the destination's item about to be set aside.
  std::uint64_t announce_set_aside(ItemIdentity item, const std::filesystem::path& destination,
                                   const std::filesystem::path& set_aside,
                                   const std::optional<std::filesystem::path>& trash_folder);
  // Announced once a move's copy at `copy` is in place and verified, before
  // the first item of its source at `source` (the item `item`) is removed.
  std::uint64_t announce_source_removal(ItemIdentity item, const std::filesystem::path& source,
                                        const std::filesystem::path& copy);
  // Announced once the trash record of `item` (in a trash's "files") is
  // written, before the item is copied in.
  std::uint64_t announce_trash_record(const std::filesystem::path& item);
  // The step is over; `flush` makes that durable before this returns.
  void resolve(std::uint64_t id, bool flush);

 private:
  // Writes one line (the header before the first); false when the journal
  // is unavailable. Called with the lock held.
  bool write_line(const std::string& line, bool flush);

  std::mutex mutex_;
  const std::vector<std::filesystem::path> folders_;
  const std::optional<std::filesystem::path> journal_folder_;
  const std::string operation_id_;
  std::optional<platform::JournalFile> file_;
  bool unavailable_ = false;
  std::uint64_t next_id_ = 1;
  std::size_t open_records_ = 0;
};

}  // namespace quillmere
