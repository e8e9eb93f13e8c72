#include "operations/execution/writeback_beside.h"

#include <utility>

namespace quillmere {

WritebackBeside::WritebackBeside(platform::FileHandle folder, std::size_t writers)
    : folder_(std::move(folder)), writers_left_(writers) {}

void WritebackBeside::wrote_more() {
  {
    std::lock_guard lock(mutex_);
    ++runs_written_;
  }
  changed_.notify_one();
}

void WritebackBeside::writer_done() {
  {
    std::lock_guard lock(mutex_);
    if (writers_left_ > 0) --writers_left_;
  }
  changed_.notify_one();
}

void WritebackBeside::flush_while_writing() {
  std::uint64_t flushed_through = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock,
                    [&] { return writers_left_ == 0 || runs_written_ >= flushed_through + runs_between_flushes; });
      if (writers_left_ == 0) return;
      flushed_through = runs_written_;
    }
    // A failure is the copy's own flush's to report, through its descriptor.
    if (!platform::sync_volume(folder_.get())) return;
  }
}

}  // namespace quillmere
