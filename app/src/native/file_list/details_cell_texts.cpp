/*
 * Turns an entry into the strings its cells show. The fit text picks the string for a column key,
 * reusing the name and location functions so that the measured width matches the text they give.
 * Both pass their result through the visible-name helper last, after any path has been shortened.
 */
#include "native/file_list/details_cell_texts.h"

#include "native/file_list/cell_labels.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/size_and_time_text.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

std::string native_details_name_cell_text(const FileEntry& entry, const NativeViewOptions& options) {
  return native_visible_name_text(native_display_name_for_entry(entry, options));
}

std::string native_details_location_cell_text(const fs::path& entry_path, const fs::path& current_folder) {
  const std::optional<fs::path> parent = path_parent(entry_path);
  if (!parent) return {};
  if (!current_folder.empty() && path_starts_with(*parent, current_folder)) {
    // Drops as many leading components as the current folder has: with /a/b shown, an entry in
    // /a/b/c/d yields c/d, and one directly in /a/b leaves nothing to append, so the cell is
    // empty.
    const std::size_t skip = path_components(current_folder).size();
    fs::path below;
    std::size_t index = 0;
    for (const PathComponent& component : path_components(*parent)) {
      if (index++ < skip) continue;
      below /= std::string(component.bytes);
    }
    return native_visible_name_text(native_path_display_text(below));
  }
  return native_visible_name_text(native_location_text(*parent));
}

std::string native_details_fit_text(NativeDetailsColumnKey key, const FileEntry& entry,
                                    const NativeViewOptions& options, const fs::path& current_folder) {
  switch (key) {
    case NativeDetailsColumnKey::Name:
      return native_details_name_cell_text(entry, options);
    case NativeDetailsColumnKey::DateModified:
      return native_modified_date_cell_label(entry.modified);
    case NativeDetailsColumnKey::Type:
      return native_file_type_label_for_entry(entry);
    case NativeDetailsColumnKey::Size:
      // An entry without a size gets an empty cell and never reaches the formatter.
      return entry.size ? format_optional_size(entry.size) : std::string();
    case NativeDetailsColumnKey::Location:
      return native_details_location_cell_text(entry.path(), current_folder);
  }
  // Reached only by a key value outside the cases above.
  return {};
}

}  // namespace quillmere::native
