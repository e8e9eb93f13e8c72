#pragma once
// The entries of the shown folder with a change counter. Every change goes
// through assign or change, each of which gives the list a new generation
// number, so that a cache of anything worked out from the entries (the
// displayed order, groups, labels) compares one number instead of the
// whole list. Generation numbers come from one counter of the process, so
// two lists never share one unless one is a copy of the other.
//
//   if (cache.generation != state.entries.generation()) rebuild(state.entries.list());

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/file_entry.h"

namespace quillmere::native {

// Every field equal, times included; paths compared component by component.
bool native_file_entries_equal(const FileEntry& a, const FileEntry& b);

class NativeFolderEntries {
 public:
  NativeFolderEntries();
  explicit NativeFolderEntries(std::vector<FileEntry> entries);
  NativeFolderEntries(const NativeFolderEntries&) = default;
  NativeFolderEntries& operator=(const NativeFolderEntries&) = default;
  // The list left behind is empty and has a generation of its own.
  NativeFolderEntries(NativeFolderEntries&& other) noexcept;
  NativeFolderEntries& operator=(NativeFolderEntries&& other) noexcept;

  const std::vector<FileEntry>& list() const { return entries_; }
  std::uint64_t generation() const { return generation_; }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const FileEntry& operator[](std::size_t index) const { return entries_[index]; }
  const FileEntry& front() const { return entries_.front(); }
  const FileEntry& back() const { return entries_.back(); }
  std::vector<FileEntry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<FileEntry>::const_iterator end() const { return entries_.end(); }

  // Replaces the list.
  void assign(std::vector<FileEntry> entries);
  // Runs `edit` on the list; it answers whether it changed anything, and
  // only then does the list get a new generation. Gives that answer.
  template <class Edit>
  bool change(Edit&& edit) {
    const bool changed = std::forward<Edit>(edit)(entries_);
    if (changed) generation_ = next_generation();
    return changed;
  }

 private:
  static std::uint64_t next_generation();

  std::vector<FileEntry> entries_;
  std::uint64_t generation_;
};

}  // namespace quillmere::native
