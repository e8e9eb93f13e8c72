/*
 * Gives each entry a key made of its name, its folder flag and one 64-bit number, and leaves
 * comparing and ordering to NativeViewSortKeys. The overloads that take a key and a direction
 * first build a NativeViewSort, which holds the label ranks for the Type key, so numbering an
 * entry needs no label lookup. Sorting a vector obtains an order of positions from the keys and
 * then applies it to the items, by the same template for entries and for pointers to them.
 */
#include "native/file_list/file_entry_order.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "native/file_list/view_sort_keys.h"
#include "native/formatting_files/file_type_labels.h"

namespace quillmere::native {
namespace {

// Each thread counts its own sorts, so the counter needs no lock.
thread_local std::uint64_t t_view_sorts = 0;

}  // namespace

// Equal labels share a rank, so ranks compare exactly as the labels do.
NativeKindRanks native_kind_label_ranks() {
  std::array<std::string, 6> labels;
  for (int kind = 0; kind < 6; ++kind) labels[kind] = native_file_type_label(static_cast<FileKind::Value>(kind));
  std::array<int, 6> ranks{};
  // A rank is the number of labels strictly smaller than this one. Labels B, A, B, C, C, D get
  // ranks 1, 0, 1, 3, 3, 5: equal labels tie, and the gaps after a tie do no harm to the order.
  for (int kind = 0; kind < 6; ++kind) {
    for (int other = 0; other < 6; ++other) ranks[kind] += labels[other] < labels[kind] ? 1 : 0;
  }
  return ranks;
}

std::uint64_t native_view_sort_number(const FileEntry& entry, const NativeViewSort& sort) {
  switch (sort.key) {
    case NativeSortKey::Name: return 0;
    case NativeSortKey::DateModified: {
      // An absent time counts as the UNIX epoch; clock ticks order exactly as
      // (seconds, nanoseconds) do, and flipping the sign bit keeps that order.
      const std::int64_t ticks = entry.modified ? entry.modified->time_since_epoch().count() : 0;
      // Tick -1 becomes 0x7FFFFFFFFFFFFFFF and tick 0 becomes 0x8000000000000000, so times before
      // the epoch stay below it when compared unsigned.
      return static_cast<std::uint64_t>(ticks) ^ (std::uint64_t{1} << 63);
    }
    case NativeSortKey::Type: return static_cast<std::uint64_t>(sort.kind_ranks[entry.kind]);
    case NativeSortKey::Size: return entry.size.value_or(0);  // absent counts as 0
  }
  return 0;
}

NativeViewSort native_view_sort(NativeSortKey key, bool descending) {
  NativeViewSort sort{.key = key, .descending = descending};
  if (key == NativeSortKey::Type) sort.kind_ranks = native_kind_label_ranks();
  return sort;
}

std::strong_ordering compare_file_entries_for_view(const FileEntry& a, const FileEntry& b, const NativeViewSort& sort) {
  NativeViewSortKeys keys(2);
  keys.add(a.name, a.is_dir, native_view_sort_number(a, sort));
  keys.add(b.name, b.is_dir, native_view_sort_number(b, sort));
  // The direction goes into the comparison instead of negating its result, because folders stay
  // first in a descending view too.
  const int c = keys.compare(0, 1, sort.descending);
  return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

std::strong_ordering compare_file_entries_for_view(const FileEntry& a, const FileEntry& b, bool descending,
                                                   NativeSortKey key) {
  return compare_file_entries_for_view(a, b, native_view_sort(key, descending));
}

namespace {

// These two overloads let one template read both kinds of list; a pointer in the list must not be
// null.
const FileEntry& entry_of(const FileEntry& entry) { return entry; }
const FileEntry& entry_of(const FileEntry* entry) { return *entry; }

template <typename Item>
std::vector<std::uint32_t> order_for_view(std::span<const Item> items, const NativeViewSort& sort) {
  ++t_view_sorts;
  NativeViewSortKeys keys(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The look-ahead is bounded by the list's end, so the last native_fetch_ahead rounds request
    // nothing.
    if (i + native_fetch_ahead < items.size()) native_fetch_text(entry_of(items[i + native_fetch_ahead]).name);
    const FileEntry& entry = entry_of(items[i]);
    keys.add(entry.name, entry.is_dir, native_view_sort_number(entry, sort));
  }
  // Keys were added in item order, so a position in the result is also an index into the items.
  return std::move(keys).order(sort.descending);
}

template <typename Item>
void sort_for_view(std::vector<Item>& items, bool descending, NativeSortKey key) {
  // Lists of zero or one item return before order_for_view, which keeps them out of the sort
  // count.
  if (items.size() < 2) return;
  native_apply_order(items, order_for_view(std::span<const Item>(items), native_view_sort(key, descending)));
}

}  // namespace

void sort_file_entries_for_view(std::vector<FileEntry>& entries, bool descending, NativeSortKey key) {
  sort_for_view(entries, descending, key);
}

void sort_file_entries_for_view(std::vector<const FileEntry*>& entries, bool descending, NativeSortKey key) {
  sort_for_view(entries, descending, key);
}

std::uint64_t native_view_sorts_on_this_thread() { return t_view_sorts; }

}  // namespace quillmere::native
