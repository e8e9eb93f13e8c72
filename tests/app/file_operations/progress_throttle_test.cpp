// Which worker reports reach the window's progress slot.

#include "native/file_operations/progress_throttle.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using namespace std::chrono_literals;

FileOperationProgress items(std::uint64_t completed, std::uint64_t total) {
  FileOperationProgress report;
  report.total_items = total;
  report.completed_items = completed;
  return report;
}

TEST(ProgressThrottle, PassesTheFirstReportOnePerIntervalAndTheOneThatCompletesTheItems) {
  const struct {
    std::chrono::microseconds at;
    FileOperationProgress report;
    bool passes;
  } steps[] = {
      {0us, items(0, 0), true},                                             // the first, before anything is counted
      {100us, items(0, 3000), false},                                       // the count, too soon after it
      {7999us, items(10, 3000), false},   {8000us, items(11, 3000), true},  // the interval is measured from the last
                                                                            // that passed
      {9000us, items(12, 3000), false},   {15999us, items(20, 3000), false}, {16000us, items(21, 3000), true},
      {16001us, items(3000, 3000), true},  // the last item, at once
      {16002us, items(3000, 3000), true},  // and what comes after it while the copy is flushed
  };
  NativeProgressThrottle throttle;
  const NativeInstant start{};
  for (const auto& step : steps) {
    EXPECT_EQ(throttle.passes(step.report, start + step.at), step.passes) << step.at.count() << " us";
  }
}

}  // namespace
}  // namespace quillmere::native
