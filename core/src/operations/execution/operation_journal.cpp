#include "operations/execution/operation_journal.h"

#include <charconv>
#include <string>
#include <utility>

#include "operations/execution/crash_points.h"
#include "paths/file_url.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view header = "quillmere operation journal 1\n";

// Paths are written percent-encoded, byte for byte, so that no name can
// break a line or a field.
std::string encoded(const fs::path& path) {
  return file_url_from_path(path).substr(std::string_view("file://").size());
}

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

std::optional<std::uint64_t> number_of(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<fs::path> default_journal_folder() {
  auto state = platform::state_folder();
  if (!state) return std::nullopt;
  return *state / "journal";
}

OperationJournal::OperationJournal(std::optional<fs::path> folder) : folder_(std::move(folder)) {}

OperationJournal::~OperationJournal() {
  if (file_ && open_records_ == 0) (void)file_->remove();
}

std::uint64_t OperationJournal::append(JournalRecord record) {
  record.id = next_id_++;
  if (!folder_ || unavailable_) return record.id;
  if (!file_) {
    auto created = platform::JournalFile::create(*folder_);
    if (!created || !created->append(header, false)) {
      unavailable_ = true;
      return record.id;
    }
    file_ = std::move(*created);
  }
  // Built by appending: GCC 12 misreads "literal" + string as an
  // overlapping copy (-Wrestrict) at -O3.
  std::string line(record.kind == JournalRecord::Kind::PartialCopy ? "partial" : "aside");
  auto field = [&line](const std::string& text) {
    line += ' ';
    line += text;
  };
  field(std::to_string(record.id));
  if (record.kind == JournalRecord::Kind::PartialCopy) {
    field(encoded(record.path));
  } else {
    field(encoded(record.destination));
    field(encoded(record.path));
    if (record.trash_folder) field(encoded(*record.trash_folder));
  }
  line += '\n';
  if (!file_->append(line, true)) {
    unavailable_ = true;
    return record.id;
  }
  ++open_records_;
  reach_crash_point(CrashPoint::JournalRecordWritten);
  return record.id;
}

std::uint64_t OperationJournal::announce_partial_copy(const fs::path& temporary) {
  return append({.id = 0,
                 .kind = JournalRecord::Kind::PartialCopy,
                 .path = temporary,
                 .destination = {},
                 .trash_folder = std::nullopt});
}

std::uint64_t OperationJournal::announce_set_aside(const fs::path& destination, const fs::path& set_aside,
                                                   const std::optional<fs::path>& trash_folder) {
  return append({.id = 0,
                 .kind = JournalRecord::Kind::SetAside,
                 .path = set_aside,
                 .destination = destination,
                 .trash_folder = trash_folder});
}

void OperationJournal::resolve(std::uint64_t id, bool flush) {
  if (!file_ || open_records_ == 0) return;
  std::string line("done ");
  line += std::to_string(id);
  line += '\n';
  if (file_->append(line, flush)) --open_records_;
}

std::vector<JournalRecord> open_journal_records(std::string_view text) {
  std::vector<JournalRecord> records;
  if (!text.starts_with(header)) return records;
  text.remove_prefix(header.size());
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) break;  // cut short by a crash
    const auto fields = fields_of(text.substr(0, end));
    text.remove_prefix(end + 1);
    if (fields.size() < 2) continue;
    const auto id = number_of(fields[1]);
    if (!id) continue;
    if (fields[0] == "done") {
      std::erase_if(records, [&](const JournalRecord& record) { return record.id == *id; });
    } else if (fields[0] == "partial" && fields.size() == 3) {
      records.push_back({.id = *id,
                         .kind = JournalRecord::Kind::PartialCopy,
                         .path = percent_decode_path(fields[2]),
                         .destination = {},
                         .trash_folder = std::nullopt});
    } else if (fields[0] == "aside" && (fields.size() == 4 || fields.size() == 5)) {
      JournalRecord record{.id = *id,
                           .kind = JournalRecord::Kind::SetAside,
                           .path = percent_decode_path(fields[3]),
                           .destination = percent_decode_path(fields[2]),
                           .trash_folder = std::nullopt};
      if (fields.size() == 5) record.trash_folder = percent_decode_path(fields[4]);
      records.push_back(std::move(record));
    }
  }
  return records;
}

}  // namespace quillmere
