#include "platform/background_job.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <system_error>
#include <thread>

namespace quillmere::platform {

namespace {

std::mutex g_hook_mutex;
std::function<void()> g_before_fatal_exit;

}  // namespace

void set_before_fatal_exit(std::function<void()> hook) {
  std::lock_guard lock(g_hook_mutex);
  g_before_fatal_exit = std::move(hook);
}

void fail_to_spawn_thread() {
  std::function<void()> hook;
  {
    std::lock_guard lock(g_hook_mutex);
    hook = std::exchange(g_before_fatal_exit, nullptr);
  }
  if (hook) hook();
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
