#include "native/file_list/file_entry_order.h"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "native/formatting_files/file_type_labels.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

// The position of each kind's label among the six labels in byte order;
// equal labels share a rank, so ranks compare exactly as the labels do.
std::array<int, 6> kind_label_ranks() {
  std::array<std::string, 6> labels;
  for (int kind = 0; kind < 6; ++kind) labels[kind] = native_file_type_label(static_cast<FileKind::Value>(kind));
  std::array<int, 6> ranks{};
  for (int kind = 0; kind < 6; ++kind) {
    for (int other = 0; other < 6; ++other) ranks[kind] += labels[other] < labels[kind] ? 1 : 0;
  }
  return ranks;
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The lower-cased names of one sort, side by side in one buffer rather than
// one allocation each. Non-ASCII names are lower-cased by ICU straight from
// UTF-8 (full, locale-independent lower-casing, as unicode_lower does).
class LowerNames {
 public:
  explicit LowerNames(std::size_t expected_bytes) { buffer_.reserve(expected_bytes); }

  // Appends the lower-cased name; gives its offset and length in the buffer.
  std::pair<std::uint32_t, std::uint32_t> add(const std::string& name) {
    const std::size_t offset = buffer_.size();
    if (is_ascii(name)) {
      buffer_ += name;
      for (std::size_t i = offset; i < buffer_.size(); ++i) {
        const char c = buffer_[i];
        if (c >= 'A' && c <= 'Z') buffer_[i] = static_cast<char>(c + ('a' - 'A'));
      }
    } else if (!add_with_case_map(name)) {
      buffer_ += unicode_lower(name);
    }
    return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(buffer_.size() - offset)};
  }

  std::string_view view(std::pair<std::uint32_t, std::uint32_t> span) const {
    return std::string_view(buffer_).substr(span.first, span.second);
  }

 private:
  struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
  };

  bool add_with_case_map(const std::string& name) {
    if (!is_valid_utf8(name)) return false;
    if (!case_map_) {
      UErrorCode status = U_ZERO_ERROR;
      case_map_.reset(ucasemap_open("", 0, &status));
      if (U_FAILURE(status)) case_map_.reset();
      if (!case_map_) return false;
    }
    const std::size_t offset = buffer_.size();
    for (std::size_t capacity = name.size() * 3 + 4;;) {
      buffer_.resize(offset + capacity);
      UErrorCode status = U_ZERO_ERROR;
      const std::int32_t length =
          ucasemap_utf8ToLower(case_map_.get(), buffer_.data() + offset, static_cast<std::int32_t>(capacity),
                               name.data(), static_cast<std::int32_t>(name.size()), &status);
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        capacity = static_cast<std::size_t>(length);
        continue;
      }
      if (U_FAILURE(status)) {
        buffer_.resize(offset);
        return false;
      }
      buffer_.resize(offset + static_cast<std::size_t>(length));
      return true;
    }
  }

  std::string buffer_;
  std::unique_ptr<UCaseMap, CaseMapCloser> case_map_;
};

// Everything a comparison reads, computed once per entry.
struct SortRecord {
  // The first 16 bytes of the lower-cased name, big-endian and padded with
  // zeros, decide most comparisons without reading the name itself (names
  // hold no zero bytes, so padding sorts a prefix first, as byte order does).
  std::uint64_t lower_head[2];
  std::string_view lower_name;
  const std::string* name;
  std::uint64_t number;  // size, type rank or modified time (order-preserving)
  std::uint32_t index;   // position in the list before sorting
  bool is_dir;
};

std::uint64_t number_of(const FileEntry& entry, NativeSortKey key, const std::array<int, 6>& ranks) {
  switch (key) {
    case NativeSortKey::Name: return 0;
    case NativeSortKey::DateModified: {
      // An absent time counts as the UNIX epoch; clock ticks order exactly as
      // (seconds, nanoseconds) do, and flipping the sign bit keeps that order.
      const std::int64_t ticks = entry.modified ? entry.modified->time_since_epoch().count() : 0;
      return static_cast<std::uint64_t>(ticks) ^ (std::uint64_t{1} << 63);
    }
    case NativeSortKey::Type: return static_cast<std::uint64_t>(ranks[entry.kind]);
    case NativeSortKey::Size: return entry.size.value_or(0);  // absent counts as 0
  }
  return 0;
}

std::uint64_t head_of(std::string_view text, std::size_t from) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::size_t at = from + i;
    head = (head << 8) | (at < text.size() ? static_cast<std::uint8_t>(text[at]) : 0);
  }
  return head;
}

std::vector<SortRecord> records_of(const std::vector<FileEntry>& entries, NativeSortKey key, LowerNames& lower_names) {
  const auto ranks = key == NativeSortKey::Type ? kind_label_ranks() : std::array<int, 6>{};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  spans.reserve(entries.size());
  for (const auto& entry : entries) spans.push_back(lower_names.add(entry.name));
  // Views into the buffer are taken only once it has stopped growing.
  std::vector<SortRecord> records;
  records.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view lower = lower_names.view(spans[i]);
    records.push_back({{head_of(lower, 0), head_of(lower, 8)},
                       lower,
                       &entries[i].name,
                       number_of(entries[i], key, ranks),
                       static_cast<std::uint32_t>(i),
                       entries[i].is_dir});
  }
  return records;
}

int sign_of(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Steps 2 and 3 of view order (key, lower-cased name, name bytes), before the
// direction is applied; Name has no number of its own.
int compare_after_folders(const SortRecord& a, const SortRecord& b) {
  if (a.number != b.number) return a.number < b.number ? -1 : 1;
  if (a.lower_head[0] != b.lower_head[0]) return a.lower_head[0] < b.lower_head[0] ? -1 : 1;
  if (a.lower_head[1] != b.lower_head[1]) return a.lower_head[1] < b.lower_head[1] ? -1 : 1;
  if (const int c = a.lower_name.compare(b.lower_name); c != 0) return sign_of(c);
  return sign_of(a.name->compare(*b.name));
}

}  // namespace

std::strong_ordering compare_file_entries_for_view(const FileEntry& a, const FileEntry& b, bool descending,
                                                   NativeSortKey key) {
  if (a.is_dir != b.is_dir) return a.is_dir ? std::strong_ordering::less : std::strong_ordering::greater;
  const std::vector<FileEntry> pair{a, b};
  LowerNames lower_names(a.name.size() + b.name.size());
  const auto records = records_of(pair, key, lower_names);
  int c = compare_after_folders(records[0], records[1]);
  if (descending) c = -c;
  return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

void sort_file_entries_for_view(std::vector<FileEntry>& entries, bool descending, NativeSortKey key) {
  if (entries.size() < 2) return;
  std::size_t name_bytes = 0;
  for (const auto& entry : entries) name_bytes += entry.name.size();
  LowerNames lower_names(name_bytes + name_bytes / 8 + 16);
  auto records = records_of(entries, key, lower_names);

  // The records themselves are sorted (not indexes into them), so merging
  // walks memory in order.
  std::stable_sort(records.begin(), records.end(), [descending](const SortRecord& a, const SortRecord& b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    const int c = compare_after_folders(a, b);
    return descending ? c > 0 : c < 0;
  });

  // Put the entries in place cycle by cycle: no second list of entries.
  std::vector<std::uint32_t> source(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) source[i] = records[i].index;
  records = {};
  for (std::uint32_t start = 0; start < source.size(); ++start) {
    if (source[start] == start) continue;
    FileEntry held = std::move(entries[start]);
    std::uint32_t at = start;
    while (source[at] != start) {
      const std::uint32_t from = source[at];
      entries[at] = std::move(entries[from]);
      source[at] = at;
      at = from;
    }
    entries[at] = std::move(held);
    source[at] = at;
  }
}

}  // namespace quillmere::native
