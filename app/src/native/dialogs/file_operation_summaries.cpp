/*
 * Turns a list of paths or of paste conflicts into the title, question and names line a dialog
 * draws. Both builders take the first item's name, pick one set of texts for exactly one item and
 * another for any other count, and in the second case hand name and count to more_items. Nothing
 * is kept between calls: each text is looked up anew.
 */
#include "native/dialogs/file_operation_summaries.h"

#include "native/file_list/details_cell_texts.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

// "a.txt and 2 more"; "No selected item and 0 more" for none.
std::string more_items(const std::string& first_name, std::size_t count) {
  // The first item is already named, so it is left out of the count: 3 items give "2". The count
  // is unsigned, and without the test for 0 the subtraction would wrap to a huge number.
  return native_format_text(
      "dialog.summary.more_items",
      {{"first_name", first_name}, {"remaining_count", std::to_string(count == 0 ? 0 : count - 1)}});
}

// The name as the dialog shows it, on one line: a line break or another
// control character in it is drawn as its visible symbol (the item keeps
// its name).
std::string first_name_or_none(bool empty, const std::filesystem::path& first) {
  return empty ? native_text("dialog.summary.none_selected") : native_visible_name_text(native_path_title(first));
}

}  // namespace

NativeDeleteConfirmationSummary native_delete_confirmation_summary_with_mode(
    std::span<const std::filesystem::path> paths, bool permanent) {
  // An empty span has no paths[0], so an empty path stands in for it; first_name_or_none then
  // ignores that path and gives the "none selected" text.
  const std::string first_name = first_name_or_none(paths.empty(), paths.empty() ? std::filesystem::path() : paths[0]);
  NativeDeleteConfirmationSummary summary;
  if (paths.size() == 1) {
    summary.title = native_text(permanent ? "dialog.delete.file_permanent.title" : "dialog.delete.file.title");
    summary.message = native_text(permanent ? "dialog.delete.file_permanent.message" : "dialog.delete.file.message");
    summary.detail = first_name;
    return summary;
  }
  const std::string count = std::to_string(paths.size());
  summary.title = native_text(permanent ? "dialog.delete.multiple_permanent.title" : "dialog.delete.multiple.title");
  summary.message = native_format_text(
      permanent ? "dialog.delete.multiple_permanent.message" : "dialog.delete.multiple.message", {{"count", count}});
  summary.detail = more_items(first_name, paths.size());
  return summary;
}

NativePasteConflictSummary native_paste_conflict_summary(std::span<const PasteConflict> conflicts) {
  // The name shown is that of the first conflict's destination path. The emptiness test guards
  // conflicts[0] as in the delete summary; no conflicts at all take the "many" texts with a count
  // of 0.
  const std::string first_name =
      first_name_or_none(conflicts.empty(), conflicts.empty() ? std::filesystem::path() : conflicts[0].destination);
  NativePasteConflictSummary summary;
  summary.title = native_text("dialog.paste_conflict.title");
  if (conflicts.size() == 1) {
    summary.message = native_text("dialog.paste_conflict.one");
    summary.detail = first_name;
    return summary;
  }
  summary.message = native_format_text("dialog.paste_conflict.many", {{"count", std::to_string(conflicts.size())}});
  summary.detail = more_items(first_name, conflicts.size());
  return summary;
}

// Each option carries its choice beside its texts, so a pick can be read from the entry itself and
// depends neither on its position nor on the translated title.
std::array<NativePasteConflictActionOption, 3> native_paste_conflict_action_options() {
  return {{
      {native_text("dialog.paste_conflict.replace.title"), native_text("dialog.paste_conflict.replace.description"),
       PasteConflictChoice::Replace},
      {native_text("dialog.paste_conflict.skip.title"), native_text("dialog.paste_conflict.skip.description"),
       PasteConflictChoice::Skip},
      {native_text("dialog.paste_conflict.keep_both.title"), native_text("dialog.paste_conflict.keep_both.description"),
       PasteConflictChoice::KeepBoth},
  }};
}

}  // namespace quillmere::native
