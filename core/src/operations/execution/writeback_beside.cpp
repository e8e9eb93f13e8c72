#include "operations/execution/writeback_beside.h"

#include <utility>

namespace quillmere {

WritebackBeside::WritebackBeside(platform::FileHandle folder, std::size_t writers)
    : folder_(std::move(folder)), writers_left_(writers) {}

void WritebackBeside::wrote_more() {
  {
    std::lock_guard lock(mutex_);
    // The flushing thread is woken only when it has a flush to make.
    if (++runs_written_ < flushed_through_ + runs_between_flushes) return;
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
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock,
                    [&] { return writers_left_ == 0 || runs_written_ >= flushed_through_ + runs_between_flushes; });
      if (writers_left_ == 0) return;
      flushed_through_ = runs_written_;
    }
    // A failure is the copy's own flush's to report, through its descriptor.
    if (!platform::sync_volume(folder_.get())) return;
  }
}

}  // namespace quillmere
