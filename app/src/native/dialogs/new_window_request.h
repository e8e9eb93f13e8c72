#pragma once
// A new window for a folder: the program started again with the folder as its
// only argument, not waited for.

#include <filesystem>

#include "io_error.h"

namespace quillmere::native {

// The start error when the executable cannot be found or started.
Status execute_native_new_window_request(const std::filesystem::path& folder);

}  // namespace quillmere::native
