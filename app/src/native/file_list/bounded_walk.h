#pragma once
// The bounded breadth-first walk behind the Home recent files, the Gallery
// and the Locations and Network searches, and the "newest first" order that
// the first two share.
//
// The walk takes folders from a first-in first-out queue that starts with the
// roots; every folder taken counts against the budget, whether or not it can
// be opened. It never follows a symbolic link: only what the visitor queues
// is read, and the visitor queues real folders only.

#include <atomic>
#include <compare>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "platform/directory_reader.h"

namespace quillmere::native {

// The folders one page walk may take, as the window calls the walks.
inline constexpr std::size_t native_walk_folder_budget = 2000;

// One directory entry met by the walk. `reader` belongs to `folder`.
struct NativeWalkEntry {
  const std::filesystem::path& folder;
  platform::RawDirectoryEntry& raw;
  const platform::DirectoryReader& reader;
  std::filesystem::path path() const { return folder / raw.name; }
};

// What the visitor asks of the walk after one entry.
struct NativeWalkStep {
  // Append this entry (a folder) to the back of the queue.
  bool queue = false;
  // End the walk now.
  bool stop = false;
};

struct NativeWalkLimits {
  std::size_t folder_budget = 0;
  // The first root that cannot be opened fails the walk with its error;
  // otherwise unreadable roots are skipped like any other folder.
  bool root_must_open = false;
  // Set means stop as soon as possible (the walk then reports Interrupted).
  const std::atomic<bool>* cancel = nullptr;
};

// Walks from the roots, calling `visit(NativeWalkEntry&)` for each entry of
// each folder read; entry read errors are skipped. Fails only for an
// unreadable root (when asked) or a cancel.
template <class Visit>
Status native_walk_breadth_first(std::span<const std::filesystem::path> roots, const NativeWalkLimits& limits,
                                 Visit&& visit) {
  std::deque<std::filesystem::path> queue(roots.begin(), roots.end());
  std::size_t taken = 0;
  bool first = true;
  while (!queue.empty() && taken < limits.folder_budget) {
    if (limits.cancel != nullptr && limits.cancel->load(std::memory_order_relaxed)) return fail_cancelled();
    const std::filesystem::path folder = std::move(queue.front());
    queue.pop_front();
    ++taken;
    const bool is_root = first;
    first = false;
    auto reader = platform::DirectoryReader::open(folder);
    if (!reader) {
      if (is_root && limits.root_must_open) return fail_errno(reader.error());
      continue;
    }
    while (auto item = reader->next()) {
      if (!*item) continue;
      NativeWalkEntry entry{folder, **item, *reader};
      const NativeWalkStep step = visit(entry);
      if (step.queue) queue.push_back(entry.path());
      if (step.stop) return {};
    }
  }
  return {};
}

// Paths compared component by component, by their bytes ("/a/b" before "/a-c").
std::strong_ordering native_compare_paths_by_components(const std::filesystem::path& a, const std::filesystem::path& b);

// A file the walk found, before its entry is made.
struct NativeFoundFile {
  std::filesystem::path path;
  platform::EntryMetadata metadata;
};

// The newest `limit` files as entries: newest modified time first (files
// without one after all others), then the Unicode lower-case name, then the
// path component by component. Only the files that can make the cut get
// entries made and names lower-cased.
std::vector<FileEntry> native_newest_file_entries(std::vector<NativeFoundFile> found, std::size_t limit);

// The same order over finished entries (stable).
void native_sort_entries_newest_first(std::vector<FileEntry>& entries);

}  // namespace quillmere::native
