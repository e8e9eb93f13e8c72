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

// Hands the freed pages of every heap back to the kernel now, whatever the
// threshold above. For the moments after which the kept memory will not be
// reused soon: the start-up's font files and atlas once the atlas is on the
// GPU, a large folder's lists once a small folder is shown instead. Costs a
// walk over the free blocks and the kernel's unmapping of their pages (15 to
// 18 ms once a folder of 100,000 entries was listed).
void return_freed_memory_to_system();

// The same on a short-lived thread of its own, for the frame loop: handing
// pages back changes nothing the window reads. One at a time; a call while
// one runs does nothing.
void return_freed_memory_to_system_in_background();

}  // namespace quillmere::platform
