#pragma once
// An entry of an archive being extracted on lent threads: made on the job's
// thread in archive order, its data written by a worker, and reported (its
// progress, then its result) in archive order again.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "archives/archive_progress.h"
#include "archives/archive_workers.h"
#include "io_error.h"

namespace quillmere {

struct EntryInFlight {
  std::size_t index;
  std::size_t made_mark;   // what the folder had made before this entry
  bool remove_on_failure;  // a file this entry wrote: damaged data does not stay
  std::shared_ptr<std::atomic<std::uint64_t>> written;
};

// Waits for the oldest task, the entry's, reporting the bytes its worker
// writes meanwhile as they come (every 50 ms); `reported` says how many.
inline Status wait_reporting_progress(OrderedTasks<Status>& tasks, const EntryInFlight& entry,
                                      ArchiveProgress& progress, std::uint64_t& reported) {
  std::optional<Status> done;
  while (!done) {
    done = tasks.take_oldest_within(std::chrono::milliseconds(50));
    const std::uint64_t written = entry.written->load(std::memory_order_relaxed);
    if (written > reported) {
      (void)progress.advance(written - reported);
      reported = written;
    }
  }
  return *done;
}

}  // namespace quillmere
