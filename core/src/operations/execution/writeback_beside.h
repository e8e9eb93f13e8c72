#pragma once

// While a copy's threads write a tree of files, one more thread has the
// volume's writeback run beside them: it flushes the volume again and again,
// each time the writers have written a few more runs of files, so that the
// one flush at the end finds most of the data on the disk instead of starting
// on all of it. The disk works while the writers do; the flushing thread
// sleeps in the kernel, taking no processor time from them. It is only an
// early start: the copy's own flush at the end is still what makes the copy
// durable.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/file_system.h"

namespace quillmere {

class WritebackBeside {
 public:
  // `folder` is a descriptor of its own on the copy's volume: a flush tells a
  // write error once for each open file, and the copy's flush at the end,
  // through its own descriptor, must still be told.
  WritebackBeside(platform::FileHandle folder, std::size_t writers);

  // A flush also commits the file system's journal, which holds up the
  // writers for a moment: one for every run of files would commit it
  // hundreds of times a copy, for no earlier finish.
  static constexpr std::uint64_t runs_between_flushes = 16;

  // A writer has written another run of files (one of the copy's batches).
  void wrote_more();
  // A writer is done, whether it finished or stopped.
  void writer_done();
  // The flushing thread's work: returns once every writer is done (at once
  // when they are already), or at the first flush that fails.
  void flush_while_writing();

 private:
  platform::FileHandle folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t writers_left_;
  std::uint64_t runs_written_ = 0;
  std::uint64_t flushed_through_ = 0;  // the runs written when the last flush began
};

}  // namespace quillmere
