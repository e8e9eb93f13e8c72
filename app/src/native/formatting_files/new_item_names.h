#pragma once
// The names of items the user creates or renames in the current folder.
// New items take fixed English names in every language ("New folder",
// "New Text Document.txt", then "New folder (2)" ... "(9999)"); a rename
// keeps the item in its folder and refuses the characters Windows forbids in
// names (\ / : * ? " < > | and the control characters).
//
// A name found free here may be taken before the caller creates the item:
// the callers create without replacing (mkdir, O_CREAT|O_EXCL, an exclusive
// rename), so such a race ends in their error and never overwrites anything.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"

namespace quillmere::native {

// The first free "New folder" name in the folder. A name is free when its
// status cannot be read with links followed (so a dangling link counts as
// free, and the caller's mkdir then fails there).
Result<std::filesystem::path> native_next_new_folder_path(const std::filesystem::path& folder);
// The same for "New Text Document.txt" and "New Text Document ({}).txt".
Result<std::filesystem::path> native_next_new_text_document_path(const std::filesystem::path& folder);

// The item's folder joined with the edited name trimmed of white space; the
// destination may exist (the caller tests that).
Result<std::filesystem::path> native_rename_destination_path(const std::filesystem::path& item, std::string_view text);

// True when the rename keeps the name: equal paths, or last components equal
// once made text and Hangul-composed (the editor starts from that form).
// Letter case counts.
bool native_rename_targets_same_name(const std::filesystem::path& item, const std::filesystem::path& destination);

// The last component as text (invalid UTF-8 replaced, Hangul composed); none
// when the path has no last component.
std::optional<std::string> native_compose_file_name(const std::filesystem::path& path);

}  // namespace quillmere::native
