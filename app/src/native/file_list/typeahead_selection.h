#pragma once
// Type-ahead in the Items view: typed letters and digits select the next
// item whose displayed name begins with them. The text typed so far starts
// afresh after a pause of more than one second; typing one letter again and
// again steps through the items that begin with it. A new text or a letter
// typed again searches from the item after the current one, a text that grew
// from the current one (the current item stays while it still matches); the
// search wraps around.
//
// The window calls these in two steps around its displayed entries:
//   if (accept_typeahead_text(app.items_view.typeahead, text, now)) {
//     auto entries = app.displayed_entries();            // an error is passed on
//     select_displayed_entry_by_typeahead_query(*entries, selection, options, app.items_view.typeahead);
//   }
// or, for a long list, native_typeahead_request, the search on a job and
// native_apply_typeahead_match with its answer.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/file_entry.h"
#include "native/file_list/entry_list.h"
#include "native/file_list/items_view_state.h"
#include "native/file_list/keyboard_selection.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

inline constexpr std::chrono::seconds native_typeahead_reset_after{1};

// Control characters dropped, then full Unicode lower-casing.
std::string native_clean_typeahead_text(std::string_view text);

// Takes the typed text into the buffer. The buffer starts afresh when no text
// came before or more than a second has passed (exactly a second keeps it); a
// text that would start it must hold a letter or digit, else it is refused
// (false, nothing changes). Inside a word any text without control characters
// counts ("file-0500", "my notes"). The time is recorded and the text appended.
bool accept_typeahead_text(NativeTypeaheadState& state, std::string_view text, NativeTypeaheadClock::time_point now);

// The buffer, or its one character when every character of a buffer of two
// or more is the same.
std::string native_typeahead_query(std::string_view buffer);

// What one key asks of the displayed list: the text to find (as the status
// tells it, and folded as names are compared: NFC and case folding, so "é"
// typed precomposed finds "e" + U+0301) and the entry the search starts at:
// the current one when the buffer grew, the one after it otherwise (the
// first when none is current).
struct NativeTypeaheadRequest {
  std::string query;
  std::string folded_query;
  std::size_t start = 0;
};
NativeTypeaheadRequest native_typeahead_request(NativeEntryList entries, const NativeItemsViewSelection& selection,
                                                const NativeTypeaheadState& state);

// Selects (Replace) entries[*found] and points the cursors at it, or says
// that nothing matched `query` (the selection stays).
std::optional<std::filesystem::path> native_apply_typeahead_match(NativeEntryList entries,
                                                                  NativeItemsViewSelection& selection,
                                                                  const NativeViewOptions& options,
                                                                  std::string_view query,
                                                                  std::optional<std::size_t> found);

// Selects (Replace) the first entry, from the current one when the buffer grew
// and after it otherwise, wrapping, whose folded display name begins with
// the folded query; none when the list is empty
// (cleared as the keyboard moves clear it) or nothing matches (the status
// says so and the selection stays). Reads every name: for short lists (a
// long one is searched on a job, typeahead_search_job.h).
std::optional<std::filesystem::path> select_displayed_entry_by_typeahead_query(NativeEntryList entries,
                                                                               NativeItemsViewSelection& selection,
                                                                               const NativeViewOptions& options,
                                                                               const NativeTypeaheadState& state);

}  // namespace quillmere::native
