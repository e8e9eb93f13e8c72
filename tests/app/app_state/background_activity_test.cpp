// The background-activity toast and the frame-time line.

#include "native/app_state/background_activity.h"

#include <gtest/gtest.h>

#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using namespace std::chrono_literals;
using Kind = NativeBackgroundActivityKind;

// Two limits are tested at their edges: a label appears from 120 ms after the start, and stays
// until 600 ms after the end. All times are computed from t0 and passed in, so nothing sleeps.
TEST(BackgroundActivity, ShownAfter120MsAndGone600MsAfterItEnds) {
  const NativeInstant t0 = std::chrono::steady_clock::now();
  const std::string icons_3_of_12 = native_format_text("activity.extracting_icons", {{"done", "3"}, {"total", "12"}});
  struct Case {
    const char* name;
    std::chrono::milliseconds ran;    // how long it ran
    std::chrono::milliseconds asked;  // when the label is asked for, from the start
    bool shown;
  };
  // An activity that ended at 100 ms stays hidden even when asked about at 130 ms: it has to have
  // run for 120 ms itself, not merely have started that long ago. The last case asks at 729 ms,
  // 599 ms after its end at 130 ms.
  const Case cases[] = {
      {"too short, ever", 100ms, 110ms, false},
      {"too short, after", 100ms, 130ms, false},
      {"long enough, before 120 ms", 130ms, 119ms, false},
      {"long enough, at 120 ms", 130ms, 120ms, true},
      {"lingering", 130ms, 130ms + 599ms, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeBackgroundActivityTracker tracker;
    tracker.record(Kind::IconExtraction, t0, true, 3, 12);
    // Stopped only when the label is asked for later than it ran.
    if (c.asked >= c.ran) tracker.record(Kind::IconExtraction, t0 + c.ran, false, 3, 12);
    tracker.prune(t0 + c.asked);
    EXPECT_EQ(tracker.primary_label(t0 + c.asked), c.shown ? std::optional(icons_3_of_12) : std::nullopt);
  }
  NativeBackgroundActivityTracker tracker;
  tracker.record(Kind::IconExtraction, t0, true, 1, 2);
  tracker.record(Kind::IconExtraction, t0 + 130ms, false, 2, 2);
  // Exactly 600 ms after the end the entry is already removed, so that limit is exclusive for
  // showing.
  tracker.prune(t0 + 130ms + 600ms);
  EXPECT_TRUE(tracker.empty());
}

TEST(BackgroundActivity, ARestartKeepsItsStartAndTheOldestIsShown) {
  const NativeInstant t0 = std::chrono::steady_clock::now();
  NativeBackgroundActivityTracker tracker;
  tracker.record(Kind::IndexSearch, t0, true, 0, 1);
  tracker.record(Kind::IndexSearch, t0 + 200ms, false, 1, 1);
  tracker.record(Kind::IconExtraction, t0 + 250ms, true, 0, 4);
  // The search ended at 200 ms and starts again at 300 ms, while its entry still lingers. The
  // entry is reused: it keeps t0 as its start and is no longer finished, so there are two entries,
  // not three.
  tracker.record(Kind::IndexSearch, t0 + 300ms, true, 0, 1);  // again within 600 ms
  ASSERT_EQ(tracker.activities().size(), 2u);
  EXPECT_EQ(tracker.activities()[0].started, t0);
  EXPECT_FALSE(tracker.activities()[0].finished);
  // Both have run long enough by now, the search for 400 ms and the icons for 150 ms, and the
  // earlier start wins.
  EXPECT_EQ(tracker.primary_label(t0 + 400ms), native_text("activity.searching_index"));
  // Not running and never seen: nothing to record.
  NativeBackgroundActivityTracker idle;
  idle.record(Kind::IconExtraction, t0, false, 0, 0);
  EXPECT_TRUE(idle.empty());
}

// The limit is strict: 8 ms exactly gives no line, one nanosecond more does.
TEST(PerfFrameTimer, OnlyFramesOverEightMillisecondsAreReported) {
  const auto start = NativePerfFrameTimer::Clock::now();
  const NativePerfFrameTimer timer(start, 100000);
  EXPECT_EQ(timer.report_line(start + 5ms), std::nullopt);
  EXPECT_EQ(timer.report_line(start + 8ms), std::nullopt);
  EXPECT_EQ(timer.report_line(start + 8000001ns), "[perf] frame 8.000001ms entries=100000");
  EXPECT_EQ(timer.report_line(start + 12500us), "[perf] frame 12.5ms entries=100000");
}

// The unit is the largest in which the value is at least one, up to seconds, and trailing zeros
// are dropped: 1250 ms becomes 1.25s, and 60 s is not turned into minutes.
TEST(PerfFrameTimer, DurationsInTheirShortestForm) {
  const struct {
    std::chrono::nanoseconds duration;
    const char* text;
  } cases[] = {{0ns, "0ns"},      {999ns, "999ns"}, {1500ns, "1.5µs"},        {12ms, "12ms"},
               {1250ms, "1.25s"}, {60s, "60s"},     {1000001ns, "1.000001ms"}};
  for (const auto& c : cases) EXPECT_EQ(native_debug_duration_text(c.duration), c.text);
}

}  // namespace
}  // namespace quillmere::native
