#pragma once
// Type-ahead in the Items view: typed letters and digits select the next
// item whose displayed name begins with them. The text typed so far starts
// afresh after a pause of more than one second; typing one letter again and
// again steps through the items that begin with it; the search starts after
// the current item and wraps around.
//
// The window calls these in two steps around its displayed entries:
//   if (accept_typeahead_text(app.items_view.typeahead, text, now)) {
//     auto entries = app.displayed_entries();            // an error is passed on
//     select_displayed_entry_by_typeahead_query(*entries, selection, options, app.items_view.typeahead);
//   }

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/file_entry.h"
#include "native/file_list/items_view_state.h"
#include "native/file_list/keyboard_selection.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

inline constexpr std::chrono::seconds native_typeahead_reset_after{1};

// Control characters dropped, then full Unicode lower-casing.
std::string native_clean_typeahead_text(std::string_view text);

// Takes the typed text into the buffer: false (and nothing changes) when the
// cleaned text holds no letter or digit; otherwise the buffer is emptied
// first when no text came before or more than a second has passed (exactly a
// second keeps it), the time is recorded and the text appended.
bool accept_typeahead_text(NativeTypeaheadState& state, std::string_view text, NativeTypeaheadClock::time_point now);

// The buffer, or its one character when every character of a buffer of two
// or more is the same.
std::string native_typeahead_query(std::string_view buffer);

// Selects (Replace) the first entry after the current one, wrapping, whose
// lower-cased display name begins with the query; none when the list is empty
// (cleared as the keyboard moves clear it) or nothing matches (the status
// says so and the selection stays).
std::optional<std::filesystem::path> select_displayed_entry_by_typeahead_query(std::span<const FileEntry> entries,
                                                                               NativeItemsViewSelection& selection,
                                                                               const NativeViewOptions& options,
                                                                               const NativeTypeaheadState& state);

}  // namespace quillmere::native
