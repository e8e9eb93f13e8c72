#pragma once
// A fixed set of threads that run queued tasks, for a job whose work splits
// into many independent pieces (an archive's members). The job that owns the
// pool waits for its own tasks; the threads end when the pool goes away,
// after the tasks queued so far have run.
//
//   WorkerPool pool(WorkerPool::default_thread_count());
//   pool.submit([&] { compress(piece); });

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmere::platform {

class WorkerPool {
 public:
  // Starts up to `threads` threads; one that cannot be started is left out.
  explicit WorkerPool(std::size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // The processors this process may run on (usable_processor_count), at most 8.
  static std::size_t default_thread_count();

  // Threads that run tasks at once; 0 when none could be started.
  std::size_t thread_count() const { return threads_.size(); }
  // Queues `task`; with no thread at all it runs here and now.
  void submit(std::function<void()> task);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quillmere::platform
