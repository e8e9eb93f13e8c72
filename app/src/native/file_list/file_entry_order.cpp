#include "native/file_list/file_entry_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "native/formatting_files/file_type_labels.h"
#include "text/unicode_text.h"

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

std::int64_t modified_ticks(const FileEntry& entry) {
  // An absent time counts as the UNIX epoch; ticks order exactly as
  // (seconds, nanoseconds) do.
  return entry.modified ? entry.modified->time_since_epoch().count() : 0;
}

// Everything a comparison reads, computed once per entry.
struct SortKeyOf {
  bool is_dir;
  std::string lower_name;
  const std::string* name;
  std::uint64_t number;  // size, or the type rank
  std::int64_t ticks;    // modified time
};

template <class Number>
int three_way(Number a, Number b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int compare_text(const std::string& a, const std::string& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Steps 2 and 3 of view order, before the direction is applied.
int compare_by_key(const SortKeyOf& a, const SortKeyOf& b, NativeSortKey key) {
  int c = 0;
  switch (key) {
    case NativeSortKey::Name: break;
    case NativeSortKey::DateModified: c = three_way(a.ticks, b.ticks); break;
    case NativeSortKey::Type:
    case NativeSortKey::Size: c = three_way(a.number, b.number); break;
  }
  if (c == 0) c = compare_text(a.lower_name, b.lower_name);
  if (c == 0) c = compare_text(*a.name, *b.name);
  return c;
}

SortKeyOf key_of(const FileEntry& entry, NativeSortKey key, const std::array<int, 6>& ranks) {
  SortKeyOf result{entry.is_dir, unicode_lower(entry.name), &entry.name, 0, 0};
  switch (key) {
    case NativeSortKey::Name: break;
    case NativeSortKey::DateModified: result.ticks = modified_ticks(entry); break;
    case NativeSortKey::Type: result.number = static_cast<std::uint64_t>(ranks[entry.kind]); break;
    case NativeSortKey::Size: result.number = entry.size.value_or(0); break;
  }
  return result;
}

std::strong_ordering ordering_of(int c) {
  return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

}  // namespace

std::strong_ordering compare_file_entries_for_view(const FileEntry& a, const FileEntry& b, bool descending,
                                                   NativeSortKey key) {
  if (a.is_dir != b.is_dir) return a.is_dir ? std::strong_ordering::less : std::strong_ordering::greater;
  const auto ranks = key == NativeSortKey::Type ? kind_label_ranks() : std::array<int, 6>{};
  const int c = compare_by_key(key_of(a, key, ranks), key_of(b, key, ranks), key);
  return ordering_of(descending ? -c : c);
}

void sort_file_entries_for_view(std::vector<FileEntry>& entries, bool descending, NativeSortKey key) {
  if (entries.size() < 2) return;
  const auto ranks = key == NativeSortKey::Type ? kind_label_ranks() : std::array<int, 6>{};
  std::vector<SortKeyOf> keys;
  keys.reserve(entries.size());
  for (const auto& entry : entries) keys.push_back(key_of(entry, key, ranks));

  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) {
    const SortKeyOf& a = keys[i];
    const SortKeyOf& b = keys[j];
    if (a.is_dir != b.is_dir) return a.is_dir;
    const int c = compare_by_key(a, b, key);
    return descending ? c > 0 : c < 0;
  });

  std::vector<FileEntry> sorted;
  sorted.reserve(entries.size());
  for (std::uint32_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

}  // namespace quillmere::native
