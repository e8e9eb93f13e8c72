/*
 * Derives a lower-cased extension and a printable title from a path's last component, which
 * path_parts finds.
 */
#include "paths/path_text.h"

#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere {

std::optional<std::string> normalized_extension(const std::filesystem::path& path) {
  const auto extension = path_extension_view(path);
  if (!extension || !is_valid_utf8(*extension)) return std::nullopt;
  const auto first = extension->find_first_not_of('.');
  // "a." has an empty extension, so the search finds nothing and there is no value.
  if (first == std::string_view::npos) return std::nullopt;
  return ascii_lower(extension->substr(first));
}

std::string path_title(const std::filesystem::path& path) {
  auto name = path_file_name(path);
  if (!name || name->empty()) return "/";
  return lossy_utf8(*name);
}

}  // namespace quillmere
