/*
 * Combines two limits on this process, the processors its affinity mask lists and the processor
 * time its cgroups grant, and answers with the smaller. processors_in_cgroup walks from the
 * process's own group up to the root, and processors_in_cpu_max turns each cpu.max text into a
 * count. A cgroup limit that cannot be read is passed over.
 */
#include "platform/processor_count.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace quillmere::platform {
namespace {

std::size_t processors_in_affinity_mask() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return static_cast<std::size_t>(CPU_COUNT(&allowed));
  // A machine of more processors than a cpu_set_t holds wants a larger set.
  for (int processors = 2 * CPU_SETSIZE; processors <= (1 << 16); processors *= 2) {
    // Each round doubles the set until the kernel's mask fits.
    cpu_set_t* set = CPU_ALLOC(processors);
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(bytes, set);
    const bool read = ::sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (read) return static_cast<std::size_t>(count);
  }
  return std::thread::hardware_concurrency();
}

std::string text_of(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The tightest `cpu.max` of this process's cgroup v2 group and the groups
// above it; a limit set higher up applies to every group below.
std::optional<std::size_t> processors_in_cgroup() {
  const std::string groups = text_of("/proc/self/cgroup");
  // The v2 entry begins with 0::, and the newline in the search keeps an entry such as 10:: from
  // matching.
  const std::size_t line = groups.starts_with("0::") ? 0 : groups.find("\n0::");
  if (line == std::string::npos) return std::nullopt;
  const std::size_t start = groups.find("::", line) + 2;
  std::string group = groups.substr(start, groups.find('\n', start) - start);
  std::optional<std::size_t> tightest;
  while (true) {
    if (const auto allowed = processors_in_cpu_max(text_of("/sys/fs/cgroup" + group + "/cpu.max"))) {
      tightest = std::min(tightest.value_or(*allowed), *allowed);
    }
    const std::size_t slash = group.rfind('/');
    if (slash == std::string::npos || group.size() <= 1) break;
    // For /a/b the files read are those of /a/b, /a and the root, whose name here is empty. A
    // missing file reads as empty text and sets no limit.
    group.resize(slash);
  }
  return tightest;
}

}  // namespace

std::optional<std::size_t> processors_in_cpu_max(std::string_view text) {
  const auto number = [&text](std::uint64_t& value) {
    while (text.starts_with(' ')) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return error == std::errc{};
  };
  std::uint64_t quota = 0, period = 0;
  if (!number(quota) || !number(period) || period == 0) return std::nullopt;
  // 150000 100000 gives 1 + 1 = 2, and 50000 100000 gives 0 + 1 = 1.
  return static_cast<std::size_t>(std::max<std::uint64_t>(quota / period + (quota % period != 0), 1));
}

std::size_t usable_processor_count() {
  static const std::optional<std::size_t> cgroup_limit = processors_in_cgroup();
  std::size_t count = processors_in_affinity_mask();
  if (cgroup_limit) count = std::min(count, *cgroup_limit);
  // The mask count can fall back to hardware_concurrency, which may answer 0.
  return std::max<std::size_t>(count, 1);
}

}  // namespace quillmere::platform
