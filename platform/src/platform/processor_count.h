#pragma once
// How many processors this process may run on, for sizing the threads a job
// shares its work among. Not the machine's online processors: a run under
// `taskset -c 0,1`, or in a container given two processors' worth of time,
// gets two, so its pools do not start eight threads that take turns on two.
//
//   const std::size_t threads = std::min(usable_processor_count(), kMostThreads);

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillmere::platform {

// The processors in the calling thread's affinity mask, lowered to the
// processor time its cgroup (v2 `cpu.max` of its own group and the groups
// above it) allows, rounded up; at least 1. The mask is read at every call;
// the cgroup's limit once per process.
std::size_t usable_processor_count();

// The processors' worth of time a cgroup v2 `cpu.max` text ("QUOTA PERIOD",
// both in microseconds) allows, rounded up and at least 1; nothing when it
// sets no limit ("max ...") or cannot be read.
std::optional<std::size_t> processors_in_cpu_max(std::string_view text);

}  // namespace quillmere::platform
