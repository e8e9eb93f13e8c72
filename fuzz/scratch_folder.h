#pragma once

// The one folder a fuzz target writes into: made under the temporary folder
// at the first call, with `prefix` and a random part in its name.

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::filesystem::path& fuzz_scratch_folder(const char* prefix) {
  static const std::filesystem::path folder = [prefix] {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}
