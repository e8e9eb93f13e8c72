#pragma once
// How the process keeps memory it has freed. Listing, sorting and grouping a
// folder of 100,000 entries makes and frees tens of megabytes in small
// blocks; by default the C library hands most of it back to the kernel, and
// the next listing takes every page again, one fault at a time. On virtual
// machines those faults cost more than the listing itself.

namespace quillmere::platform {

// Blocks below 32 MiB come from the heap, and up to 128 MiB of free heap is
// kept for reuse. Called once at start, before any threads; true when the C
// library took both settings.
bool keep_freed_memory_for_reuse();

}  // namespace quillmere::platform
