/*
 * Turns per-frame readings of background work into at most one toast label, and frame durations
 * into log lines. A reading updates the single entry of its kind, so start and finish instants
 * carry over from frame to frame, and the label is worked out from them and the caller's instant.
 * Pruning is a separate call; until it removes a finished entry, the label can still come from
 * that entry. The frame timer shares no state with this and reads the steady clock itself.
 */
#include "native/app_state/background_activity.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "native/localization/localization.h"

namespace quillmere::native {

void NativeBackgroundActivityTracker::record(NativeBackgroundActivityKind kind, NativeInstant now, bool running,
                                             std::uint64_t done, std::uint64_t total) {
  auto found = std::ranges::find(activities_, kind, &NativeBackgroundActivity::kind);
  if (found == activities_.end()) {
    // A kind first seen idle leaves no entry, so a finish instant exists only for work that was
    // seen running.
    if (running) activities_.push_back({kind, now, std::nullopt, done, total});
    return;
  }
  found->done = done;
  found->total = total;
  if (running) {
    found->finished.reset();
  } else if (!found->finished) {
    // Only the first idle reading sets the finish. Overwriting it every frame would keep moving
    // the linger period on, and the entry would never be pruned.
    found->finished = now;
  }
}

void NativeBackgroundActivityTracker::prune(NativeInstant now) {
  std::erase_if(activities_, [&](const NativeBackgroundActivity& activity) {
    return activity.finished && now - *activity.finished >= native_background_activity_linger;
  });
}

std::optional<std::string> NativeBackgroundActivityTracker::primary_label(NativeInstant now) const {
  for (const NativeBackgroundActivity& activity : activities_) {
    const NativeInstant shown_from = activity.started + native_background_activity_show_delay;
    if (now < shown_from) continue;
    // One that ended before its 120 ms mark is never shown.
    if (activity.finished && *activity.finished < shown_from) continue;
    if (activity.kind == NativeBackgroundActivityKind::IndexSearch) return native_text("activity.searching_index");
    return native_format_text("activity.extracting_icons",
                              {{"done", std::to_string(activity.done)}, {"total", std::to_string(activity.total)}});
  }
  return std::nullopt;
}

std::string native_debug_duration_text(std::chrono::nanoseconds duration) {
  const std::int64_t ns = duration.count();
  const std::int64_t magnitude = ns < 0 ? -ns : ns;
  struct Unit {
    std::int64_t size;
    const char* name;
  };
  const Unit unit = magnitude >= 1'000'000'000 ? Unit{1'000'000'000, "s"}
                    : magnitude >= 1'000'000   ? Unit{1'000'000, "ms"}
                    : magnitude >= 1'000       ? Unit{1'000, "µs"}
                                               : Unit{1, "ns"};
  // The whole part, then the fraction without trailing zeros: exact, never rounded.
  std::string text = (ns < 0 ? "-" : "") + std::to_string(magnitude / unit.size);
  std::int64_t rest = magnitude % unit.size;
  if (rest != 0) {
    std::string fraction;
    // Place starts at the first decimal digit, so zeros inside the fraction are kept: 1'050'000 ns
    // leaves a rest of 50'000, which gives 0 at place 100'000 and 5 at place 10'000, hence
    // "1.05ms". The loop ends once the rest is 0, which leaves out trailing zeros.
    for (std::int64_t place = unit.size / 10; place > 0 && rest != 0; place /= 10) {
      fraction += static_cast<char>('0' + rest / place);
      rest %= place;
    }
    text += "." + fraction;
  }
  return text + unit.name;
}

std::optional<NativePerfFrameTimer> NativePerfFrameTimer::start_if_enabled(std::uint64_t entry_count) {
  if (std::getenv("ZQM_PERF_LOG") == nullptr) return std::nullopt;
  return NativePerfFrameTimer(Clock::now(), entry_count);
}

std::optional<std::string> NativePerfFrameTimer::report_line(Clock::time_point end) const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start_);
  if (elapsed <= std::chrono::milliseconds(8)) return std::nullopt;
  return "[perf] frame " + native_debug_duration_text(elapsed) + " entries=" + std::to_string(entries_);
}

void NativePerfFrameTimer::finish() const {
  if (std::optional<std::string> line = report_line(Clock::now())) {
    std::fprintf(stderr, "%s\n", line->c_str());
  }
}

}  // namespace quillmere::native
