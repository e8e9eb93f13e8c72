#pragma once
// The short type texts of items: the kind's label and the label that also
// knows symbolic links, packages and shell links.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "model/file_kind.h"
#include "native/file_list/entry_list.h"

namespace quillmere::native {

// "Folder", "Image", "Document", "Source Code", "Archive" or "File".
std::string native_file_type_label(FileKind kind);

// First rule that applies: the path itself is a symbolic link; a folder with a
// package extension; a file ending in ".lnk" (any case); else the kind label.
// Costs one status query of the item (not followed).
std::string native_file_type_label_for_path(const std::filesystem::path& path, FileKind kind, bool is_folder);

// The same label for an entry: whether it is a symbolic link comes from the
// listing that made it; only an entry that does not know is queried.
std::string native_file_type_label_for_entry(const FileEntry& entry);

// The second line of an item in the Tiles and Content views: its type label,
// then " - " and its size cell ("Image - 1,024 KB") when it has one; the
// type alone for folders and entries without a size.
std::string native_file_list_metadata_label(const FileEntry& entry);

// The same label for many entries at once, with no status query for the
// entries that know whether they are links. Where many of those that do not
// share a folder, that folder is read once instead of one query per entry.
std::vector<std::string> native_file_type_labels_for_entries(NativeEntryList entries);

// The type labels of many entries as indexes into a few texts: the six kind
// labels (in FileKind order), then the labels of symbolic links, packages and
// shortcuts. Some texts may be equal; callers that group compare the texts.
struct NativeFileTypeLabelIndex {
  std::vector<std::string> texts;
  std::vector<std::uint8_t> of_entry;  // index into texts, per entry
};
// The same labels as native_file_type_labels_for_entries, without a text per entry.
NativeFileTypeLabelIndex native_file_type_label_index_for_entries(NativeEntryList entries);

}  // namespace quillmere::native
