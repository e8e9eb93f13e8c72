#pragma once
// The hover text of a file-list row: name, type, date modified, size and
// location, one "label: value" line each. Built only for the row under the
// pointer; a folder is never measured for it.

#include <optional>
#include <string>

#include "model/file_entry.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// Nothing while pop-up descriptions are off. The date line only when the
// entry has a modification time; a folder's size line only when folder tips
// show sizes, and then as "Folder or unavailable".
std::optional<std::string> native_file_pop_up_description_for_entry_with_folder_size_scan(
    const FileEntry& entry, const NativeViewOptions& options);

}  // namespace quillmere::native
