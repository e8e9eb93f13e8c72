#pragma once
// The metadata of every entry of a large folder, read on a few threads: a
// status call costs a few microseconds, nearly all of it in the kernel, and
// calls for different names of one folder do not wait on each other, so a
// folder of 100,000 entries is read in a fraction of the time one thread
// takes. A small folder is read on the calling thread.

#include <cstddef>
#include <expected>
#include <vector>

#include "platform/directory_reader.h"

namespace quillmere::native {

// One entry to read: its name (NUL-terminated, the directory entry's own
// bytes) in the folder that `reader` has open.
struct NativeMetadataRequest {
  const platform::DirectoryReader* reader = nullptr;
  const char* name = nullptr;
  platform::DirectoryEntryType type = platform::DirectoryEntryType::Unknown;
};

// The metadata of each request, links not followed, in the order asked; or
// the errno of the first request (in that order) whose read failed.
std::expected<std::vector<platform::EntryMetadata>, int> native_read_entry_metadata(
    const std::vector<NativeMetadataRequest>& requests);

// How many threads share the reads of `count` entries: one below a few
// thousand, at most four, and never more than the processors given.
std::size_t native_metadata_read_threads(std::size_t count, std::size_t processors);

}  // namespace quillmere::native
