/*
 * Keeps one process-wide hook that a reached point calls synchronously, on its own thread.
 */
#include "operations/execution/crash_points.h"

#include <atomic>

namespace quillmere {

namespace {

std::atomic<CrashPointHook> installed_hook{nullptr};

}  // namespace

void set_crash_point_hook(CrashPointHook hook) { installed_hook.store(hook, std::memory_order_relaxed); }

void reach_crash_point(CrashPoint point) {
  // Loaded once for both test and call, so a hook removed meanwhile cannot become a null call.
  if (const CrashPointHook hook = installed_hook.load(std::memory_order_relaxed)) hook(point);
}

}  // namespace quillmere
