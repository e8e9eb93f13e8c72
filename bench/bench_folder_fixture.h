#pragma once
// A folder of many small files for the listing and drawing benchmarks, made
// once under the temporary directory and reused while its count is right.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace quillmere::bench {

inline std::filesystem::path large_folder_fixture(int files) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quillmere-bench-" + std::to_string(files) + "-files");
  std::filesystem::path done = folder.string() + ".ready";
  if (std::filesystem::exists(done)) return folder;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (int i = 0; i < files; ++i) {
    std::string name = (folder / ("report-" + std::to_string(i) + (i % 10 == 0 ? ".png" : ".txt"))).string();
    int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (::write(fd, "data", static_cast<std::size_t>(i % 5)) < 0) { /* size does not matter */ }
      ::close(fd);
    }
  }
  for (int i = 0; i < 100; ++i) std::filesystem::create_directory(folder / ("Folder " + std::to_string(i)));
  ::close(::open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  return folder;
}

}  // namespace quillmere::bench
