/*
 * Hands submitted tasks in arrival order to threads that share one queue, one flag and one
 * condition variable, and empties that queue before the destructor's joins return.
 */
#include "platform/worker_pool.h"

#include <algorithm>
#include <system_error>

#include "platform/processor_count.h"

namespace quillmere::platform {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t WorkerPool::default_thread_count() {
  constexpr std::size_t kMostThreads = 8;
  return std::min(usable_processor_count(), kMostThreads);
}

void WorkerPool::submit(std::function<void()> task) {
  // With no thread to pop the queue a queued task would wait forever, so the caller runs it.
  if (threads_.empty()) {
    task();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // An empty queue here means stopping, since the wait let us through; tasks still queued come
      // before the flag.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace quillmere::platform
