#pragma once
// What every long job is handed, whatever it does (copying, moving, deleting,
// compressing, extracting, listing): a cancel flag it tests at fixed points,
// and a callback that receives each progress report. The window keeps the
// flag in a shared pointer, a copy of which goes to the job's thread; the
// work itself takes the flag by reference.
//
//   SharedCancelFlag cancel = make_cancel_flag();
//   spawn_background_job([cancel, sender] { sender.send(run(*cancel, report)); });
//   ... cancel->store(true);  // the job stops at its next check

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace quillmere::platform {

// Set means "stop as soon as you can".
using CancelFlag = std::atomic<bool>;
using SharedCancelFlag = std::shared_ptr<CancelFlag>;
inline SharedCancelFlag make_cancel_flag() { return std::make_shared<CancelFlag>(false); }

// The snapshot a job publishes. A total_bytes of 0 means no byte total was
// counted.
struct JobProgress {
  std::optional<std::filesystem::path> current_path;
  std::uint64_t total_items = 0;
  std::uint64_t completed_items = 0;
  std::uint64_t total_bytes = 0;
  std::uint64_t completed_bytes = 0;
  std::uint64_t current_item_bytes = 0;
  std::uint64_t current_item_completed_bytes = 0;

  // Bytes when their total is known, else items; 0 to 100.
  std::uint64_t progress_percent() const {
    auto times_100 = [](std::uint64_t value) {
      constexpr auto max = std::numeric_limits<std::uint64_t>::max();
      return value > max / 100 ? max : value * 100;
    };
    std::uint64_t percent = 0;
    if (total_bytes != 0) {
      percent = times_100(completed_bytes) / total_bytes;
    } else if (total_items != 0) {
      percent = times_100(completed_items) / total_items;
    }
    return std::min<std::uint64_t>(percent, 100);
  }

  bool operator==(const JobProgress&) const = default;
};

using ProgressCallback = std::function<void(JobProgress)>;

// For work that can be shared, the threads its caller lends: runs
// `share(0)` … `share(shares - 1)` at once and returns when all have
// returned (run_on_helper_threads of platform/background_job.h is one).
using HelperThreads =
    std::function<void(std::size_t shares, const std::function<void(std::size_t share)>& share)>;

}  // namespace quillmere::platform
