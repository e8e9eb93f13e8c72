#pragma once
// The longer type label of the details pane and the properties summary.

#include <string>

#include "model/file_entry.h"

namespace quillmere::native {

// First rule that applies: the path itself is a symbolic link; a folder
// ("Package" with a package extension, else "File folder"); a ".lnk" file
// ("Shortcut"); no extension, or one that is not UTF-8: the kind label; a
// known extension ("Text Document", "PNG image", "ZIP archive", ...); any
// other as "{EXT} Source File" (kind SourceCode) or "{EXT} File". Costs one
// status query of the item, not followed.
std::string native_details_pane_type_label(const FileEntry& entry);

}  // namespace quillmere::native
