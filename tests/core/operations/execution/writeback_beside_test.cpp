#include "operations/execution/writeback_beside.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "core/support/file_fixtures.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

platform::FileHandle folder_of(const testing::TempFolder& temp) {
  auto opened = platform::open_directory(temp.path());
  EXPECT_TRUE(opened);
  return opened ? std::move(*opened) : platform::FileHandle();
}

// The flushing share stays while any writer writes, flushing after every few
// runs it is told of, and ends when the last writer is done, also when all
// were done before it started; a flush that fails ends it without waiting for
// the writers.
TEST(WritebackBeside, EndsWithTheLastWriterOrAtAFailedFlush) {
  testing::TempFolder temp;
  {
    SCOPED_TRACE("writers done before it starts");
    WritebackBeside writeback(folder_of(temp), 2);
    writeback.wrote_more();
    writeback.writer_done();
    writeback.writer_done();
    writeback.flush_while_writing();
  }
  {
    SCOPED_TRACE("writers still writing");
    WritebackBeside writeback(folder_of(temp), 2);
    auto flushing = std::async(std::launch::async, [&] { writeback.flush_while_writing(); });
    for (std::uint64_t run = 0; run < WritebackBeside::runs_between_flushes; ++run) writeback.wrote_more();
    writeback.writer_done();
    testing::write_file(temp / "more", "data");
    for (std::uint64_t run = 0; run < WritebackBeside::runs_between_flushes; ++run) writeback.wrote_more();
    EXPECT_EQ(flushing.wait_for(50ms), std::future_status::timeout);
    writeback.writer_done();
    EXPECT_EQ(flushing.wait_for(10s), std::future_status::ready);
  }
  {
    SCOPED_TRACE("a flush that fails");
    WritebackBeside writeback(platform::FileHandle(), 1);
    for (std::uint64_t run = 0; run < WritebackBeside::runs_between_flushes; ++run) writeback.wrote_more();
    auto flushing = std::async(std::launch::async, [&] { writeback.flush_while_writing(); });
    EXPECT_EQ(flushing.wait_for(10s), std::future_status::ready);
    writeback.writer_done();
  }
}

}  // namespace
}  // namespace quillmere
