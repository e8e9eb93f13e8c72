/*
 * Holds back progress reports that follow the last passed one too closely.
 */
#include "native/file_operations/progress_throttle.h"

namespace quillmere::native {

bool NativeProgressThrottle::passes(const FileOperationProgress& report, NativeInstant now) {
  // Without the zero check, 0 of 0 would count as complete.
  const bool completes_items = report.total_items != 0 && report.completed_items >= report.total_items;
  if (last_passed_ && !completes_items && now - *last_passed_ < native_progress_publish_interval) return false;
  last_passed_ = now;
  return true;
}

}  // namespace quillmere::native
