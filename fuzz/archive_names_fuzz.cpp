// The three entry-name rules must never hand back a path that could leave
// the extraction folder, whatever the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "archives/entry_paths.h"

namespace {

void require_enclosed(const std::filesystem::path& relative, bool may_be_empty) {
  const std::string& text = relative.native();
  if (text.empty() && !may_be_empty) std::abort();
  // The system would cut the name at a NUL: "..\0x" is "..".
  if (text.find('\0') != std::string::npos) std::abort();
  if (!text.empty() && (text.front() == '/' || text.back() == '/')) std::abort();
  std::size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view part(text.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") std::abort();
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  if (auto safe = quillmere::safe_archive_entry_relative_path(name, "7z")) {
    require_enclosed(*safe, false);
    if (safe->native().find('\\') != std::string::npos) std::abort();
  }
  // TAR names come whole from pax records too, NUL bytes included.
  if (auto tar = quillmere::tar_entry_relative_path(std::filesystem::path(std::string(name)))) {
    require_enclosed(*tar, false);
  }
  if (auto zip = quillmere::zip_enclosed_relative_path(name)) require_enclosed(*zip, true);
  (void)quillmere::archive_child_name(name);
  return 0;
}
