/*
 * Writes the journal lines of a running operation and turns a journal's text back into the records
 * still open. When writing, an announce method takes the next number under the mutex and hands its
 * line to write_line, which creates the file with its header at the first record; resolve later
 * appends a "done" line with the same number. The count of open records, shared by these methods,
 * decides in the destructor whether the file goes or stays. When reading, read_journal picks the
 * format from the first line, takes the header lines, and passes the remaining lines to
 * read_record, which adds, completes or erases entries in one vector.
 */
#include "operations/execution/operation_journal.h"

#include <charconv>
#include <string>
#include <utility>

#include "operations/execution/crash_points.h"
#include "operations/execution/temporary_names.h"
#include "paths/file_url.h"
#include "platform/file_status.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// Still read, but no longer written: write_line puts only the current format at the head of a
// file.
constexpr std::string_view first_format = "quillmere operation journal 1";
constexpr std::string_view current_format = "quillmere operation journal 2";

// Paths are written percent-encoded, byte for byte, so that no name can
// break a line or a field.
std::string encoded(const fs::path& path) {
  // Drops the scheme so that "/a b" is stored as "/a%20b"; with no raw space left in a path,
  // fields_of can split a line at every space.
  return file_url_from_path(path).substr(std::string_view("file://").size());
}

// The fields are views into `line` and hold only while its text lives. An empty line gives no
// fields, two spaces in a row give an empty field between them, and a space at the very end adds
// none.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const auto space = line.find(' ');
    fields.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return fields;
}

// The whole text must be one decimal number: empty text, "-1", "12x" and a value too large for 64
// bits all give nullopt.
std::optional<std::uint64_t> number_of(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<ItemIdentity> identity_of(std::string_view device, std::string_view inode) {
  const auto d = number_of(device);
  const auto i = number_of(inode);
  if (!d || !i) return std::nullopt;
  return ItemIdentity{*d, *i};
}

// Built by appending: GCC 12 misreads "literal" + string as an overlapping
// copy (-Wrestrict) at -O3.
std::string line_of(std::string_view kind, std::initializer_list<std::string> fields) {
  std::string line(kind);
  for (const std::string& field : fields) {
    line += ' ';
    line += field;
  }
  line += '\n';
  return line;
}

// The record lines shared by both formats, and the first format's own.
void read_record(const std::vector<std::string_view>& fields, bool current, std::vector<JournalRecord>& records) {
  if (fields.size() < 2) return;
  const auto id = number_of(fields[1]);
  if (!id) return;
  const std::string_view kind = fields[0];
  if (kind == "done") {
    // A "done" erases the record with its number, so what is left in the vector at the end of the
    // text is what was never resolved. A number that matches nothing changes nothing.
    std::erase_if(records, [&](const JournalRecord& record) { return record.id == *id; });
  } else if (kind == "partial" && fields.size() == 3) {
    records.push_back({.id = *id,
                       .kind = JournalRecord::Kind::PartialCopy,
                       .path = percent_decode_path(fields[2]),
                       .destination = {},
                       .trash_folder = std::nullopt,
                       .identity = std::nullopt});
  } else if (current && kind == "made" && fields.size() == 4) {
    const auto made = identity_of(fields[2], fields[3]);
    // Searches from the newest record back for the copy this line completes. When the identity did
    // not parse, `made` is empty, the loop does not run and the record stays without an identity.
    for (auto record = records.rbegin(); made && record != records.rend(); ++record) {
      if (record->id == *id && record->kind == JournalRecord::Kind::PartialCopy) {
        record->identity = made;
        break;
      }
    }
  } else if (current && kind == "record" && fields.size() == 3) {
    records.push_back({.id = *id,
                       .kind = JournalRecord::Kind::TrashRecord,
                       .path = percent_decode_path(fields[2]),
                       .destination = {},
                       .trash_folder = std::nullopt,
                       .identity = std::nullopt});
  } else if (current && kind == "remove" && (fields.size() == 5 || fields.size() == 6)) {
    const auto identity = identity_of(fields[2], fields[3]);
    // A removal without a readable identity is dropped whole, whereas a partial copy may stand
    // without one until its "made" line.
    if (!identity) return;
    records.push_back({.id = *id,
                       .kind = JournalRecord::Kind::SourceRemoval,
                       .path = percent_decode_path(fields[4]),
                       .destination = fields.size() == 6 ? percent_decode_path(fields[5]) : fs::path(),
                       .trash_folder = std::nullopt,
                       .identity = identity});
  } else if (kind == "aside") {
    // The current format puts the item's identity first.
    const std::size_t at = current ? 4 : 2;
    // With `at` = 4, "aside 7 20 55 /d/a /d/b" has six fields: destination in field 4, set-aside
    // path in field 5, and a seventh field would be the trash folder. In the first format `at` =
    // 2, so the same record has four fields, or five.
    if (fields.size() != at + 2 && fields.size() != at + 3) return;
    std::optional<ItemIdentity> identity;
    if (current) {
      identity = identity_of(fields[2], fields[3]);
      if (!identity) return;
    }
    JournalRecord record{.id = *id,
                         .kind = JournalRecord::Kind::SetAside,
                         .path = percent_decode_path(fields[at + 1]),
                         .destination = percent_decode_path(fields[at]),
                         .trash_folder = std::nullopt,
                         .identity = identity};
    if (fields.size() == at + 3) record.trash_folder = percent_decode_path(fields[at + 2]);
    records.push_back(std::move(record));
  }
}

}  // namespace

JournalContents read_journal(std::string_view text) {
  JournalContents contents;
  const auto first_end = text.find('\n');
  // Without one complete line the format stays None.
  if (first_end == std::string_view::npos) return contents;
  const std::string_view first_line = text.substr(0, first_end);
  text.remove_prefix(first_end + 1);
  if (first_line == first_format) {
    contents.format = JournalContents::Format::First;
  } else if (first_line == current_format) {
    contents.format = JournalContents::Format::Current;
  } else {
    contents.format = JournalContents::Format::Unknown;
    return contents;
  }
  const bool current = contents.format == JournalContents::Format::Current;
  // Header lines count only before the first record.
  bool in_header = current;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // A last line without its newline could still parse, but with a shortened path: "/a/bc" cut to
    // "/a/b" would name another item.
    if (end == std::string_view::npos) break;  // cut short by a crash
    const auto fields = fields_of(text.substr(0, end));
    text.remove_prefix(end + 1);
    if (fields.empty()) continue;
    if (in_header) {
      if (fields[0] == "owner" && fields.size() == 3 && !contents.user_id) {
        const auto uid = number_of(fields[1]);
        // A user id that does not parse or does not fit 32 bits leaves `user_id` empty instead of
        // being cut down to some other user's number.
        if (uid && *uid <= UINT32_MAX) contents.user_id = static_cast<std::uint32_t>(*uid);
        // "-" is what write_line puts for a machine without an identity; it reads back as an empty
        // string.
        contents.machine = std::string(fields[2] == "-" ? std::string_view() : fields[2]);
        continue;
      }
      if (fields[0] == "operation" && fields.size() == 2 && contents.operation_id.empty()) {
        if (is_operation_id(fields[1])) contents.operation_id = std::string(fields[1]);
        continue;
      }
      if (fields[0] == "folder" && fields.size() == 2) {
        contents.folders.push_back(percent_decode_path(fields[1]));
        continue;
      }
      // The first line that is not a header line ends the header and is itself read as a record
      // below. A "folder" line after it no longer extends `folders`.
      in_header = false;
    }
    read_record(fields, current, contents.open_records);
  }
  return contents;
}

std::optional<fs::path> default_journal_folder() {
  auto state = platform::state_folder();
  if (!state) return std::nullopt;
  return *state / "journal";
}

OperationJournal::OperationJournal(std::vector<fs::path> folders, std::optional<fs::path> journal_folder)
    : folders_(std::move(folders)), journal_folder_(std::move(journal_folder)), operation_id_(new_operation_id()) {}

OperationJournal::~OperationJournal() {
  // Also removes a file whose first record could not be appended, since that record was never
  // counted.
  if (file_ && open_records_ == 0) (void)file_->remove();
}

bool OperationJournal::write_line(const std::string& line, bool flush) {
  // Once `unavailable_` is set, "done" lines are refused too, so records open at that moment stay
  // counted and the destructor keeps the file.
  if (!journal_folder_ || unavailable_) return false;
  if (!file_) {
    std::string header(current_format);
    header += '\n';
    const std::string machine = platform::machine_identity();
    header += line_of("owner", {std::to_string(platform::real_user_id()), machine.empty() ? "-" : machine});
    header += line_of("operation", {operation_id_});
    for (const fs::path& folder : folders_) header += line_of("folder", {encoded(folder)});
    auto created = platform::JournalFile::create(*journal_folder_);
    if (!created || !created->append(header, false)) {
      unavailable_ = true;
      return false;
    }
    // Set only after the header is written, so no record lands in a file without one.
    file_ = std::move(*created);
  }
  if (!file_->append(line, flush)) {
    unavailable_ = true;
    return false;
  }
  return true;
}

// The number is returned even when the line could not be written; such a record is not counted as
// open. The crash point lies outside the lock and is reached only after a successful write.
std::uint64_t OperationJournal::announce_partial_copy(const fs::path& temporary) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    if (!write_line(line_of("partial", {std::to_string(id), encoded(temporary)}), true)) return id;
    ++open_records_;
  }
  reach_crash_point(CrashPoint::JournalRecordWritten);
  return id;
}

void OperationJournal::record_made(std::uint64_t id, ItemIdentity made) {
  {
    std::lock_guard lock(mutex_);
    // Without a file no announcement was written, so there is no record to complete. The count
    // stays as it is, because "made" adds to an open record and opens none.
    if (!file_) return;
    const std::string line =
        line_of("made", {std::to_string(id), std::to_string(made.device), std::to_string(made.inode)});
    if (!write_line(line, true)) return;
  }
  reach_crash_point(CrashPoint::JournalRecordWritten);
}

std::uint64_t OperationJournal::announce_set_aside(ItemIdentity item, const fs::path& destination,
                                                   const fs::path& set_aside,
                                                   const std::optional<fs::path>& trash_folder) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    std::string line = line_of("aside", {std::to_string(id), std::to_string(item.device), std::to_string(item.inode),
                                         encoded(destination), encoded(set_aside)});
    if (trash_folder) {
      // line_of has already ended the line; the newline comes off so that the trash folder becomes
      // the seventh field instead of a line of its own.
      line.pop_back();
      line += ' ';
      line += encoded(*trash_folder);
      line += '\n';
    }
    if (!write_line(line, true)) return id;
    ++open_records_;
  }
  reach_crash_point(CrashPoint::JournalRecordWritten);
  return id;
}

std::uint64_t OperationJournal::announce_source_removal(ItemIdentity item, const fs::path& source,
                                                        const fs::path& copy) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    const std::string line = line_of("remove", {std::to_string(id), std::to_string(item.device),
                                                std::to_string(item.inode), encoded(source), encoded(copy)});
    if (!write_line(line, true)) return id;
    ++open_records_;
  }
  reach_crash_point(CrashPoint::JournalRecordWritten);
  return id;
}

std::uint64_t OperationJournal::announce_trash_record(const fs::path& item) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    if (!write_line(line_of("record", {std::to_string(id), encoded(item)}), true)) return id;
    ++open_records_;
  }
  reach_crash_point(CrashPoint::JournalRecordWritten);
  return id;
}

// Call this once per number: the count follows the "done" lines written and is not matched against
// ids.
void OperationJournal::resolve(std::uint64_t id, bool flush) {
  std::lock_guard lock(mutex_);
  // The zero check keeps the unsigned count from wrapping around.
  if (!file_ || open_records_ == 0) return;
  // The count drops only when the "done" line was written; otherwise the record still reads as
  // open and the file is kept.
  if (write_line(line_of("done", {std::to_string(id)}), flush)) --open_records_;
}

}  // namespace quillmere
