#include "native/preview_details/folder_info/folder_contents_scan.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/background_job.h"
#include "platform/folder_sizes.h"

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

// Counts the entries of one folder into `counted` and its sub-folders on
// this volume into `found`; false when the cancel flag stopped it.
bool count_folder(platform::FolderSizeReader& reader, const std::string& folder, const std::atomic<bool>& cancel,
                  NativeFolderContentsSummary& counted, std::vector<std::string>& found) {
  if (!reader.open(folder)) return true;
  platform::SizedEntry entry;
  while (true) {
    if (cancel.load(std::memory_order_relaxed)) return false;
    const auto step = reader.next(entry);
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

// The folders still to be listed, shared by the scan's threads, and what
// they have counted so far. A thread that lists a folder takes its first
// sub-folder next (the last one pushed), so a deep chain stays on one thread
// and its reader opens each folder by name from the one before.
struct SharedScan {
  std::mutex mutex;
  std::condition_variable work_or_end;
  std::vector<std::string> to_visit;
  std::size_t listing = 0;  // threads listing a folder right now
  bool stopped = false;     // the cancel flag was seen
  NativeFolderContentsSummary totals;
};

void scan_share(SharedScan& shared, const std::atomic<bool>& cancel, NativeFolderScanClock::time_point& progress_timer,
                const NativeFolderScanProgress& progress) {
  platform::FolderSizeReader reader;
  std::vector<std::string> found;
  std::unique_lock lock(shared.mutex);
  while (true) {
    // With nothing left to list and no thread listing, the scan is over.
    shared.work_or_end.wait(lock, [&] { return shared.stopped || !shared.to_visit.empty() || shared.listing == 0; });
    if (shared.stopped || shared.to_visit.empty()) break;
    const std::string current = std::move(shared.to_visit.back());
    shared.to_visit.pop_back();
    ++shared.listing;
    lock.unlock();
    NativeFolderContentsSummary counted;
    const bool whole = count_folder(reader, current, cancel, counted, found);
    lock.lock();
    --shared.listing;
    add_into(shared.totals, counted);
    if (!whole) shared.stopped = true;
    for (auto folder = found.rbegin(); folder != found.rend(); ++folder) shared.to_visit.push_back(std::move(*folder));
    found.clear();
    if (shared.stopped || shared.to_visit.size() > 1 || shared.listing == 0) shared.work_or_end.notify_all();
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
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), std::size_t{1}, kMostScanThreads);
  platform::run_on_helper_threads(threads, [&](std::size_t) { scan_share(shared, cancel, progress_timer, progress); });
  NativeFolderContentsSummary totals = shared.totals;
  totals.complete = !shared.stopped;
  return totals;
}

}  // namespace quillmere::native
