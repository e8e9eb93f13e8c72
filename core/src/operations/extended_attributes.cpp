/*
 * Forwards each call to the platform layer and turns its error into the program's own result type,
 * so that callers handle attribute failures like other file errors.
 */
#include "operations/extended_attributes.h"

#include "platform/extended_attributes.h"
#include "platform_result.h"

namespace quillmere {

Result<std::optional<std::string>> read_xattr(const std::filesystem::path& path, std::string_view name) {
  return from_platform(platform::read_attribute(path, name));
}

Status write_xattr(const std::filesystem::path& path, std::string_view name, std::string_view value) {
  return from_platform(platform::write_attribute(path, name, value));
}

Status remove_xattr(const std::filesystem::path& path, std::string_view name) {
  return from_platform(platform::remove_attribute(path, name));
}

}  // namespace quillmere
