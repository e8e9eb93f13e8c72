#pragma once
// The orders of a listing's entries in every view sort, worked out by the
// listing's job, so that neither taking the listing nor a click on a column
// header sorts on the interface thread: the displayed list walks one of them.
//
// A key's ascending order puts the folders first, then orders by the key's
// number, then by the names as the listing order compares them. The listing
// order is the order by name ascending, so a key's ascending order is the
// listing order sorted by the number alone, within the folders and within
// the files, keeping the listing order among equal numbers: integer sorts
// that compare no name. A descending order is the ascending one with the
// folders' part and the files' part each reversed, which is what the view's
// descending sort gives as long as no two entries tie on the whole key. The
// entries of a folder have different names, except where names that are not
// valid UTF-8 are shown alike: then `distinct_names` is false and the
// descending sorts are made as before.
//
// Four bytes per entry for each key but the name.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/file_entry.h"
#include "native/file_list/file_entry_order.h"

namespace quillmere::native {

struct NativeEntryViewOrders {
  NativeKindRanks kind_ranks{};  // the labels' ranks (the language) of the Type order
  std::size_t entries = 0;       // how many entries they order
  std::size_t folders = 0;       // the listing's first `folders` entries are its folders
  bool distinct_names = true;    // no two entries tie: the descending orders are derived
  // Each key's ascending order: the listing positions of the entries in it.
  std::vector<std::uint32_t> by_date_modified;
  std::vector<std::uint32_t> by_type;
  std::vector<std::uint32_t> by_size;

  // The ascending order of `key`; none for the name (the listing order).
  const std::vector<std::uint32_t>* ascending(NativeSortKey key) const;
};

// The orders of `listed`, entries in listing order, with the Type order by
// `kind_ranks`.
std::shared_ptr<const NativeEntryViewOrders> native_entry_view_orders(std::span<const FileEntry> listed,
                                                                      const NativeKindRanks& kind_ranks);

// The listing positions of the entries in one view sort's order, read one by
// one without a list of them being made.
class NativeViewOrderWalk {
 public:
  // `ascending` empty: the listing order itself.
  NativeViewOrderWalk(std::span<const std::uint32_t> ascending, std::size_t size, std::size_t folders,
                      bool descending)
      : ascending_(ascending), size_(size), folders_(folders), descending_(descending) {}

  std::size_t size() const { return size_; }
  bool is_listing_order() const { return ascending_.empty() && !descending_; }
  std::uint32_t operator[](std::size_t i) const {
    const std::size_t at = !descending_ ? i : (i < folders_ ? folders_ - 1 - i : size_ - 1 - (i - folders_));
    return ascending_.empty() ? static_cast<std::uint32_t>(at) : ascending_[at];
  }

 private:
  std::span<const std::uint32_t> ascending_;
  std::size_t size_;
  std::size_t folders_;
  bool descending_;
};

// How to walk `size` entries in listing order (with their `orders`, when
// known) in the order of `sort`; none when it must be sorted: no orders, or
// orders of other entries, a Type order of other labels, a descending order
// of names that tie.
std::optional<NativeViewOrderWalk> native_view_order_walk(const NativeEntryViewOrders* orders, std::size_t size,
                                                          const NativeViewSort& sort);

}  // namespace quillmere::native
