/*
 * Sorts a listing once for each of date, type and size into lists of listing positions, then
 * decides whether a requested view sort can be read from them. Building compares names in a single
 * pass over neighbours; the sorts themselves use numbers and positions alone. The walk handed out
 * borrows the stored list, so the orders must outlive it.
 */
#include "native/file_list/listing/entry_view_orders.h"

#include <algorithm>

namespace quillmere::native {
namespace {

// The listing order sorted by the key's number alone, each part (folders,
// files) apart; equal numbers keep the listing order.
std::vector<std::uint32_t> ascending_by_number(std::span<const FileEntry> listed, std::size_t folders,
                                               const NativeViewSort& sort) {
  struct Keyed {
    std::uint64_t number;
    std::uint32_t index;
  };
  std::vector<Keyed> keyed(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    keyed[i] = {native_view_sort_number(listed[i], sort), static_cast<std::uint32_t>(i)};
  }
  // std::sort is not stable, so the listing position breaks ties: numbers 5, 3, 5 at positions 0,
  // 1, 2 give 1, 0, 2.
  const auto less = [](const Keyed& a, const Keyed& b) {
    return a.number != b.number ? a.number < b.number : a.index < b.index;
  };
  const auto files = keyed.begin() + static_cast<std::ptrdiff_t>(folders);
  // Two separate sorts keep a folder from landing among the files, whatever its number.
  std::sort(keyed.begin(), files, less);
  std::sort(files, keyed.end(), less);
  std::vector<std::uint32_t> positions(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) positions[i] = keyed[i].index;
  return positions;
}

}  // namespace

const std::vector<std::uint32_t>* NativeEntryViewOrders::ascending(NativeSortKey key) const {
  switch (key) {
    case NativeSortKey::Name: return nullptr;
    case NativeSortKey::DateModified: return &by_date_modified;
    case NativeSortKey::Type: return &by_type;
    case NativeSortKey::Size: return &by_size;
  }
  return nullptr;
}

std::shared_ptr<const NativeEntryViewOrders> native_entry_view_orders(std::span<const FileEntry> listed,
                                                                      const NativeKindRanks& kind_ranks) {
  auto orders = std::make_shared<NativeEntryViewOrders>();
  orders->kind_ranks = kind_ranks;
  orders->entries = listed.size();
  // Found by binary search, which is right only while all folders come before the files.
  orders->folders = static_cast<std::size_t>(
      std::partition_point(listed.begin(), listed.end(), [](const FileEntry& entry) { return entry.is_dir; }) -
      listed.begin());
  // Equal names lie side by side in listing order.
  for (std::size_t i = 1; i < listed.size() && orders->distinct_names; ++i) {
    // A folder and a file of one name do not tie, since they are ordered in separate parts.
    if (listed[i].is_dir == listed[i - 1].is_dir && listed[i].name == listed[i - 1].name) {
      orders->distinct_names = false;
    }
  }
  const auto by = [&](NativeSortKey key) {
    return ascending_by_number(listed, orders->folders, NativeViewSort{.key = key, .kind_ranks = kind_ranks});
  };
  orders->by_date_modified = by(NativeSortKey::DateModified);
  orders->by_type = by(NativeSortKey::Type);
  orders->by_size = by(NativeSortKey::Size);
  return orders;
}

std::optional<NativeViewOrderWalk> native_view_order_walk(const NativeEntryViewOrders* orders, std::size_t size,
                                                          const NativeViewSort& sort) {
  // Tested before the orders are looked at, so the plain listing order can be walked even when
  // there are none.
  if (native_view_sort_is_listing_order(sort)) return NativeViewOrderWalk({}, size, 0, false);
  if (orders == nullptr || orders->entries != size) return std::nullopt;
  // Descending is read by reversing each part, which would also swap entries equal in both number
  // and name.
  if (sort.descending && !orders->distinct_names) return std::nullopt;
  // Only the Type order depends on the ranks; the others stay usable when these differ.
  if (sort.key == NativeSortKey::Type && orders->kind_ranks != sort.kind_ranks) return std::nullopt;
  const std::vector<std::uint32_t>* ascending = orders->ascending(sort.key);
  if (ascending != nullptr && ascending->size() != size) return std::nullopt;
  // Name has no list, so the walk computes positions itself: descending, 2 folders among 5 entries
  // give 1, 0, 4, 3, 2.
  return NativeViewOrderWalk(ascending != nullptr ? std::span<const std::uint32_t>(*ascending)
                                                  : std::span<const std::uint32_t>(),
                             size, orders->folders, sort.descending);
}

}  // namespace quillmere::native
