#pragma once
// A pool of threads lent to an archive job, as the window lends its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "archives/archive_workers.h"
#include "platform/worker_pool.h"

namespace quillmere::testing {

class LentThreads {
 public:
  explicit LentThreads(std::size_t threads = 4) : pool_(threads) {}
  // `memory` 0 is the default budget.
  ArchiveWorkers workers(std::uint64_t memory = 0) {
    return {pool_.thread_count(), [this](std::function<void()> task) { pool_.submit(std::move(task)); }, memory};
  }

 private:
  platform::WorkerPool pool_;
};

}  // namespace quillmere::testing
