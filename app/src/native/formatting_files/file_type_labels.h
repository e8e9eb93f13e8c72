#pragma once
// The short type texts of items: the kind's label and the label that also
// knows symbolic links, packages and shell links.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "model/file_kind.h"

namespace quillmere::native {

// "Folder", "Image", "Document", "Source Code", "Archive" or "File".
std::string native_file_type_label(FileKind kind);

// First rule that applies: the path itself is a symbolic link; a folder with a
// package extension; a file ending in ".lnk" (any case); else the kind label.
// Costs one status query of the item (not followed).
std::string native_file_type_label_for_path(const std::filesystem::path& path, FileKind kind, bool is_folder);

// The same label for many entries at once. Where many of them share a
// folder, that folder is read once for its symbolic links instead of one
// status query per entry.
std::vector<std::string> native_file_type_labels_for_entries(std::span<const FileEntry> entries);

}  // namespace quillmere::native
