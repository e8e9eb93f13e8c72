// Feeds arbitrary bytes to the readers of another program's list of files on
// the clipboard (a URI list, and the GNOME list after an action line). The
// URLs taken must be exactly the written URLs of the paths the same list
// gives, every path absolute with a last name of its own and no zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "native/shortcuts_drag/pasteboard_uri_list.h"
#include "paths/file_url.h"

namespace {

template <class Paths, class Urls>
void check_same(const Paths& paths, const Urls& urls) {
  if (paths.has_value() != urls.has_value()) std::abort();
  if (!paths) return;
  if (paths->size() != urls->size()) std::abort();
  for (std::size_t i = 0; i < paths->size(); ++i) {
    const std::string& bytes = (*paths)[i].native();
    if (bytes.empty() || bytes.front() != '/' || bytes.find('\0') != std::string::npos) std::abort();
    const std::string_view name = std::string_view(bytes).substr(bytes.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") std::abort();
    if (quillmere::file_url_from_path((*paths)[i]) != (*urls)[i]) std::abort();
    if (!quillmere::is_written_file_url((*urls)[i])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere::native;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_same(native_paths_from_uri_list(text, 64), native_file_urls_from_uri_list(text, 64));
  check_same(native_paths_from_gnome_copied_files(text, 64), native_file_urls_from_gnome_copied_files(text, 64));
  return 0;
}
