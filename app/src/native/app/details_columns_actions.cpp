// The window's operations on the Details columns: which show here, fitting a
// column to its contents, moving, dragging, showing and hiding one. Each
// change is reported in the status line (and, but for a drag's start, as a
// toast); none touches the error line. The rules are the column model's
// (navigation/details_columns.h).

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/details_cell_texts.h"
#include "native/localization/localization.h"

namespace quillmere::native {

// The result depends on the location and the search as well as on the kept order and visibility,
// so it has to be asked for anew when any of them changes.
std::vector<NativeDetailsColumnKey> NativeQuillmereApp::visible_details_columns() const {
  return native_visible_details_columns(details_columns.details_column_order,
                                        details_columns.details_column_visibility, location_kind,
                                        search_box.search_query);
}

std::filesystem::path NativeQuillmereApp::location_column_base_folder() const {
  // A search's hits lie under the folder searched; Home's files anywhere.
  return location_kind == NativeLocationKind::Folder ? state.current_path : std::filesystem::path();
}

// Starts from the header's own width, so the result is never less than the title needs; an empty
// list gives exactly that. With a header of 90 and cells of 120 and 75, the result is 120. Every
// entry is measured, and the callers clamp the result.
float NativeQuillmereApp::details_column_fit_width_for_entries(NativeDetailsColumnKey key,
                                                               NativeEntryList entries) const {
  float width = native_details_header_fit_width(key);
  for (const FileEntry& entry : entries) {
    const std::string text =
        native_details_fit_text(key, entry, folder_options.folder_options_view, location_column_base_folder());
    width = std::max(width, native_details_cell_fit_width(key, text));
  }
  return width;
}

Result<float> NativeQuillmereApp::details_column_fit_width_for_current_entries(NativeDetailsColumnKey key) {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  return details_column_fit_width_for_entries(key, shown->entries);
}

// If the entries cannot be had, the error is returned before the width, the status line or a toast
// is touched. The width is stored unscaled, and the header row applies the interface scale when it
// draws.
Status NativeQuillmereApp::auto_fit_details_column(NativeDetailsColumnKey key) {
  Result<float> width = details_column_fit_width_for_current_entries(key);
  if (!width) return std::unexpected(width.error());
  details_columns.details_column_widths.of(key) = native_clamp_details_column_width(key, *width);
  status.status_message = native_text("status.details_column_width_adjusted");
  show_current_status_toast();
  return {};
}

Status NativeQuillmereApp::auto_fit_details_columns() {
  // The entries are fetched once, before the first width is written, so a failure leaves every
  // column as it was.
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  // Hidden columns too, so that showing one later finds it fitted.
  for (NativeDetailsColumnKey key : {NativeDetailsColumnKey::Name, NativeDetailsColumnKey::DateModified,
                                     NativeDetailsColumnKey::Type, NativeDetailsColumnKey::Size}) {
    details_columns.details_column_widths.of(key) =
        native_clamp_details_column_width(key, details_column_fit_width_for_entries(key, shown->entries));
  }
  status.status_message = native_text("status.details_columns_fit");
  show_current_status_toast();
  return {};
}

void NativeQuillmereApp::move_details_column_left(NativeDetailsColumnKey key) {
  // The last argument is the direction: false for left, true for right. When nothing moved,
  // neither the status line nor a toast says otherwise.
  if (!native_move_details_column(details_columns.details_column_order, key, false)) return;
  status.status_message = native_format_text("status.column_moved_left", {{"column", native_details_column_label(key)}});
  show_current_status_toast();
}

void NativeQuillmereApp::move_details_column_right(NativeDetailsColumnKey key) {
  if (!native_move_details_column(details_columns.details_column_order, key, true)) return;
  status.status_message =
      native_format_text("status.column_moved_right", {{"column", native_details_column_label(key)}});
  show_current_status_toast();
}

// The key stays set across frames until the drop. The header row compares it with the column being
// held, so one drag is not started again on every frame.
void NativeQuillmereApp::start_details_column_drag(NativeDetailsColumnKey key) {
  details_columns.dragged_details_column = key;
  status.status_message = native_format_text("status.column_ready", {{"column", native_details_column_label(key)}});
}

// Returns true only if the order changed. Dropping Size onto Name, for example, reports Size as
// the source and Name as the target.
bool NativeQuillmereApp::drop_details_column_drag_on(NativeDetailsColumnKey target) {
  const std::optional<NativeDetailsColumnKey> dragged = details_columns.dragged_details_column;
  // Cleared before anything can fail, so the drag is over even when the drop moves nothing. The
  // copy taken above is what the rest works with.
  details_columns.dragged_details_column.reset();
  if (!dragged || !native_move_details_column_onto(details_columns.details_column_order, *dragged, target)) {
    return false;
  }
  status.status_message =
      native_format_text("status.column_moved_to", {{"source", native_details_column_label(*dragged)},
                                                    {"target", native_details_column_label(target)}});
  show_current_status_toast();
  return true;
}

void NativeQuillmereApp::set_details_column_visible(NativeDetailsColumnKey key, bool visible) {
  NativeDetailsColumnVisibility& visibility = details_columns.details_column_visibility;
  bool* flag = key == NativeDetailsColumnKey::DateModified ? &visibility.date_modified
               : key == NativeDetailsColumnKey::Type       ? &visibility.type
               : key == NativeDetailsColumnKey::Size       ? &visibility.size
                                                           : nullptr;
  // Name and Location have no flag here, so asking to hide them changes nothing. The null test
  // must stay first, as the second reads through the pointer. A column already in the wanted state
  // raises no message.
  if (flag == nullptr || *flag == visible) return;
  *flag = visible;
  status.status_message = native_format_text(visible ? "status.column_shown" : "status.column_hidden",
                                             {{"column", native_details_column_label(key)}});
  show_current_status_toast();
}

}  // namespace quillmere::native
