#pragma once
// Which of a worker's progress reports go on to the window. The window takes
// the newest report once a frame (every 16 ms at most), so a copy of many
// small files, which reports three times a file, would otherwise take the
// slot's lock tens of thousands of times for reports nobody sees. A report
// passes when none has passed yet, when half a frame has gone by since the
// last one that passed, or when it completes the job's items (what the
// dialog shows while the copy is flushed and placed at the end).

#include <chrono>
#include <optional>

#include "native/app_state/instant.h"
#include "operations/execution/progress.h"

namespace quillmere::native {

inline constexpr std::chrono::milliseconds native_progress_publish_interval{8};

class NativeProgressThrottle {
 public:
  // Whether `report`, made at `now`, goes on; one that does restarts the
  // interval.
  bool passes(const FileOperationProgress& report, NativeInstant now);

 private:
  std::optional<NativeInstant> last_passed_;
};

}  // namespace quillmere::native
