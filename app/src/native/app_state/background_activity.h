#pragma once
// Background work the user did not start (icon extraction for the visible
// items, the search of all subfolders) is announced in a small toast, but
// only once it has run 120 ms, and hidden again 600 ms after it ends, so that
// short work never flashes anything. The frame loop records each kind once a
// frame; the toast asks for its label.
//
// The frame-time log (ZQM_PERF_LOG) lives here too: one line for each frame
// whose drawing took more than 8 ms.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "native/app_state/instant.h"

namespace quillmere::native {

enum class NativeBackgroundActivityKind : std::uint8_t { IconExtraction = 0, IndexSearch = 1 };

inline constexpr std::chrono::milliseconds native_background_activity_show_delay{120};
inline constexpr std::chrono::milliseconds native_background_activity_linger{600};

struct NativeBackgroundActivity {
  NativeBackgroundActivityKind kind = NativeBackgroundActivityKind::IconExtraction;
  NativeInstant started;
  std::optional<NativeInstant> finished;  // none while it runs
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  bool operator==(const NativeBackgroundActivity&) const = default;
};

// Oldest first, at most one of each kind.
class NativeBackgroundActivityTracker {
 public:
  // One frame's reading of one kind. A kind seen running for the first time
  // starts now; one that stops gets its finish instant; one that runs again
  // before it is pruned keeps its first start (its toast does not wait again).
  void record(NativeBackgroundActivityKind kind, NativeInstant now, bool running, std::uint64_t done,
              std::uint64_t total);
  // Drops the activities that finished 600 ms or more before now.
  void prune(NativeInstant now);
  // The toast's text: the oldest activity that has run 120 ms (and, when it
  // finished, did so 120 ms or more after its start).
  std::optional<std::string> primary_label(NativeInstant now) const;

  const std::vector<NativeBackgroundActivity>& activities() const { return activities_; }
  bool empty() const { return activities_.empty(); }

 private:
  std::vector<NativeBackgroundActivity> activities_;
};

// A duration in the shortest decimal form with its unit, as a debug print
// shows it: "12.5ms", "1.25s", "800µs", "0ns".
std::string native_debug_duration_text(std::chrono::nanoseconds duration);

// The frame timer: made at the start of the drawing when ZQM_PERF_LOG is set
// (any value), reporting when it ends. A frame of exactly 8 ms prints nothing.
class NativePerfFrameTimer {
 public:
  using Clock = std::chrono::steady_clock;
  static std::optional<NativePerfFrameTimer> start_if_enabled(std::uint64_t entry_count);
  NativePerfFrameTimer(Clock::time_point start, std::uint64_t entry_count) : start_(start), entries_(entry_count) {}

  // "[perf] frame 12.5ms entries=100000", or none for a frame of 8 ms or less.
  std::optional<std::string> report_line(Clock::time_point end) const;
  // Prints the report line, when there is one, to standard error.
  void finish() const;

 private:
  Clock::time_point start_;
  std::uint64_t entries_;
};

}  // namespace quillmere::native
