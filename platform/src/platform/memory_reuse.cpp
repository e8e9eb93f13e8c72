#include "platform/memory_reuse.h"

#include <malloc.h>

#include <atomic>

#include "platform/background_job.h"

namespace quillmere::platform {

bool keep_freed_memory_for_reuse() {
  // 32 MiB is the largest threshold glibc accepts for blocks served by mmap.
  const bool heap_blocks = mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1;
  const bool kept = mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024) == 1;
  return heap_blocks && kept;
}

void return_freed_memory_to_system() {
  // Besides the top of each heap, glibc also releases the free pages inside it.
  malloc_trim(0);
}

void return_freed_memory_to_system_in_background() {
  static std::atomic<bool> running{false};
  if (running.exchange(true)) return;
  spawn_background_job([] {
    return_freed_memory_to_system();
    running.store(false);
  });
}

}  // namespace quillmere::platform
