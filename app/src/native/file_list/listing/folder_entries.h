#pragma once
// The entries of the shown folder with a change counter. Every change goes
// through assign or change, each of which gives the list a new generation
// number, so that a cache of anything worked out from the entries (the
// displayed order, groups, labels) compares one number instead of the
// whole list. Generation numbers come from one counter of the process, so
// two lists never share one unless one is a copy of the other.
//
//   if (cache.generation != state.entries.generation()) rebuild(state.entries.list());
//
// The list itself can be shared (share()): a list lent by pointer (the
// displayed entries) holds it while it is drawn, so that an assign meanwhile
// (a rename committed by a click away from its field relists the folder)
// leaves the old entries alive until the holder lets go. A change while the
// list is shared edits a copy of its own.
//
// Entries that a listing made are in listing order (folders first, then the
// names), which the watch's merge keeps, and which is the view's order when
// it sorts by name ascending. A listing's job also works out their orders in
// the other view sorts without moving them (`listing/entry_view_orders.h`):
// the displayed list then walks one instead of sorting on the interface
// thread. Either mark goes with the generation it came with.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "model/file_entry.h"
#include "native/file_list/listing/entry_view_orders.h"

namespace quillmere::native {

// Every field equal, times included; paths compared component by component.
bool native_file_entries_equal(const FileEntry& a, const FileEntry& b);

// Entries as a listing hands them over: in listing order, with their orders
// in the view sorts when the listing's job worked them out.
struct NativeListedEntries {
  std::vector<FileEntry> entries;
  std::shared_ptr<const NativeEntryViewOrders> view_orders;
};

class NativeFolderEntries {
 public:
  NativeFolderEntries();
  explicit NativeFolderEntries(std::vector<FileEntry> entries);
  NativeFolderEntries(const NativeFolderEntries&) = default;
  NativeFolderEntries& operator=(const NativeFolderEntries&) = default;
  // The list left behind is empty and has a generation of its own.
  NativeFolderEntries(NativeFolderEntries&& other) noexcept;
  NativeFolderEntries& operator=(NativeFolderEntries&& other) noexcept;

  const std::vector<FileEntry>& list() const { return entries_ != nullptr ? *entries_ : empty_list(); }
  // The list, held for as long as the returned pointer lives.
  std::shared_ptr<const std::vector<FileEntry>> share() const { return entries_; }
  std::uint64_t generation() const { return generation_; }
  // Whether the entries are in listing order (see above).
  bool in_listing_order() const { return listing_order_; }
  // Their orders in the view sorts, when a listing worked them out.
  const std::shared_ptr<const NativeEntryViewOrders>& view_orders() const { return view_orders_; }

  std::size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const FileEntry& operator[](std::size_t index) const { return list()[index]; }
  const FileEntry& front() const { return list().front(); }
  const FileEntry& back() const { return list().back(); }
  std::vector<FileEntry>::const_iterator begin() const { return list().begin(); }
  std::vector<FileEntry>::const_iterator end() const { return list().end(); }

  // Replaces the list with entries in no known order.
  void assign(std::vector<FileEntry> entries);
  // Replaces the list with a listing's entries, in listing order.
  void assign_listing(NativeListedEntries listed);
  // Runs `edit` on the list; it answers whether it changed anything, and
  // only then does the list get a new generation. Gives that answer. An edit
  // keeps listing order where the list had it (the watch's merge inserts by
  // it); the view orders are dropped with a change, unless the caller gives
  // the new ones after it (keep_view_orders).
  template <class Edit>
  bool change(Edit&& edit) {
    // A copy is a list of its own, whatever the edit does: what was lent
    // from the shared one does not point into it.
    const bool copied = own_list();
    const bool changed = std::forward<Edit>(edit)(*entries_);
    if (changed || copied) generation_ = next_generation();
    if (changed) view_orders_.reset();
    return changed;
  }
  // The view orders of the entries as they are now, worked out by the caller
  // after a change.
  void keep_view_orders(std::shared_ptr<const NativeEntryViewOrders> orders) { view_orders_ = std::move(orders); }

 private:
  static std::uint64_t next_generation();
  static const std::vector<FileEntry>& empty_list();
  // Makes the list this object's alone; true when that took a copy of a shared one.
  bool own_list();

  std::shared_ptr<std::vector<FileEntry>> entries_;  // null: empty
  std::uint64_t generation_;
  bool listing_order_ = false;
  std::shared_ptr<const NativeEntryViewOrders> view_orders_;  // null: none known
};

}  // namespace quillmere::native
