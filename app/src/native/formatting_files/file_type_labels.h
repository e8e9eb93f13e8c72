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

// The coarse label of a kind: "Folder", "Image", "Document", "Source Code",
// "Archive" or "File".
std::string native_file_type_label(FileKind kind);

// The type label an item shows everywhere (the Type column, the tiles, the
// panes, the properties, the hover text), first rule that applies: the path
// itself is a symbolic link ("Symbolic Link"); one of this program's alias
// files ("Alias"); a folder ("Package" with a package extension, else "File
// folder"); a ".lnk" file ("Shortcut"); no
// extension, or one that is not UTF-8: the kind label; a known extension
// ("Text Document", "PNG image", "ZIP archive", ...); any other as
// "{EXT} Source File" (kind SourceCode) or "{EXT} File". Costs one status
// query of the item (not followed), and a read of a "*.alias" file.
std::string native_file_type_label_for_path(const std::filesystem::path& path, FileKind kind, bool is_folder);

// The same label for an entry: whether it is a symbolic link comes from the
// listing that made it (only an entry that does not know is queried), and
// whether it is an alias file from the entry alone.
std::string native_file_type_label_for_entry(const FileEntry& entry);

// The second line of an item in the Tiles and Content views: its type label,
// then " - " and its size cell ("Image - 1,024 KB") when it has one; the
// type alone for folders and entries without a size.
std::string native_file_list_metadata_label(const FileEntry& entry);

// The same label for many entries at once, with no status query for the
// entries that know whether they are links. Where many of those that do not
// share a folder, that folder is read once instead of one query per entry.
std::vector<std::string> native_file_type_labels_for_entries(NativeEntryList entries);

// The type labels of many entries as indexes into a few texts, each text
// once: the label of symbolic links first, then the others as met.
struct NativeFileTypeLabelIndex {
  std::vector<std::string> texts;
  std::vector<std::uint32_t> of_entry;  // index into texts, per entry
};
// The same labels as native_file_type_labels_for_entries, without a text per entry.
NativeFileTypeLabelIndex native_file_type_label_index_for_entries(NativeEntryList entries);

}  // namespace quillmere::native
