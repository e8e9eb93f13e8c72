#pragma once
// Threads a caller lends to an archive job, so that independent members (and
// pieces of one large member) are packed or unpacked at once. The engine
// starts no thread of its own: the window's archive job hands in its pool; a
// default handle has none and every task runs on the caller's thread, in
// order, exactly as before.
//
// `OrderedTasks` keeps a bounded window of tasks in flight and gives their
// results back in the order they were queued, so a writer can put pieces
// into its file in order as each is ready while memory stays bounded.
//
//   OrderedTasks<Piece> pieces(workers, workers.window());
//   for (...) {
//     if (pieces.full()) write(pieces.take_oldest());
//     pieces.queue([=] { return compress(input); });
//   }
//   while (!pieces.empty()) write(pieces.take_oldest());

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/physical_memory.h"

namespace quillmere {

// What the tasks of one job in flight may hold together (a 7z folder's
// decoder and dictionary): a quarter of the machine's memory, at most 1 GiB.
inline std::uint64_t default_archive_memory_budget() {
  constexpr std::uint64_t kMost = 1ull << 30;
  const std::uint64_t machine = platform::physical_memory_bytes();
  return machine == 0 ? kMost : std::min(machine / 4, kMost);
}

struct ArchiveWorkers {
  // How many tasks run at once; 0 or 1 means none are lent.
  std::size_t threads = 0;
  // Runs the task on one of the lent threads.
  std::function<void(std::function<void()>)> submit;
  // The memory budget of the tasks in flight; 0 means the default one.
  std::uint64_t memory = 0;

  bool parallel() const { return threads > 1 && submit; }
  // How many tasks a job keeps in flight: enough to keep every thread busy
  // while the oldest one is being written.
  std::size_t window() const { return parallel() ? 2 * threads + 2 : 1; }
  std::uint64_t memory_budget() const { return memory != 0 ? memory : default_archive_memory_budget(); }
};

template <class T>
class OrderedTasks {
 public:
  OrderedTasks(const ArchiveWorkers& workers, std::size_t capacity)
      : workers_(workers), capacity_(capacity == 0 ? 1 : capacity), shared_(std::make_shared<Shared>()) {}
  OrderedTasks(const OrderedTasks&) = delete;
  OrderedTasks& operator=(const OrderedTasks&) = delete;
  // Waits for every task still in flight: they may refer to the caller's state.
  ~OrderedTasks() { wait_for_all(); }

  bool full() const { return slots_.size() >= capacity_; }
  bool empty() const { return slots_.empty(); }
  std::size_t size() const { return slots_.size(); }

  // Starts `work` on a lent thread, or runs it now when none is lent.
  void queue(std::function<T()> work) {
    auto slot = std::make_shared<std::optional<T>>();
    slots_.push_back(slot);
    if (!workers_.parallel()) {
      *slot = work();
      return;
    }
    workers_.submit([shared = shared_, slot, work = std::move(work)]() mutable {
      T value = work();
      std::lock_guard lock(shared->mutex);
      *slot = std::move(value);
      shared->done.notify_all();
    });
  }

  // A result known already, kept in its place in the order.
  void queue_ready(T value) { slots_.push_back(std::make_shared<std::optional<T>>(std::move(value))); }

  // The result of the oldest task, once it is done.
  T take_oldest() {
    auto slot = slots_.front();
    {
      std::unique_lock lock(shared_->mutex);
      shared_->done.wait(lock, [&] { return slot->has_value(); });
    }
    slots_.pop_front();
    return std::move(**slot);
  }

  // The oldest task's result if it is done within `wait`, else nothing.
  std::optional<T> take_oldest_within(std::chrono::milliseconds wait) {
    auto slot = slots_.front();
    {
      std::unique_lock lock(shared_->mutex);
      if (!shared_->done.wait_for(lock, wait, [&] { return slot->has_value(); })) return std::nullopt;
    }
    slots_.pop_front();
    return std::move(**slot);
  }

  void wait_for_all() {
    while (!slots_.empty()) take_oldest();
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
  };
  ArchiveWorkers workers_;
  std::size_t capacity_;
  std::shared_ptr<Shared> shared_;
  std::deque<std::shared_ptr<std::optional<T>>> slots_;
};

}  // namespace quillmere
