/*
 * Turns typed text into a selected entry. accept_typeahead_text cleans the text and adds it to the
 * buffer, native_typeahead_request derives the query and the starting entry, a search gives a
 * position, and native_apply_typeahead_match writes that to the selection and the status. The
 * request reads the `extended` flag that accepting sets, so accepting comes first.
 * select_displayed_entry_by_typeahead_query does the later steps in one go with the plain walk.
 */
#include "native/file_list/typeahead_selection.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

#include "native/file_list/typeahead_index.h"
#include "native/formatting_files/display_names.h"
#include "native/localization/localization.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

// Code points of valid UTF-8 text (invalid bytes become U+FFFD first).
std::vector<std::string_view> code_points(std::string_view text) {
  // The views point into `text` and must not outlive it.
  std::vector<std::string_view> points;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t at = 0;
  while (at < length) {
    const std::int32_t start = at;
    UChar32 c;
    // Moves `at` past one character, so the bytes from `start` to `at` are that character: two for
    // a precomposed "é".
    U8_NEXT(bytes, at, length, c);
    points.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
  }
  return points;
}

bool holds_alphanumeric(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    // U8_NEXT gives a negative value for ill-formed bytes, which must not reach the cast.
    if (c >= 0 && is_unicode_alphanumeric(static_cast<char32_t>(c))) return true;
  }
  return false;
}

}  // namespace

std::string native_clean_typeahead_text(std::string_view text) {
  // Bad bytes are replaced first; left in, they would read as negative values and the control
  // character test below would drop them unseen.
  const std::string valid = is_valid_utf8(text) ? std::string(text) : lossy_utf8(text);
  std::string kept;
  kept.reserve(valid.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(valid.data());
  const auto length = static_cast<std::int32_t>(valid.size());
  std::int32_t at = 0;
  while (at < length) {
    const std::int32_t start = at;
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    // Drops the controls below 32, and DEL with the C1 controls from 127 to 159.
    if (c < 32 || (c >= 127 && c <= 159)) continue;
    kept.append(valid, static_cast<std::size_t>(start), static_cast<std::size_t>(at - start));
  }
  return unicode_lower(kept);
}

bool accept_typeahead_text(NativeTypeaheadState& state, std::string_view text, NativeTypeaheadClock::time_point now) {
  const std::string cleaned = native_clean_typeahead_text(text);
  if (cleaned.empty()) return false;
  const bool starts_afresh =
      state.buffer.empty() || !state.last_input || now - *state.last_input > native_typeahead_reset_after;
  // Punctuation and spaces may go on a word, never begin one.
  if (starts_afresh && !holds_alphanumeric(cleaned)) return false;
  if (starts_afresh) state.buffer.clear();
  // "fi" and then "l" 0.6 seconds later gives "fil" as a grown text; "x" 1.5 seconds after that
  // gives "x" as a new one. The pause counts from the last accepted text.
  state.extended = !starts_afresh;
  state.last_input = now;
  state.buffer += cleaned;
  return true;
}

// "aaa" becomes "a", while "aab" stays whole. Whole code points are compared, so "éé" becomes "é"
// and not a single byte of it.
std::string native_typeahead_query(std::string_view buffer) {
  const auto points = code_points(buffer);
  if (points.size() < 2) return std::string(buffer);
  for (const auto& point : points) {
    if (point != points.front()) return std::string(buffer);
  }
  return std::string(points.front());
}

NativeTypeaheadRequest native_typeahead_request(NativeEntryList entries, const NativeItemsViewSelection& selection,
                                                const NativeTypeaheadState& state) {
  NativeTypeaheadRequest request;
  request.query = native_typeahead_query(state.buffer);
  request.folded_query = unicode_fold(request.query);
  // Returns before the remainder below, which would divide by zero for an empty list.
  if (entries.empty()) return request;
  const std::size_t hint = selection.view.cursor_index_hint;
  std::optional<std::size_t> current = native_displayed_entry_index(entries, selection.folder.focus_path, hint);
  // The view's keyboard focus counts only when the folder's focus path gives no entry.
  if (!current) current = native_displayed_entry_index(entries, selection.view.file_list_keyboard_focus, hint);
  // A grown text keeps the current item while it still matches ("fi", then
  // "file" stays on file.txt); a new text or a repeated letter moves on.
  const bool from_current = state.extended && request.query == state.buffer;
  request.start = !current ? 0 : from_current ? *current : (*current + 1) % entries.size();
  return request;
}

std::optional<std::filesystem::path> native_apply_typeahead_match(NativeEntryList entries,
                                                                  NativeItemsViewSelection& selection,
                                                                  const NativeViewOptions& options,
                                                                  std::string_view query,
                                                                  std::optional<std::size_t> found) {
  // A position past the end counts as no match, since a search on a job may have run over a list
  // of another length.
  if (!found || *found >= entries.size()) {
    selection.status.status_message = native_format_text("status.no_item_typeahead", {{"query", std::string(query)}});
    selection.status.error_message.reset();
    return std::nullopt;
  }
  const FileEntry& entry = entries[*found];
  selection.folder.select_path_with_mode(entry.path(), NativeSelectionMode::Replace);
  // Focus, scroll target and hint move together with the selection, so that the next key's request
  // starts from this entry.
  selection.view.file_list_keyboard_focus = entry.path();
  selection.view.file_list_scroll_target = entry.path();
  selection.view.cursor_index_hint = *found;
  selection.status.status_message =
      native_format_text("status.typeahead_selected", {{"name", native_display_name_for_entry(entry, options)}});
  selection.status.error_message.reset();
  return entry.path();
}

std::optional<std::filesystem::path> select_displayed_entry_by_typeahead_query(NativeEntryList entries,
                                                                               NativeItemsViewSelection& selection,
                                                                               const NativeViewOptions& options,
                                                                               const NativeTypeaheadState& state) {
  if (entries.empty()) {
    clear_items_view_selection_for_empty_list(selection);
    return std::nullopt;
  }
  const NativeTypeaheadRequest request = native_typeahead_request(entries, selection, state);
  // The search takes the folded text, the status message the text before folding.
  return native_apply_typeahead_match(entries, selection, options, request.query,
                                      native_typeahead_walk(entries, options, request.folded_query, request.start));
}

}  // namespace quillmere::native
