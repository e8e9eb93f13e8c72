#include "native/navigation/folder_changes.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The last component of a path as spelled, without building a path object.
std::string_view tail_name(const fs::path& path) {
  std::string_view text = path.native();
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  const std::size_t slash = text.rfind('/');
  return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// A cheap fingerprint of a name (its length and its first and last eight
// bytes), so that the pass over a large folder looks up only the few entries
// that can be changed ones.
std::size_t fingerprint(std::string_view name) {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  const std::size_t n = std::min<std::size_t>(name.size(), 8);
  std::memcpy(&head, name.data(), n);
  std::memcpy(&tail, name.data() + name.size() - n, n);
  std::uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ name.size()) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(mixed >> 52);  // 12 bits
}

bool same_entry(const FileEntry& a, const FileEntry& b) {
  return a.name == b.name && a.path == b.path && a.is_dir == b.is_dir && a.kind == b.kind && a.size == b.size &&
         a.modified == b.modified && a.created == b.created && a.accessed == b.accessed;
}

}  // namespace

void native_add_folder_change_event(NativeFolderChangeBatch& batch, const NativeFolderChangeEvent& event,
                                    const fs::path& current) {
  if (!native_folder_change_affects_current_folder(event.path, current)) return;
  batch.affects_folder = true;
  if (event.rescan || paths_equal(event.path, current)) {
    batch.needs_rescan = true;
    return;
  }
  const bool known = std::ranges::any_of(batch.changed_children, [&](const fs::path& p) { return p == event.path; });
  if (!known) batch.changed_children.push_back(event.path);
}

bool native_merge_folder_changes(std::vector<FileEntry>& entries, std::span<const fs::path> changed_children,
                                 const NativeChangedEntryReader& read_entry) {
  if (changed_children.empty()) return false;
  struct Fresh {
    std::optional<FileEntry> entry;  // none: the item is gone
    bool seen = false;
  };
  std::unordered_map<std::string_view, Fresh> fresh;
  std::bitset<4096> candidates;
  for (const fs::path& path : changed_children) {
    Result<std::optional<FileEntry>> read = read_entry(path);
    if (!read) continue;  // unreadable now: keep what is shown
    const std::string_view name = tail_name(path);
    fresh.insert_or_assign(name, Fresh{std::move(*read), false});
    candidates.set(fingerprint(name));
  }
  if (fresh.empty()) return false;

  bool changed = false;
  std::vector<std::size_t> gone;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view name = tail_name(entries[i].path);
    if (!candidates.test(fingerprint(name))) continue;
    auto found = fresh.find(name);
    if (found == fresh.end()) continue;
    if (found->second.seen) {
      gone.push_back(i);  // a repeated entry of the same item
      continue;
    }
    found->second.seen = true;
    if (!found->second.entry) {
      gone.push_back(i);
    } else if (!same_entry(entries[i], *found->second.entry)) {
      entries[i] = *found->second.entry;
      changed = true;
    }
  }
  // Removed from the back so that every index stays valid; the last entry
  // takes the place of a removed one.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    if (*it + 1 != entries.size()) entries[*it] = std::move(entries.back());
    entries.pop_back();
    changed = true;
  }
  for (const fs::path& path : changed_children) {
    auto found = fresh.find(tail_name(path));
    if (found == fresh.end() || found->second.seen || !found->second.entry) continue;
    found->second.seen = true;
    entries.push_back(std::move(*found->second.entry));
    changed = true;
  }
  return changed;
}

}  // namespace quillmere::native
