// The view settings of the window that the commands change: the view mode,
// remembered per folder (or once for every folder), and its size ladder;
// the sort, the grouping and the file name extensions.

#include "native/app/native_quillmere_app.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/per_folder_view/per_folder_view_modes.h"

namespace quillmere::native {

namespace {

// Details, List, Small, Medium, Large, Extra large icons; Tiles and Content
// step from the bottom.
constexpr NativeFileViewMode::Value kSizeLadder[] = {
    NativeFileViewMode::Details,     NativeFileViewMode::List,       NativeFileViewMode::SmallIcons,
    NativeFileViewMode::MediumIcons, NativeFileViewMode::LargeIcons, NativeFileViewMode::ExtraLargeIcons};

// A linear search that also returns 0 for a mode not on the ladder, so Tiles and Content count as
// Details: one step larger from Tiles gives List, one step smaller gives Details.
std::size_t ladder_position(NativeFileViewMode mode) {
  for (std::size_t i = 0; i < std::size(kSizeLadder); ++i) {
    if (kSizeLadder[i] == mode) return i;
  }
  return 0;
}

// The column count is held twice, in file_view and, narrowed to 32 bits, in items_view. Both are
// written here from the same default, so a change of view mode must be followed by this call or
// the two keep the old mode's count.
void set_grid_columns(NativeQuillmereApp& app, NativeFileViewMode mode) {
  const std::uint64_t columns = native_default_grid_columns(mode);
  app.file_view.file_view_grid_columns = columns;
  app.items_view.file_list_column_count = static_cast<std::uint32_t>(columns);
}

// Returns a localization key, not display text; set_sort_key passes it through native_text. A
// value outside the four cases falls back to the name label.
std::string_view sort_key_label_key(NativeSortKey key) {
  switch (key) {
    case NativeSortKey::Name:
      return "sort.name";
    case NativeSortKey::DateModified:
      return "sort.date_modified";
    case NativeSortKey::Type:
      return "sort.type";
    case NativeSortKey::Size:
      return "sort.size";
  }
  return "sort.name";
}

}  // namespace

void NativeQuillmereApp::set_file_view_mode(NativeFileViewMode mode) {
  file_view.view_mode = mode;
  set_grid_columns(*this, mode);
  status.status_message = native_format_text("status.view_selected", {{"view", mode.status_label()}});
  show_current_status_toast();
  // While a global mode is set, the choice replaces it and the per-folder storage stays untouched.
  if (file_view.global_view_mode) {
    file_view.global_view_mode = mode;
  } else {
    // Remembered for the folder state's folder, whatever location shows.
    NativePerFolderViewModes modes = NativePerFolderViewModes::from_storage_value(
        file_view.per_folder_view_modes_storage, native_per_folder_view_modes_capacity);
    // The decoded modes are a local copy, so the change lasts only once it is encoded back into
    // the storage field.
    modes.set(state.current_path, mode);
    file_view.per_folder_view_modes_storage = modes.storage_value();
  }
  // Details, List and other modes that are not icon views leave the last preferred icon view in
  // place.
  if (mode.is_icon_view()) file_view.preferred_icon_view_mode = mode;
}

void NativeQuillmereApp::step_file_view_size(bool larger) {
  const std::size_t position = ladder_position(file_view.view_mode);
  // The cap of 4 before adding 1 keeps the index within the six entries: 2 becomes 3, and 5 stays
  // 5. Going down, 0 is kept apart because subtracting from an unsigned 0 would wrap round.
  const std::size_t next = larger ? std::min<std::size_t>(position, 4) + 1 : (position == 0 ? 0 : position - 1);
  set_file_view_mode(kSizeLadder[next]);
}

void NativeQuillmereApp::set_sort_key(NativeSortKey key) {
  // Choosing the current key again flips the direction, while a new key starts ascending: from
  // Name, choosing Size sorts ascending, and Size again descending.
  if (file_view.sort_key == key) {
    file_view.sort_descending = !file_view.sort_descending;
  } else {
    file_view.sort_key = key;
    file_view.sort_descending = false;
  }
  status.status_message = native_format_text(
      "status.sorted_by", {{"column", native_text(sort_key_label_key(key))},
                           {"direction", native_text(file_view.sort_descending ? "sort.descending" : "sort.ascending")}});
  show_current_status_toast();
}

void NativeQuillmereApp::set_group_key(NativeGroupKey key) {
  file_view.group_key = key;
  status.status_message = key == NativeGroupKey::None
                              ? native_text("status.grouping_cleared")
                              : native_format_text("status.grouped_by", {{"group", key.status_label()}});
  show_current_status_toast();
}

void NativeQuillmereApp::set_show_file_name_extensions(bool show) {
  folder_options.folder_options_view.show_extensions = show;
  status.show_status(native_text(show ? "status.extensions_shown" : "status.extensions_hidden"));
  show_current_status_toast();
}

std::string NativeQuillmereApp::visible_item_count_label(std::size_t count) const {
  return native_format_text("status.item_count", {{"count", std::to_string(count)},
                                                  {"noun", native_count_noun(count, "status.item_one", "status.item_many")}});
}

// Unlike set_file_view_mode, this stores no choice and shows no toast. With no argument the answer
// is worked out from the current path and entries, so both must already belong to the folder being
// shown.
void NativeQuillmereApp::apply_resolved_view_mode_for_current_folder(std::optional<bool> application_folder) {
  if (file_view.global_view_mode) {
    file_view.view_mode = *file_view.global_view_mode;
  } else {
    const NativePerFolderViewModes modes = NativePerFolderViewModes::from_storage_value(
        file_view.per_folder_view_modes_storage, native_per_folder_view_modes_capacity);
    file_view.view_mode = resolve_native_file_view_mode(
        state.current_path,
        application_folder ? *application_folder
                           : native_should_use_fast_application_folder_listing(state.current_path, state.entries.list()),
        modes);
  }
  set_grid_columns(*this, file_view.view_mode);
}

}  // namespace quillmere::native
