/*
 * Keeps a folder's entries behind a shared pointer, with a generation number and two marks about
 * their order. Assigning swaps in a fresh vector rather than writing into the old one, so holders
 * of a shared list keep reading what they were lent. Edits in place go through own_list first,
 * which copies a vector that someone else still holds.
 */
#include "native/file_list/listing/folder_entries.h"

#include <atomic>

namespace quillmere::native {

bool native_file_entries_equal(const FileEntry& a, const FileEntry& b) {
  return a.name == b.name && a.same_path_as(b) && a.is_dir == b.is_dir && a.kind == b.kind &&
         a.is_symlink == b.is_symlink && a.is_alias == b.is_alias && a.size == b.size && a.modified == b.modified &&
         a.created == b.created && a.accessed == b.accessed;
}

std::uint64_t NativeFolderEntries::next_generation() {
  // Relaxed order is enough, as callers need distinct numbers and no ordering of other memory.
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

const std::vector<FileEntry>& NativeFolderEntries::empty_list() {
  static const std::vector<FileEntry> empty;
  return empty;
}

bool NativeFolderEntries::own_list() {
  // Nobody can hold a null list, so making the vector here does not count as a copy.
  if (entries_ == nullptr) {
    entries_ = std::make_shared<std::vector<FileEntry>>();
    return false;
  }
  if (entries_.use_count() == 1) return false;
  entries_ = std::make_shared<std::vector<FileEntry>>(*entries_);
  return true;
}

NativeFolderEntries::NativeFolderEntries() : generation_(next_generation()) {}

NativeFolderEntries::NativeFolderEntries(std::vector<FileEntry> entries) : generation_(next_generation()) {
  if (!entries.empty()) entries_ = std::make_shared<std::vector<FileEntry>>(std::move(entries));
}

NativeFolderEntries::NativeFolderEntries(NativeFolderEntries&& other) noexcept
    : entries_(std::move(other.entries_)),
      generation_(other.generation_),
      listing_order_(other.listing_order_),
      view_orders_(std::move(other.view_orders_)) {
  other.entries_.reset();
  // The entries took their number along; a cache keyed on it must not match the emptied source.
  other.generation_ = next_generation();
  other.listing_order_ = false;
  other.view_orders_.reset();
}

NativeFolderEntries& NativeFolderEntries::operator=(NativeFolderEntries&& other) noexcept {
  // A self-move would otherwise reset its own entries below.
  if (this == &other) return *this;
  entries_ = std::move(other.entries_);
  generation_ = other.generation_;
  listing_order_ = other.listing_order_;
  view_orders_ = std::move(other.view_orders_);
  other.entries_.reset();
  other.generation_ = next_generation();
  other.listing_order_ = false;
  other.view_orders_.reset();
  return *this;
}

void NativeFolderEntries::assign(std::vector<FileEntry> entries) {
  if (entries.empty()) {
    entries_.reset();
  } else {
    entries_ = std::make_shared<std::vector<FileEntry>>(std::move(entries));
  }
  generation_ = next_generation();
  listing_order_ = false;
  view_orders_.reset();
}

void NativeFolderEntries::assign_listing(NativeListedEntries listed) {
  // Orders of other entries (a test's, a mistake's) are not taken.
  const bool orders_fit = listed.view_orders != nullptr && listed.view_orders->entries == listed.entries.size();
  // This move empties the vector whose size was compared above: orders for 5 entries are dropped
  // when 4 are listed. It also clears both marks, so they are set afterwards.
  assign(std::move(listed.entries));
  listing_order_ = true;
  if (orders_fit) view_orders_ = std::move(listed.view_orders);
}

}  // namespace quillmere::native
