// The search box's operations on the window: applying a query (the only
// way one is applied), focusing the box, clearing its history, and the rules
// each frame applies once the box and its recent-searches list are drawn.
// Typing only edits the box; Enter applies the text, emptying the box
// removes the query at once. A folder is searched in the background
// (search_runtime.cpp).

#include "native/address_search/search_history.h"
#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/item_counts.h"
#include "native/formatting_files/search_result_count.h"
#include "native/localization/localization.h"
#include "text/unicode_text.h"

namespace quillmere::native {

// The status line once a query is applied: the number of results while a
// query is in force (always in the Trash), else the location's summary. The
// Locations and Network searches run on a job: their count follows when it
// reports (keep_location_pages_current).
Result<std::string> NativeQuillmereApp::search_query_status_text(std::size_t count) {
  if (!trim_unicode_whitespace(search_box.search_query).empty() || location_kind == NativeLocationKind::Trash) {
    return format_search_result_count(count);
  }
  switch (location_kind) {
    case NativeLocationKind::Gallery:
      return native_count_text(count, "status.gallery_count_one", "status.gallery_count");
    case NativeLocationKind::ThisPc: return this_pc_empty_selection_summary();
    case NativeLocationKind::Network: return network_empty_selection_summary();
    case NativeLocationKind::Home: return home_empty_selection_summary();
    case NativeLocationKind::Folder:
    case NativeLocationKind::Trash: break;
  }
  return native_count_text(count, "status.folder_count_one", "status.folder_count");
}

Result<std::string> NativeQuillmereApp::empty_selection_summary() {
  switch (location_kind) {
    case NativeLocationKind::Home: return home_empty_selection_summary();
    case NativeLocationKind::ThisPc: return this_pc_empty_selection_summary();
    case NativeLocationKind::Network: return network_empty_selection_summary();
    case NativeLocationKind::Gallery: {
      // The Gallery's images, whatever the filter keeps of them.
      Result<const NativeFolderEntries*> images = location_page_entries();
      if (!images) return std::unexpected(images.error());
      const std::size_t count = *images != nullptr ? (*images)->size() : 0;
      return native_count_text(count, "status.gallery_count_one", "status.gallery_count");
    }
    case NativeLocationKind::Trash:
    case NativeLocationKind::Folder: break;
  }
  Result<NativeDisplayedEntries::View> shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  const std::size_t count = shown->entries.size();
  if (!trim_unicode_whitespace(search_box.search_query).empty()) return format_search_result_count(count);
  if (location_kind == NativeLocationKind::Trash) {
    return native_count_text(count, "status.trash_count_one", "status.trash_count");
  }
  return native_count_text(count, "status.folder_count_one", "status.folder_count");
}

Status NativeQuillmereApp::set_search_query(std::string query) {
  search_box.search_text = query;
  search_box.search_query = std::move(query);
  state.clear_selection();
  // A folder's searches start now and report in a later frame; until the
  // walk of this query does, the view keeps the last results of the folder
  // and the count waits for the walk.
  request_search_jobs(now());
  native_refresh_window_search_shown(search, state.current_path);
  if (const std::optional<NativeSearchResultsKey> key = wanted_folder_search_key();
      key && !(search.walk.snapshot && search.walk.snapshot->key == *key)) {
    status.status_message.reset();
    status.error_message.reset();
    return {};
  }
  Result<NativeDisplayedEntries::View> shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  Result<std::string> text = search_query_status_text(shown->entries.size());
  if (!text) return std::unexpected(text.error());
  status.show_status(std::move(*text));
  return {};
}

void NativeQuillmereApp::focus_search_box() {
  search_box.search_focus_requested = true;
  status.status_message = native_text("status.search_box_focused");
}

void NativeQuillmereApp::clear_search_history() {
  search_box.search_history.clear();
  search_box.search_history_selection.reset();
  status.status_message = native_text("status.search_history_cleared");
}

void NativeQuillmereApp::apply_search_box_frame(const NativeSearchBoxFrame& frame) {
  NativeSearchBoxState& box = search_box;
  if (frame.released_inside && frame.text.empty()) box.search_history_open = true;
  if (frame.changed || frame.cleared) {
    box.search_text = frame.text;
    if (frame.cleared || (frame.text.empty() && !box.search_query.empty())) {
      if (Status cleared = set_search_query(""); !cleared) status.error_message = cleared.error().display_text();
      return;
    }
  }
  if (!frame.enter_pressed) return;
  if (Status applied = set_search_query(frame.text); !applied) {
    status.error_message = applied.error().display_text();
    return;
  }
  native_search_history_record(box.search_history, box.search_query);
  box.search_focus_requested = true;
  box.search_history_open = false;
}

void NativeQuillmereApp::apply_search_history_list_frame(const NativeSearchBoxFrame& frame,
                                                         const std::optional<NativeSearchHistoryListOutput>& list) {
  NativeSearchBoxState& box = search_box;
  if (list) {
    const std::optional<std::string>& picked = list->chosen ? list->chosen : frame.keyboard_choice;
    if (list->removed) {
      native_search_history_remove(box.search_history, *list->removed);
      box.search_history_selection.reset();
      box.search_focus_requested = true;
    } else if (picked) {
      const std::string entry = *picked;
      box.search_history_open = false;
      native_search_history_record(box.search_history, entry);
      if (Status applied = set_search_query(entry); !applied) {
        status.error_message = applied.error().display_text();
      } else {
        box.search_focus_requested = true;
      }
    }
  }
  const bool pointer_over_list = list && list->pointer_over_list;
  if (box.search_history_open && !pointer_over_list && !frame.released_inside && !frame.has_or_had_focus &&
      !box.search_focus_requested) {
    box.search_history_open = false;
  }
  if (!box.history_list_shown()) box.search_history_selection.reset();
}

}  // namespace quillmere::native
