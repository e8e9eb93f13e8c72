/*
 * Decides which listed entries count as hits, drops repeated paths and puts the rest in a fixed
 * order. The order rests on a text key made from each path: the pairwise test builds two keys per
 * call, while the sort builds one per hit beforehand, and both hand them to the same comparison,
 * so they agree. No state is kept between calls except the set of seen paths, which the caller
 * owns.
 */
#include "native/folder_options/search_hit_rules.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "native/folder_options/folder_search.h"
#include "native/folder_options/search_name_rules.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// The lower-cased text of the path below the root (its components joined by
// "/"), or of the whole path when it does not lie under the root.
std::string order_key(const fs::path& path, const fs::path& root, std::size_t root_components) {
  std::string text;
  if (path_starts_with(path, root)) {
    const std::vector<PathComponent> components = path_components(path);
    // With the root "/srv/a" (components "/", "srv" and "a") the loop starts at 3, so
    // "/srv/a/Docs/X.txt" gives "docs/x.txt". The root itself gives an empty key, which sorts
    // first.
    for (std::size_t i = root_components; i < components.size(); ++i) {
      if (i > root_components) text += '/';
      text += components[i].bytes;
    }
  } else {
    text = path.native();
  }
  if (!is_valid_utf8(text)) text = lossy_utf8(text);
  return unicode_lower(text);
}

bool key_precedes(const std::string& key_a, std::string_view name_a, const std::string& key_b,
                  std::string_view name_b) {
  // Both compare as unsigned bytes, a prefix first.
  if (const int order = key_a.compare(key_b); order != 0) return order < 0;
  return name_a.compare(name_b) < 0;
}

}  // namespace

bool native_search_hit_test(const FileEntry& entry, std::string_view query,
                            const NativeFolderOptionsSearchOptions& settings) {
  // Only folders are left out here; a file whose name begins with "." still goes on to the match
  // test.
  if (entry.is_dir && native_search_should_skip_system_directory(entry.name, settings)) return false;
  return native_search_entry_matches(entry.path(), entry.name, entry.kind, entry.is_dir, query, settings);
}

void native_remove_duplicate_search_hits(std::vector<FileEntry>& hits, std::unordered_set<std::string>& seen_paths) {
  // The insert records the path and tells whether it was new, so a key already in the set on entry
  // drops its hit as well.
  std::erase_if(hits, [&](const FileEntry& hit) { return !seen_paths.insert(normalized_path_key(hit.path())).second; });
}

bool native_search_hit_precedes(const FileEntry& a, const FileEntry& b, const fs::path& root) {
  const std::size_t root_components = path_components(root).size();
  return key_precedes(order_key(a.path(), root, root_components), a.name, order_key(b.path(), root, root_components),
                      b.name);
}

void native_sort_search_hits(std::vector<FileEntry>& hits, const fs::path& root) {
  if (hits.size() < 2) return;
  const std::size_t root_components = path_components(root).size();
  std::vector<std::string> keys;
  keys.reserve(hits.size());
  for (const FileEntry& hit : hits) keys.push_back(order_key(hit.path(), root, root_components));
  // Indexes are sorted instead of entries, so keys[i] keeps belonging to hits[i] while the
  // comparisons run. They are 32 bits wide, which bounds the number of hits this can order.
  std::vector<std::uint32_t> order(hits.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return key_precedes(keys[a], hits[a].name, keys[b], hits[b].name);
  });
  std::vector<FileEntry> sorted;
  sorted.reserve(hits.size());
  // Each index occurs once in the order, so no entry is moved from twice.
  for (const std::uint32_t index : order) sorted.push_back(std::move(hits[index]));
  hits = std::move(sorted);
}

std::vector<std::string> native_search_path_names(const fs::path& path) {
  std::vector<std::string> names;
  for (const PathComponent& component : path_components(path)) {
    switch (component.kind) {
      case PathComponentKind::Root: names.emplace_back("/"); break;
      case PathComponentKind::CurrentFolder: names.emplace_back("."); break;
      case PathComponentKind::ParentFolder: names.emplace_back(".."); break;
      case PathComponentKind::Normal:
        names.push_back(is_valid_utf8(component.bytes) ? std::string(component.bytes) : lossy_utf8(component.bytes));
        break;
    }
  }
  return names;
}

}  // namespace quillmere::native
