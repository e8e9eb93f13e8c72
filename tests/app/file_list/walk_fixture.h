#pragma once
// Folders on disk for the page walks: files with chosen modification times.

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/support/temp_folder.h"
#include "model/file_entry.h"

namespace quillmere::native::testing {

// Sets the modification time of the entry itself (a link is not followed).
inline void set_modified(const std::filesystem::path& path, long seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A file under the folder with the given modification time.
inline std::filesystem::path dated_file(const quillmere::testing::TempFolder& temp, const std::string& relative,
                                        long seconds) {
  const std::filesystem::path path = temp.file(relative, "x");
  set_modified(path, seconds);
  return path;
}

// The paths relative to `base`, in order.
inline std::vector<std::string> relative_paths(const std::vector<FileEntry>& entries,
                                               const std::filesystem::path& base) {
  std::vector<std::string> out;
  for (const FileEntry& entry : entries) out.push_back(entry.path().lexically_relative(base).string());
  return out;
}

}  // namespace quillmere::native::testing
