#pragma once
// What folder tabs showed when they were left: their entries and the order
// worked out for them, so that switching back to a large folder draws its
// rows at once while its listing is read again in the background. Only the
// tabs left most recently are kept, up to a number of entries in all.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "native/file_list/displayed_entries.h"
#include "native/file_list/listing/folder_entries.h"

namespace quillmere::native {

struct NativeTabContents {
  std::uint64_t tab_id = 0;
  std::filesystem::path folder;
  NativeFolderEntries entries;
  NativeDisplayedEntries displayed;
};

class NativeTabContentsCache {
 public:
  explicit NativeTabContentsCache(std::size_t entry_budget = 300'000) : budget_(entry_budget) {}

  // Replaces what the tab kept before; the oldest go while the entries in
  // all exceed the budget (a folder larger than the budget is not kept).
  void keep(NativeTabContents contents);
  // What the tab kept for that folder, taken out; none for another folder.
  std::optional<NativeTabContents> take(std::uint64_t tab_id, const std::filesystem::path& folder);
  void forget(std::uint64_t tab_id);
  std::size_t entry_count() const;

 private:
  std::vector<NativeTabContents> contents_;  // oldest first
  std::size_t budget_;
};

}  // namespace quillmere::native
