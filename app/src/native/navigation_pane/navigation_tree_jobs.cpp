/*
 * Runs tree builds one at a time and hands their rows to the frame. Only the channel is shared
 * with the job and guarded by its mutex; the running and waiting keys have no lock, so request and
 * take_results belong on one thread. The next build starts only when take_results collects the
 * previous result.
 */
#include "native/navigation_pane/navigation_tree_jobs.h"

#include "platform/background_job.h"
#include "shell/window_shell.h"

namespace quillmere::native {

NativeNavigationTreeJobs::NativeNavigationTreeJobs()
    : NativeNavigationTreeJobs(native_navigation_folder_tree_rows, platform::spawn_background_job) {}

NativeNavigationTreeJobs::NativeNavigationTreeJobs(Build build, Runner runner)
    : build_(std::move(build)), runner_(std::move(runner)) {}

void NativeNavigationTreeJobs::request(const NativeNavigationTreeRowsLoadKey& key) {
  if (running_ == key) {
    waiting_.reset();  // the running job already builds what is wanted now
    return;
  }
  if (running_) {
    // With A running, asking for B and then C leaves only C waiting; B is never built.
    waiting_ = key;
    return;
  }
  start(key);
}

void NativeNavigationTreeJobs::start(const NativeNavigationTreeRowsLoadKey& key) {
  // Set before the runner is called, since a runner may do the work at once. The job holds its own
  // copies and a share of the channel, so it can finish after this object is gone.
  running_ = key;
  runner_([build = build_, channel = channel_, key] {
    Result<std::vector<FolderTreeRow>> rows = build(key);
    {
      std::lock_guard lock(channel->mutex);
      channel->results.push_back({key, std::move(rows)});
    }
    // Wakes the window after the result is queued, so that a frame comes to collect it.
    shell::request_window_repaint_from_any_thread();
  });
}

std::vector<NativeNavigationTreeRowsLoadResult> NativeNavigationTreeJobs::take_results() {
  std::vector<NativeNavigationTreeRowsLoadResult> taken;
  {
    std::lock_guard lock(channel_->mutex);
    while (!channel_->results.empty()) {
      taken.push_back(std::move(channel_->results.front()));
      channel_->results.pop_front();
    }
  }
  for (const NativeNavigationTreeRowsLoadResult& result : taken) {
    if (running_ == result.key) running_.reset();
  }
  if (!running_ && waiting_) {
    NativeNavigationTreeRowsLoadKey next = std::move(*waiting_);
    waiting_.reset();
    start(next);
  }
  return taken;
}

}  // namespace quillmere::native
