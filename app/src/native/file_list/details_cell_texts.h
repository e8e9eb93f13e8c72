#pragma once
// What the Details view's cells say for an entry, shared by the rows and by
// the fit-to-content widths: the name as shown (control characters and
// invalid bytes made visible), the date, the type, the size and the
// location relative to the folder shown.

#include <filesystem>
#include <string>
#include <string_view>

#include "model/file_entry.h"
#include "native/formatting_files/display_text.h"
#include "native/navigation/details_columns.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// The display name of the entry (native_display_name_for_entry) made visible.
std::string native_details_name_cell_text(const FileEntry& entry, const NativeViewOptions& options);

// The entry's parent folder below `current_folder` when it lies inside it
// (empty directly in it), else (or with no current folder) the whole parent
// path; empty for the root.
std::string native_details_location_cell_text(const std::filesystem::path& entry_path,
                                              const std::filesystem::path& current_folder);

// A cell's text as the fit-to-content width measures it: the name shown,
// the date label, the type label, format_optional_size (empty without a
// size) or the location.
std::string native_details_fit_text(NativeDetailsColumnKey key, const FileEntry& entry,
                                    const NativeViewOptions& options, const std::filesystem::path& current_folder);

}  // namespace quillmere::native
