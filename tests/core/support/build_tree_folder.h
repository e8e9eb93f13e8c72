#pragma once
// A fresh folder inside the build tree, beside the test program, removed with
// everything in it when the test ends. For fixtures that an outside indexer
// must see: Debian's updatedb.conf leaves out tmpfs volumes (a temporary
// folder often is one) and folders named .git.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace quillmere::testing {

class BuildTreeFolder {
 public:
  BuildTreeFolder() {
    const std::filesystem::path scratch = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scratch";
    std::filesystem::create_directories(scratch);
    std::string pattern = (scratch / "fixture-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~BuildTreeFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BuildTreeFolder(const BuildTreeFolder&) = delete;
  BuildTreeFolder& operator=(const BuildTreeFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

}  // namespace quillmere::testing
