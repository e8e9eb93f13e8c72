#pragma once
// A folder's details snapshot as text: the sections of label-value rows of
// the information area under the preview, the summary lines under a
// folder's icon, and the human-readable byte size both use. Pure functions,
// called every frame while a folder is shown.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "native/dialogs/details_pane_properties.h"
#include "native/preview_details/folder_info/folder_details.h"

namespace quillmere::native {

struct NativeDetailsPaneSection {
  std::optional<std::string> title;
  std::vector<NativeDetailsPaneProperty> rows;
  bool operator==(const NativeDetailsPaneSection&) const = default;
};

// Below 1024 the size text of the dialogs ("1,023 bytes"); otherwise KB to PB
// with two decimals below 10, one below 100, none above: 1536 gives
// "1.50 KB", 10,485,760 gives "10.0 MB".
std::string native_human_readable_size(std::uint64_t bytes);

// One untitled section: the entry's property rows with a folder's Size row
// replaced by Size, Size on disk and Contains (each "Calculating…" until the
// first totals arrive, then suffixed "(calculating…)" until the scan ends),
// then permissions, owner, the date added ("Date installed" for an
// application) and the date last opened where known. An application adds
// the sections "Application" and, for a bundle, "Signature and security". A
// desktop entry is a file and keeps its own Size row.
std::vector<NativeDetailsPaneSection> native_folder_details_sections(const FileEntry& entry,
                                                                     const NativeFolderDetails& details);

// An application's version line ("Version 2.1 (450)") where it has one, then
// the contents line ("1.50 MB · 3 files, 1 folders").
std::vector<std::string> native_folder_summary_lines(const NativeFolderDetails& details);

}  // namespace quillmere::native
