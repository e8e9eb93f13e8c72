#pragma once
// The machine's memory, for sizing what a job may hold at once.

#include <cstdint>

namespace quillmere::platform {

// The bytes of physical memory; 0 when they cannot be read.
std::uint64_t physical_memory_bytes();

}  // namespace quillmere::platform
