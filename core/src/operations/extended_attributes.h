#pragma once
// Extended attributes of an entry itself (links are not followed), under the
// system's own attribute names.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"

namespace quillmere {

// No value when the item has no such attribute (or its volume keeps none).
Result<std::optional<std::string>> read_xattr(const std::filesystem::path& path, std::string_view name);
// Creates the attribute or replaces its value.
Status write_xattr(const std::filesystem::path& path, std::string_view name, std::string_view value);
// Success also when the attribute did not exist.
Status remove_xattr(const std::filesystem::path& path, std::string_view name);

}  // namespace quillmere
