#include "native/preview_details/folder_info/folder_contents_scan.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/background_job.h"
#include "platform/folder_sizes.h"
#include "platform/processor_count.h"

namespace quillmere::native {
namespace {

// A status read costs a few microseconds, nearly all of it in the kernel,
// and reads in different folders do not wait on each other: a few threads,
// each with descriptors of its own, count a large tree in a fraction of the
// time one takes.
constexpr std::size_t kMostScanThreads = 4;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

std::uint64_t saturating_blocks_bytes(std::uint64_t blocks) {
  std::uint64_t bytes = 0;
  return __builtin_mul_overflow(blocks, std::uint64_t{512}, &bytes) ? UINT64_MAX : bytes;
}

void add_into(NativeFolderContentsSummary& totals, const NativeFolderContentsSummary& part) {
  totals.file_count += part.file_count;
  totals.folder_count += part.folder_count;
  totals.total_bytes = saturating_add(totals.total_bytes, part.total_bytes);
  totals.allocated_bytes = saturating_add(totals.allocated_bytes, part.allocated_bytes);
}

std::string child_path(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

// The folders still to be listed and the names of large folders handed out,
// shared by the scan's threads, and what they have counted so far. A thread
// that lists a folder takes its first sub-folder next (the last one pushed),
// so a deep chain stays on one thread and its reader opens each folder by
// name from the one before.
struct SharedScan {
  std::mutex mutex;
  std::condition_variable work_or_end;
  std::vector<std::string> to_visit;
  std::vector<platform::SizedNameBatch> handed_out;
  std::size_t busy = 0;               // threads listing a folder or a batch right now
  std::atomic<std::size_t> idle = 0;  // threads waiting for work (read without the lock)
  bool stopped = false;               // the cancel flag was seen
  NativeFolderContentsSummary totals;
};

// A thread listing a folder looks this often whether another waits for
// work, and then hands it a batch of this many of the names it has read:
// one very large folder is shared out as a tree of many folders is.
constexpr std::size_t kEntriesBetweenLooks = 64;
constexpr std::size_t kNamesInABatch = 512;

void hand_out_names(SharedScan& shared, platform::FolderSizeReader& reader) {
  std::lock_guard lock(shared.mutex);
  bool handed = false;
  while (shared.handed_out.size() < shared.idle.load(std::memory_order_relaxed)) {
    platform::SizedNameBatch batch;
    if (reader.hand_off(kNamesInABatch, batch) == 0) break;
    shared.handed_out.push_back(std::move(batch));
    handed = true;
  }
  if (handed) shared.work_or_end.notify_all();
}

// Counts the entries `source` gives (a folder's reader or a batch of its
// names) into `counted`, and its sub-folders on this volume into `found`;
// false when the cancel flag stopped it. A reader shares out its names
// while other threads wait.
template <typename Source>
bool count_entries(Source& source, SharedScan& shared, const std::string& folder, const std::atomic<bool>& cancel,
                   NativeFolderContentsSummary& counted, std::vector<std::string>& found) {
  platform::SizedEntry entry;
  for (std::size_t seen = 1;; ++seen) {
    if (cancel.load(std::memory_order_relaxed)) return false;
    if constexpr (std::is_same_v<Source, platform::FolderSizeReader>) {
      if (seen % kEntriesBetweenLooks == 0 && shared.idle.load(std::memory_order_relaxed) > 0) {
        hand_out_names(shared, source);
      }
    }
    const auto step = source.next(entry);
    if (step == platform::SizedEntryStep::End) return true;
    if (step == platform::SizedEntryStep::Unreadable) continue;
    if (entry.type == platform::DirectoryEntryType::Directory) {
      ++counted.folder_count;
      if (!entry.other_volume) found.push_back(child_path(folder, entry.name));
      continue;
    }
    ++counted.file_count;
    counted.total_bytes = saturating_add(counted.total_bytes, entry.size);
    counted.allocated_bytes = saturating_add(counted.allocated_bytes, saturating_blocks_bytes(entry.blocks));
  }
}

void scan_share(SharedScan& shared, const std::atomic<bool>& cancel, NativeFolderScanClock::time_point& progress_timer,
                const NativeFolderScanProgress& progress) {
  platform::FolderSizeReader reader;
  std::vector<std::string> found;
  std::unique_lock lock(shared.mutex);
  while (true) {
    // With nothing left to list and no thread listing, the scan is over.
    // Only a thread that really waits counts as idle for hand_out_names.
    while (!shared.stopped && shared.handed_out.empty() && shared.to_visit.empty() && shared.busy != 0) {
      shared.idle.fetch_add(1, std::memory_order_relaxed);
      shared.work_or_end.wait(lock);
      shared.idle.fetch_sub(1, std::memory_order_relaxed);
    }
    if (shared.stopped || (shared.handed_out.empty() && shared.to_visit.empty())) break;
    ++shared.busy;
    NativeFolderContentsSummary counted;
    bool whole = true;
    // Names handed out first: they finish a folder already open.
    if (!shared.handed_out.empty()) {
      platform::SizedNameBatch batch = std::move(shared.handed_out.back());
      shared.handed_out.pop_back();
      lock.unlock();
      whole = count_entries(batch, shared, batch.folder(), cancel, counted, found);
    } else {
      const std::string current = std::move(shared.to_visit.back());
      shared.to_visit.pop_back();
      lock.unlock();
      if (reader.open(current)) whole = count_entries(reader, shared, current, cancel, counted, found);
    }
    lock.lock();
    --shared.busy;
    add_into(shared.totals, counted);
    if (!whole) shared.stopped = true;
    for (auto folder = found.rbegin(); folder != found.rend(); ++folder) shared.to_visit.push_back(std::move(*folder));
    found.clear();
    const std::size_t waiting_work = shared.to_visit.size() + shared.handed_out.size();
    if (shared.stopped || waiting_work > 1 || shared.busy == 0) shared.work_or_end.notify_all();
    if (shared.stopped) break;
    const auto now = NativeFolderScanClock::now();
    if (now - progress_timer >= native_folder_scan_progress_interval) {
      progress_timer = now;
      if (!cancel.load(std::memory_order_relaxed) && progress) progress(shared.totals);
    }
  }
}

}  // namespace

NativeFolderContentsSummary native_scan_folder_contents(const std::filesystem::path& folder,
                                                        const std::atomic<bool>& cancel,
                                                        NativeFolderScanClock::time_point& progress_timer,
                                                        const NativeFolderScanProgress& progress) {
  SharedScan shared;
  shared.to_visit.push_back(folder.native());
  const std::size_t threads = std::min(platform::usable_processor_count(), kMostScanThreads);
  platform::run_on_helper_threads(threads, [&](std::size_t) { scan_share(shared, cancel, progress_timer, progress); });
  NativeFolderContentsSummary totals = shared.totals;
  totals.complete = !shared.stopped;
  return totals;
}

}  // namespace quillmere::native
