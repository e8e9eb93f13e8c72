/*
 * Builds a row's hover text from one file entry and the view options, line by line through
 * add_line. Labels come from the localization keys, values from the same helpers that format
 * names, types, dates and sizes elsewhere.
 */
#include "native/formatting_files/pop_up_descriptions.h"

#include "native/file_list/cell_labels.h"
#include "native/file_list/details_cell_texts.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/size_and_time_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

// The line break goes before each line but the first, so the text never ends in one.
void add_line(std::string& text, std::string_view label_key, const std::string& value) {
  if (!text.empty()) text += '\n';
  text += native_text(label_key);
  text += ": ";
  text += value;
}

}  // namespace

std::optional<std::string> native_file_pop_up_description_for_entry_with_folder_size_scan(
    const FileEntry& entry, const NativeViewOptions& options) {
  if (!options.pop_up_descriptions) return std::nullopt;
  std::string text;
  // The name as the row draws it: control characters and stray bytes visible.
  add_line(text, "dialog.properties.name", native_details_name_cell_text(entry, options));
  add_line(text, "dialog.properties.type", native_file_type_label_for_entry(entry));
  if (entry.modified) add_line(text, "dialog.properties.date_modified", native_modified_date_cell_label(entry.modified));
  if (!entry.is_dir) {
    add_line(text, "dialog.properties.size", format_optional_size(entry.size));
  } else if (options.folder_tip_size) {
    // Passing no size on purpose gives the "Folder or unavailable" wording, so the folder is not
    // measured.
    add_line(text, "dialog.properties.size", format_optional_size(std::nullopt));
  }
  const std::filesystem::path path = entry.path();
  const std::filesystem::path parent = path.parent_path();
  // A root such as "/" has no relative part and is its own parent; its location line is still
  // written, with an empty value.
  const bool has_parent = path.has_relative_path() && parent != path;
  add_line(text, "dialog.properties.location",
           has_parent ? native_visible_name_text(native_location_text(parent)) : std::string());
  return text;
}

}  // namespace quillmere::native
