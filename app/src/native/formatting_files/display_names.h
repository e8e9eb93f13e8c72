#pragma once
// The name the window shows for an item.

#include <string>
#include <string_view>

#include "model/file_entry.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// Conjoining Hangul jamo become precomposed syllables; nothing else changes.
std::string native_precompose_hangul_syllables_for_display(std::string_view text);

// A symbolic link keeps its whole name. A folder loses a trailing ".app"
// (any ASCII case, only when the name is longer than 4 bytes); a file loses
// its last extension unless extensions are shown (a dot-file without another dot, or an empty or non-UTF-8 stem, keeps
// the whole name). Hangul is precomposed in every case, and the name is made
// visible on one line (native_item_display_name).
std::string native_display_name_for_entry(const FileEntry& entry, const NativeViewOptions& options);

}  // namespace quillmere::native
