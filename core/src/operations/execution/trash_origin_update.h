#pragma once
// Keeps the trash-origin record current after an item moved.

#include <filesystem>

namespace quillmere {

// Into a trash folder: the record is written; out of one: removed; between
// two trash folders, or outside both: unchanged. Failures are ignored.
void update_trash_origin(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace quillmere
