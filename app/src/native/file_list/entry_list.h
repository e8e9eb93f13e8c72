#pragma once
// A read-only list of entries that are held elsewhere: either entries side by
// side (a vector or a span of them) or a list of pointers to entries (the
// displayed list, which points into the folder's own entries instead of
// copying them: a copy costs about 110 bytes per entry with its name, a
// pointer 8). Indexing and iterating give `const FileEntry&` either way.
//
//   NativeEntryList all = state.entries.list();          // side by side
//   NativeEntryList shown(std::span(pointers));          // by pointer
//   for (const FileEntry& entry : shown) ...
//
// The list lends what it shows: it stays valid only while the entries (and
// the pointers) it was made from stay where they are.

#include <concepts>
#include <cstddef>
#include <iterator>
#include <ranges>
#include <span>
#include <vector>

#include "model/file_entry.h"

namespace quillmere::native {

class NativeEntryList {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = FileEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = const FileEntry*;
    using reference = const FileEntry&;

    iterator() = default;

    reference operator*() const { return at(at_); }
    pointer operator->() const { return &at(at_); }
    reference operator[](difference_type offset) const { return at(at_ + offset); }
    iterator& operator++() { ++at_; return *this; }
    iterator operator++(int) { iterator was = *this; ++at_; return was; }
    iterator& operator--() { --at_; return *this; }
    iterator operator--(int) { iterator was = *this; --at_; return was; }
    iterator& operator+=(difference_type offset) { at_ += offset; return *this; }
    iterator& operator-=(difference_type offset) { at_ -= offset; return *this; }
    friend iterator operator+(iterator it, difference_type offset) { return it += offset; }
    friend iterator operator+(difference_type offset, iterator it) { return it += offset; }
    friend iterator operator-(iterator it, difference_type offset) { return it -= offset; }
    friend difference_type operator-(const iterator& a, const iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.at_ <=> b.at_; }

   private:
    friend class NativeEntryList;
    // The list's own places, not the list: an iterator outlives a list
    // object made for one loop.
    iterator(const FileEntry* entries, const FileEntry* const* pointers, std::size_t at)
        : entries_(entries), pointers_(pointers), at_(at) {}
    reference at(std::size_t index) const { return pointers_ != nullptr ? *pointers_[index] : entries_[index]; }

    const FileEntry* entries_ = nullptr;
    const FileEntry* const* pointers_ = nullptr;
    std::size_t at_ = 0;
  };
  using const_iterator = iterator;
  using value_type = FileEntry;

  NativeEntryList() = default;
  // Entries side by side: a vector, a span, a folder's entries.
  template <std::ranges::contiguous_range Range>
    requires std::same_as<std::ranges::range_value_t<Range>, FileEntry>
  NativeEntryList(const Range& entries) : entries_(std::ranges::data(entries)), size_(std::ranges::size(entries)) {}
  explicit NativeEntryList(std::span<const FileEntry* const> pointers)
      : pointers_(pointers.data()), size_(pointers.size()) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const FileEntry& operator[](std::size_t index) const {
    return pointers_ != nullptr ? *pointers_[index] : entries_[index];
  }
  const FileEntry& front() const { return (*this)[0]; }
  const FileEntry& back() const { return (*this)[size_ - 1]; }
  iterator begin() const { return iterator(entries_, pointers_, 0); }
  iterator end() const { return iterator(entries_, pointers_, size_); }

 private:
  const FileEntry* entries_ = nullptr;
  const FileEntry* const* pointers_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quillmere::native
