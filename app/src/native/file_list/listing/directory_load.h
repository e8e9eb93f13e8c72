#pragma once
// The message of a background folder listing: the folder and its full
// listing, or the error that stopped it.

#include <filesystem>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"

namespace quillmere::native {

struct NativeDirectoryEntriesLoadResult {
  std::filesystem::path path;
  Result<std::vector<FileEntry>> entries;
};

}  // namespace quillmere::native
