#pragma once
// The Details view's column model in one place: the column keys with their
// stored texts, the order, widths and visibility with their stored forms
// (each parser has its own trim and case rules), the width limits, the list
// of visible columns, the column chooser's rows, the header cells' geometry,
// the fit-to-content widths and the moves of a column. The window's
// operations that report these changes are app/details_columns_actions.cpp.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/navigation/location_kind.h"
#include "native/navigation/sort_and_group_keys.h"

namespace quillmere::native {

enum class NativeDetailsColumnKey : std::uint8_t { Name = 0, DateModified = 1, Type = 2, Size = 3, Location = 4 };

// "name"; "date_modified", "date-modified", "modified"; "type", "kind";
// "size"; "location" (trimmed, ASCII case ignored).
std::optional<NativeDetailsColumnKey> native_details_column_key_from_text(std::string_view text);
// "name", "date_modified", "type", "size", "location".
std::string_view native_details_column_key_storage_text(NativeDetailsColumnKey key);
// The text key of the column's label: "sort.name" ... "sort.location".
std::string_view native_details_column_label_key(NativeDetailsColumnKey key);
// The label in the interface language.
std::string native_details_column_label(NativeDetailsColumnKey key);
// The sort a column's header asks for: Location sorts by Name.
NativeSortKey native_details_column_sort_key(NativeDetailsColumnKey key);

struct NativeDetailsColumnOrder {
  std::array<NativeDetailsColumnKey, 4> columns{NativeDetailsColumnKey::Name, NativeDetailsColumnKey::DateModified,
                                                NativeDetailsColumnKey::Type, NativeDetailsColumnKey::Size};
  // Four comma-separated keys naming Name, Date modified, Type and Size once each.
  static std::optional<NativeDetailsColumnOrder> from_storage_value(std::string_view text);
  std::string to_storage_value() const;
  // The key's place, none for Location.
  std::optional<std::size_t> position_of(NativeDetailsColumnKey key) const;
  bool operator==(const NativeDetailsColumnOrder&) const = default;
};

struct NativeDetailsColumnWidthLimits {
  float min = 0;
  float max = 0;
};
// Name 180-1200, Date modified 130-260, Type 100-280, Size 72-180, Location 140-1200.
NativeDetailsColumnWidthLimits native_details_column_width_limits(NativeDetailsColumnKey key);
// Within the key's limits; a width that is not a number becomes the minimum.
float native_clamp_details_column_width(NativeDetailsColumnKey key, float width);

struct NativeDetailsColumnWidths {
  float name = 420;
  float date_modified = 170;
  float type = 150;
  float size = 100;
  float location = 220;
  // "name=420;date_modified=170;type=150;size=100": names exactly as written,
  // values as written (no blank allowed); name, type and size are required,
  // the date width defaults to 170; each clamped to its limits; Location 220.
  // A value that is not a number or does not fit a float refuses the whole text.
  static std::optional<NativeDetailsColumnWidths> from_storage_value(std::string_view text);
  // The four stored widths as whole numbers, ties to even (420.5 gives 420).
  std::string to_storage_value() const;
  float of(NativeDetailsColumnKey key) const;
  float& of(NativeDetailsColumnKey key);
  bool operator==(const NativeDetailsColumnWidths&) const = default;
};

// The widths as the view draws them: the stored widths are points at 100 %,
// drawn at the text scale (clamped to 1 to 2).
NativeDetailsColumnWidths native_details_column_widths_at_scale(const NativeDetailsColumnWidths& widths, float scale);

struct NativeDetailsColumnVisibility {
  bool date_modified = true;
  bool type = true;
  bool size = true;
  // "date_modified=1;type=0;size=1": names exactly as written ("modified" and
  // "date-modified" too; "name" only with a true value), values trimmed and
  // in any case ("1", "yes", "on", "true" or "0", "no", "off", "false").
  static std::optional<NativeDetailsColumnVisibility> from_storage_value(std::string_view text);
  std::string to_storage_value() const;
  // Name and Location always show; the other three by their flag.
  bool shows(NativeDetailsColumnKey key) const;
  bool operator==(const NativeDetailsColumnVisibility&) const = default;
};

// The Details view's column settings of a window, and the header drag.
struct NativeDetailsColumnsState {
  NativeDetailsColumnWidths details_column_widths;
  NativeDetailsColumnVisibility details_column_visibility;
  NativeDetailsColumnOrder details_column_order;
  std::optional<NativeDetailsColumnKey> dragged_details_column;  // between a header drag's start and its drop
};

// The shown main columns in the given order.
std::vector<NativeDetailsColumnKey> native_visible_details_columns_in_order(
    const NativeDetailsColumnOrder& order, const NativeDetailsColumnVisibility& visibility);
// The same with Location: right after Name in the Trash and on Home (its
// recent files come from anywhere in the home folder), at the end of a
// folder search (a search text that is not blank).
std::vector<NativeDetailsColumnKey> native_visible_details_columns(const NativeDetailsColumnOrder& order,
                                                                   const NativeDetailsColumnVisibility& visibility,
                                                                   NativeLocationKind location,
                                                                   std::string_view search_text);

struct NativeDetailsColumnMenuItem {
  std::string label;
  NativeDetailsColumnKey key = NativeDetailsColumnKey::Name;
  bool ticked = false;
  bool enabled = false;
  bool operator==(const NativeDetailsColumnMenuItem&) const = default;
};
// The chooser: Name (ticked, greyed), Date modified, Type, Size, always in this order.
std::vector<NativeDetailsColumnMenuItem> native_details_column_menu_items(
    const NativeDetailsColumnVisibility& visibility);

struct NativeDetailsHeaderCellRect {
  NativeDetailsColumnKey key = NativeDetailsColumnKey::Name;
  float left = 0, top = 0, right = 0, bottom = 0;
  bool contains(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  bool operator==(const NativeDetailsHeaderCellRect&) const = default;
};
// One cell per key from the running x (advanced by each width; a width below
// 0 or not a number counts as 0), so consecutive cells touch.
std::vector<NativeDetailsHeaderCellRect> native_details_header_cell_rects_for_viewport(
    const std::vector<NativeDetailsColumnKey>& keys, const NativeDetailsColumnWidths& widths, float& x, float top,
    float height);
// The sum of the widths of the keys (negative or NaN widths count as 0).
float native_details_columns_total_width(const std::vector<NativeDetailsColumnKey>& keys,
                                         const NativeDetailsColumnWidths& widths);

// 7.5 points per character below U+0080 and 14 per other character
// (invalid bytes count as one other character each).
float native_details_estimated_text_width(std::string_view text);
// The text's width plus 54 (Name) or 24, up to the next whole point.
float native_details_cell_fit_width(NativeDetailsColumnKey key, std::string_view text);
// The label's width plus 34, up to the next whole point.
float native_details_header_fit_width_for_label(std::string_view label);
float native_details_header_fit_width(NativeDetailsColumnKey key);

// "Size, split button", and for the sort column ", sorted ascending" or
// ", sorted descending" (fixed English).
std::string native_details_sort_header_accessibility_label(std::string_view label, NativeDetailsColumnKey column,
                                                           bool descending, NativeSortKey sort_key);

// Swaps the key with its neighbour in the full order (hidden columns
// included); false when it is at that end or is Location.
bool native_move_details_column(NativeDetailsColumnOrder& order, NativeDetailsColumnKey key, bool right);
// Takes the dragged key out and puts it at the target's place; false when
// either is not in the order or they are the same.
bool native_move_details_column_onto(NativeDetailsColumnOrder& order, NativeDetailsColumnKey dragged,
                                     NativeDetailsColumnKey target);

}  // namespace quillmere::native
