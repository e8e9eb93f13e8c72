/*
 * Turns one file entry into label and value texts for display, looking the labels up in the
 * current language and leaving the value formats to the shared formatting functions. It keeps no
 * state, so the rows must be built again when the entry or the language changes.
 */
#include "native/dialogs/details_pane_properties.h"

#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/size_and_time_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"

namespace quillmere::native {
namespace {

std::string time_or_unavailable(const std::optional<FileTime>& time) {
  return time ? format_system_time(*time) : native_text("common.unavailable");
}

}  // namespace

std::vector<NativeDetailsPaneProperty> native_details_pane_properties_for_entry(const FileEntry& entry) {
  const auto parent = path_parent(entry.path());
  // Only the fallback slash is literal; a real parent passes through the location text first and
  // the visible-name text second.
  const std::string folder = parent ? native_visible_name_text(native_location_text(*parent)) : std::string("/");
  // A folder's own size field is not read, even when it is set.
  return {
      {native_text("dialog.properties.name"), native_item_display_name(entry.name.str())},
      {native_text("dialog.properties.type"), native_file_type_label_for_entry(entry)},
      {native_text("dialog.properties.folder_path"), folder},
      {native_text("dialog.properties.size"),
       entry.is_dir ? native_text("common.folder") : format_optional_size(entry.size)},
      {native_text("dialog.properties.date_created"), time_or_unavailable(entry.created)},
      {native_text("dialog.properties.date_modified"), time_or_unavailable(entry.modified)},
      {native_text("dialog.properties.date_accessed"), time_or_unavailable(entry.accessed)},
  };
}

}  // namespace quillmere::native
