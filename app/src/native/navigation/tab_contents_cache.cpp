/*
 * Keeps a bounded set of tab contents in one vector whose order doubles as their age. New contents
 * go to the back and eviction works from the front, while a tab id appears at most once because
 * storing it first removes the earlier copy.
 */
#include "native/navigation/tab_contents_cache.h"

#include <algorithm>

#include "paths/path_parts.h"

namespace quillmere::native {

void NativeTabContentsCache::keep(NativeTabContents contents) {
  // This comes before the size test, so contents too large to keep still drop the tab's outdated
  // ones.
  forget(contents.tab_id);
  if (contents.entries.size() > budget_) return;
  // The new contents fit the budget alone, so the loop below stops before erasing them. With a
  // budget of 300000, keeping 200000, 80000 and then 50000 entries makes 330000; the oldest goes
  // and 130000 stay.
  contents_.push_back(std::move(contents));
  while (entry_count() > budget_) contents_.erase(contents_.begin());
}

std::optional<NativeTabContents> NativeTabContentsCache::take(std::uint64_t tab_id,
                                                              const std::filesystem::path& folder) {
  const auto found = std::ranges::find_if(contents_, [&](const auto& kept) { return kept.tab_id == tab_id; });
  if (found == contents_.end()) return std::nullopt;
  std::optional<NativeTabContents> taken;
  if (paths_equal(found->folder, folder)) taken = std::move(*found);
  // Erased even when the folder differs, so a tab that moved elsewhere loses its old contents on
  // the first try.
  contents_.erase(found);
  return taken;
}

void NativeTabContentsCache::forget(std::uint64_t tab_id) {
  std::erase_if(contents_, [&](const NativeTabContents& kept) { return kept.tab_id == tab_id; });
}

std::size_t NativeTabContentsCache::entry_count() const {
  std::size_t count = 0;
  for (const NativeTabContents& kept : contents_) count += kept.entries.size();
  return count;
}

}  // namespace quillmere::native
