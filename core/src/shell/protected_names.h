#pragma once

#include <string_view>

namespace quillmere {

// Operating-system names that the tree and the file view hide when the
// folder options ask for it (trimmed, ASCII case ignored).
bool is_protected_operating_system_file_name(std::string_view name);

}  // namespace quillmere
