#include "platform/processor_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

#include "platform/worker_pool.h"

namespace quillmere::platform {
namespace {

TEST(ProcessorCount, CpuMaxGivesWholeProcessorsRoundedUpOrNoLimit) {
  struct Case {
    const char* text;
    std::optional<std::size_t> processors;
  };
  const Case cases[] = {
      {"max 100000\n", std::nullopt}, {"200000 100000\n", 2},
      {"150000 100000\n", 2},  // a processor and a half needs two threads
      {"1000 100000\n", 1},    // a sliver of one is still one
      {"800000 100000", 8},    // no line end
      {"100000 0\n", std::nullopt},   {"", std::nullopt},
      {"100000\n", std::nullopt},     {"-100000 100000\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(processors_in_cpu_max(c.text), c.processors) << '"' << c.text << '"';
}

// The count follows the thread's affinity mask, as `taskset -c` sets it for
// the whole process, and the pools sized from it follow too.
TEST(ProcessorCount, FollowsTheAffinityMask) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) processors.push_back(cpu);
  }
  ASSERT_FALSE(processors.empty());
  EXPECT_GE(usable_processor_count(), 1u);
  EXPECT_LE(usable_processor_count(), processors.size());

  for (std::size_t pinned = 1; pinned <= std::min<std::size_t>(processors.size(), 2); ++pinned) {
    std::size_t counted = 0, pool_threads = 0;
    std::thread([&] {
      cpu_set_t few;
      CPU_ZERO(&few);
      for (std::size_t i = 0; i < pinned; ++i) CPU_SET(processors[i], &few);
      if (::sched_setaffinity(0, sizeof few, &few) != 0) return;
      counted = usable_processor_count();
      pool_threads = WorkerPool::default_thread_count();
    }).join();
    EXPECT_GE(counted, 1u) << pinned;
    EXPECT_LE(counted, pinned);
    EXPECT_EQ(pool_threads, counted);
  }
}

}  // namespace
}  // namespace quillmere::platform
