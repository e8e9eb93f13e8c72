#pragma once
// Benchmarks of the program's own paths run in a process set up as the
// program sets up its own at start (app/src/native/main.cpp): freed memory is
// kept for reuse.

#include "platform/memory_reuse.h"

namespace quillmere::bench {

inline const bool process_set_up = (quillmere::platform::keep_freed_memory_for_reuse(), true);

}  // namespace quillmere::bench
