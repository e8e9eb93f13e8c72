#include "platform/background_job.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace quillmere::platform {

void fail_to_spawn_thread() {
  std::fputs("failed to spawn thread\n", stderr);
  std::fflush(stderr);
  std::abort();
}

void spawn_background_job(std::function<void()> job) {
  try {
    std::thread(std::move(job)).detach();
  } catch (const std::system_error&) {
    fail_to_spawn_thread();
  }
}

}  // namespace quillmere::platform
