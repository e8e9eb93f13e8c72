#pragma once
// The Items view's own state: its keyboard cursor, a pending request to
// scroll an item into view (set by every keyboard move, cleared by the view
// that draws the item), the items of one page and of one row as the view
// last drew them (at least 1), and the type-ahead text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "native/navigation/location_kind.h"

namespace quillmere::native {

using NativeTypeaheadClock = std::chrono::steady_clock;

struct NativeTypeaheadState {
  std::string buffer;  // lower-cased text typed since the last reset
  std::optional<NativeTypeaheadClock::time_point> last_input;
  // The last text grew the buffer rather than starting it afresh.
  bool extended = false;
};

struct NativeItemsViewState {
  std::optional<std::filesystem::path> file_list_keyboard_focus;
  std::optional<std::filesystem::path> file_list_scroll_target;
  // Where in the displayed list a keyboard move or type-ahead last put the
  // cursors: tried first when they are looked for again, so a key in a long
  // folder finds its item without a walk of the list (a hint only: checked
  // against the entry there, whose path may have changed).
  std::size_t cursor_index_hint = 0;
  std::uint32_t file_list_page_size = 1;
  std::uint32_t file_list_column_count = 1;
  // How far the Details rows are scrolled sideways, as they were drawn in
  // this frame: their header, drawn after them, follows.
  float details_scroll_x = 0;
  // The location the Details rows were last drawn for: another one starts
  // at the left edge.
  std::optional<std::pair<NativeLocationKind, std::filesystem::path>> details_scrolled_location;
  NativeTypeaheadState typeahead;
  // The last plain click that left its item the only one selected: a click
  // on it again soon after is the first half of a double-click, not a rename.
  std::optional<std::pair<std::filesystem::path, std::chrono::steady_clock::time_point>> last_plain_click;
};

}  // namespace quillmere::native
