#include "native/file_list/listing/folder_changes.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/shortcuts_drag/finder_alias.h"
#include "paths/path_parts.h"
#include "platform/background_job.h"
#include "platform/directory_reader.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

Result<std::optional<FileEntry>> native_read_changed_entry(const fs::path& path) {
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(path, false);
  if (!metadata) {
    if (metadata.error() == ENOENT || metadata.error() == ENOTDIR) return std::optional<FileEntry>();
    return fail_errno(metadata.error());
  }
  FileEntry entry = native_file_entry_from_path_with_metadata(path, *metadata);
  entry.name = native_directory_entry_name(path.filename().native());
  entry.is_symlink = metadata->type == platform::DirectoryEntryType::SymbolicLink;  // read without following
  return std::optional(std::move(entry));
}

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
                                 const NativeChangedEntryReader& read_entry, const NativeEntryOrder& order,
                                 NativeFolderMergeMoves* moves, NativeFolderMergeDelta* delta,
                                 bool entries_in_order) {
  if (moves != nullptr) *moves = {};
  if (delta != nullptr) *delta = {};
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
    const std::string_view name = native_path_tail_name(path);
    fresh.insert_or_assign(name, Fresh{std::move(*read), false});
    candidates.set(native_name_fingerprint(name));
    // Entries carry the name as text; short names live inside the entry, so
    // the pass below reads no path for the entries it skips.
    candidates.set(native_name_fingerprint(lossy_utf8(name)));
  }
  if (fresh.empty()) return false;

  bool changed = false;
  std::vector<bool> gone;  // sized only when something is removed
  // Where asked: the place before the merge of the entry at each place
  // (kNone: a fresh or new one), moved as the entries are.
  constexpr std::uint32_t kNone = NativeFolderMergeMoves::kNone;
  std::vector<std::uint32_t> origin;
  if (moves != nullptr) {
    origin.resize(entries.size());
    for (std::size_t i = 0; i < origin.size(); ++i) origin[i] = static_cast<std::uint32_t>(i);
  }
  // Refreshed entries whose place in `order` moved (a file replaced by a
  // folder of its name): taken out and put in again with the new ones.
  std::vector<FileEntry> moved_in;
  const auto visit = [&](std::size_t i) {
    auto found = fresh.find(native_path_tail_name(entries[i].path()));
    if (found == fresh.end()) return;
    // A gone item, or a second entry of the same item, leaves the list.
    if (found->second.seen || !found->second.entry) {
      if (delta != nullptr) {
        if (found->second.entry) delta->complete = false;
        delta->removed.push_back(entries[i]);
      }
      if (gone.empty()) gone.resize(entries.size());
      gone[i] = true;
      changed = true;
      found->second.seen = true;
      return;
    }
    found->second.seen = true;
    // The re-read runs in a frame and reads no item's bytes: an alias file
    // that still may be one keeps what its listing read of it.
    FileEntry& fresh_entry = *found->second.entry;
    if (!fresh_entry.is_alias && native_may_be_finder_alias_entry(fresh_entry)) {
      fresh_entry.is_alias = entries[i].is_alias;
    }
    if (!native_file_entries_equal(entries[i], fresh_entry)) {
      if (delta != nullptr) {
        delta->refreshed_before.push_back(entries[i]);
        delta->refreshed_after.push_back(fresh_entry);
      }
      changed = true;
      if (order(entries[i], fresh_entry) || order(fresh_entry, entries[i])) {
        if (gone.empty()) gone.resize(entries.size());
        gone[i] = true;
        moved_in.push_back(fresh_entry);
        return;
      }
      entries[i] = fresh_entry;
      if (moves != nullptr) origin[i] = kNone;
    }
  };
  if (entries_in_order) {
    // The entries are in `order`: each changed item's entries are found by
    // binary search (as a folder and as a file), so the merge reads a few
    // entries instead of all of them.
    std::vector<std::size_t> hits;
    for (const auto& [name, item] : fresh) {
      for (const bool is_dir : {true, false}) {
        FileEntry probe;
        probe.name = lossy_utf8(name);
        probe.is_dir = is_dir;
        for (auto at = std::lower_bound(entries.begin(), entries.end(), probe, order);
             at != entries.end() && !order(probe, *at); ++at) {
          hits.push_back(static_cast<std::size_t>(at - entries.begin()));
        }
      }
    }
    std::ranges::sort(hits);
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    for (const std::size_t i : hits) visit(i);
  } else {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (candidates.test(native_name_fingerprint(entries[i].name))) visit(i);
    }
  }

  std::vector<FileEntry> added;
  for (const fs::path& path : changed_children) {
    auto found = fresh.find(native_path_tail_name(path));
    if (found == fresh.end() || found->second.seen || !found->second.entry) continue;
    found->second.seen = true;
    added.push_back(std::move(*found->second.entry));
  }
  if (delta != nullptr) delta->added = added;
  for (FileEntry& entry : moved_in) added.push_back(std::move(entry));
  const std::size_t size_before = entries.size();
  const auto report_moves = [&] {
    if (moves == nullptr) return;
    moves->place_of_old.assign(size_before, kNone);
    for (std::size_t now = 0; now < origin.size(); ++now) {
      if (origin[now] == kNone) {
        moves->placed.push_back(static_cast<std::uint32_t>(now));
      } else {
        moves->place_of_old[origin[now]] = static_cast<std::uint32_t>(now);
      }
    }
  };
  if (added.empty() && gone.empty()) {
    report_moves();
    return changed;
  }

  // Removed entries go first: the entries after the first of them move up.
  if (!gone.empty()) {
    std::size_t write = 0;
    while (write < entries.size() && !gone[write]) ++write;
    for (std::size_t read = write; read < entries.size(); ++read) {
      if (gone[read]) continue;
      if (moves != nullptr) origin[write] = origin[read];
      entries[write++] = std::move(entries[read]);
    }
    entries.resize(write);
    if (moves != nullptr) origin.resize(write);
  }
  // New entries go where `order` puts them (found by binary search, as the
  // entries are in that order); filled in from the back, so only the entries
  // after the first new one move and nothing is compared in the pass.
  std::ranges::stable_sort(added, order);
  std::vector<std::size_t> positions;
  positions.reserve(added.size());
  for (const FileEntry& entry : added) {
    positions.push_back(
        static_cast<std::size_t>(std::upper_bound(entries.begin(), entries.end(), entry, order) - entries.begin()));
  }
  std::size_t read = entries.size();
  entries.resize(entries.size() + added.size());
  if (moves != nullptr) origin.resize(entries.size(), kNone);
  std::size_t write = entries.size();
  for (std::size_t j = added.size(); j-- > 0;) {
    while (read > positions[j]) {
      --write;
      --read;
      entries[write] = std::move(entries[read]);
      if (moves != nullptr) origin[write] = origin[read];
    }
    entries[--write] = std::move(added[j]);
    if (moves != nullptr) origin[write] = kNone;
  }
  report_moves();
  return true;
}

namespace {

// One ascending order `before` of the entries as the merge left them: the
// kept entries keep their order among themselves, the fresh and new ones
// are put in by binary search. Empty when `before` does not fit the merge.
std::vector<std::uint32_t> order_after_merge(const std::vector<std::uint32_t>& before, const NativeViewSort& sort,
                                             const NativeFolderMergeMoves& moves, std::span<const FileEntry> after) {
  constexpr std::uint32_t kNone = NativeFolderMergeMoves::kNone;
  if (before.size() != moves.place_of_old.size()) return {};
  std::vector<std::uint32_t> kept;
  kept.reserve(after.size());
  for (const std::uint32_t old : before) {
    if (old >= moves.place_of_old.size()) return {};
    if (const std::uint32_t now = moves.place_of_old[old]; now != kNone) kept.push_back(now);
  }
  std::vector<std::uint32_t> placed = moves.placed;
  const auto before_in_view = [&](std::uint32_t a, std::uint32_t b) {
    return compare_file_entries_for_view(after[a], after[b], sort) < 0;
  };
  std::sort(placed.begin(), placed.end(), before_in_view);
  std::vector<std::uint32_t> order;
  order.reserve(kept.size() + placed.size());
  auto from = kept.begin();
  for (const std::uint32_t entry : placed) {
    const auto at = std::partition_point(from, kept.end(), [&](std::uint32_t k) { return before_in_view(k, entry); });
    order.insert(order.end(), from, at);
    order.push_back(entry);
    from = at;
  }
  order.insert(order.end(), from, kept.end());
  if (order.size() != after.size()) return {};
  return order;
}

}  // namespace

std::shared_ptr<const NativeEntryViewOrders> native_view_orders_after_merge(const NativeEntryViewOrders& before,
                                                                            const NativeFolderMergeMoves& moves,
                                                                            std::span<const FileEntry> after) {
  if (before.entries != moves.place_of_old.size()) return nullptr;
  auto orders = std::make_shared<NativeEntryViewOrders>();
  orders->kind_ranks = before.kind_ranks;
  orders->entries = after.size();
  orders->folders = static_cast<std::size_t>(
      std::partition_point(after.begin(), after.end(), [](const FileEntry& entry) { return entry.is_dir; }) -
      after.begin());
  // Only a fresh or new entry can have a name equal to its neighbour's; the
  // binary search would not place it among equals as a sort does.
  orders->distinct_names = before.distinct_names;
  for (const std::uint32_t at : moves.placed) {
    const auto ties = [&](std::size_t other) {
      return other < after.size() && after[other].is_dir == after[at].is_dir && after[other].name == after[at].name;
    };
    if (ties(at + 1) || (at > 0 && ties(at - 1))) return nullptr;
  }
  // The three orders at once, each on a thread of its own for a large
  // folder: each is a pass over its million places in the frame that merges.
  constexpr NativeSortKey kKeys[] = {NativeSortKey::DateModified, NativeSortKey::Type, NativeSortKey::Size};
  std::vector<std::uint32_t>* const outputs[] = {&orders->by_date_modified, &orders->by_type, &orders->by_size};
  const auto make = [&](std::size_t share) {
    const NativeViewSort sort{.key = kKeys[share], .descending = false, .kind_ranks = before.kind_ranks};
    *outputs[share] = order_after_merge(*before.ascending(kKeys[share]), sort, moves, after);
  };
  constexpr std::size_t kOnThreadsFrom = 65'536;
  if (after.size() >= kOnThreadsFrom) {
    platform::run_on_helper_threads(std::size(kKeys), make);
  } else {
    for (std::size_t share = 0; share < std::size(kKeys); ++share) make(share);
  }
  for (const std::vector<std::uint32_t>* order : outputs) {
    if (order->size() != after.size()) return nullptr;
  }
  return orders;
}

std::string_view native_path_tail_name(const fs::path& path) {
  std::string_view text = path.native();
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  const std::size_t slash = text.rfind('/');
  return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

std::size_t native_name_fingerprint(std::string_view name) {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  const std::size_t n = std::min<std::size_t>(name.size(), 8);
  std::memcpy(&head, name.data(), n);
  std::memcpy(&tail, name.data() + name.size() - n, n);
  const std::uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ name.size()) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(mixed >> 52);  // 12 bits
}

}  // namespace quillmere::native
