/*
 * Runs work on threads of two lifetimes. A detached thread that cannot start ends the program
 * through the saved hook, whereas a helper that cannot start leaves its share to the calling
 * thread. Helpers are joined before the call returns.
 */
#include "platform/background_job.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <system_error>
#include <thread>
#include <vector>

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
    // Emptied under the lock so that a second failing thread does not run it again, and called
    // after the unlock so that it may itself call set_before_fatal_exit.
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

void run_on_helper_threads(std::size_t shares, const std::function<void(std::size_t)>& share) {
  std::vector<std::thread> helpers;
  helpers.reserve(shares > 1 ? shares - 1 : 0);
  std::vector<std::size_t> run_here{0};
  for (std::size_t index = 1; index < shares; ++index) {
    try {
      helpers.emplace_back([&share, index] { share(index); });
    } catch (const std::system_error&) {
      run_here.push_back(index);
    }
  }
  if (shares > 0) {
    // With 3 shares and no thread for share 2, this runs 0, then 2.
    for (const std::size_t index : run_here) share(index);
  }
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace quillmere::platform
