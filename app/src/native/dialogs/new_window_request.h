#pragma once
// A new window for a folder: the program started again with the folder as its
// last argument, not waited for; where its window goes, when given, comes
// before it ("--window-position=X,Y").

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io_error.h"

namespace quillmere::native {

// The program's arguments after its own path; `folder` is absolute.
std::vector<std::string> native_new_window_arguments(const std::filesystem::path& folder,
                                                     std::optional<std::pair<int, int>> position);

// The start error when the executable cannot be found or started.
Status execute_native_new_window_request(const std::filesystem::path& folder,
                                         std::optional<std::pair<int, int>> position = std::nullopt);

}  // namespace quillmere::native
