/*
 * Reads and writes the stored column order, widths and visibility, and works out from them which
 * columns show, where their header cells lie and how wide a column must be to fit its text. Each
 * parser returns nothing unless the whole text is acceptable, so a caller gets a complete setting
 * or none. The order keeps hidden columns too: visibility filters it, and Location is added
 * afterwards according to the place shown. The resulting keys and the widths then feed the header
 * geometry and the total width.
 */
#include "native/navigation/details_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "native/localization/localization.h"
#include "native/theme/text_scale.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

using Key = NativeDetailsColumnKey;

// Empty pieces are kept: "a,,b" gives three parts, a trailing separator gives an empty last part,
// and empty text gives one empty part, which the parsers below refuse. The parts are views into
// the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// The number exactly as written: no blanks, no sign other than "-"; a value
// that does not fit a float (1e300) or is not a number is refused; infinity
// is taken and clamped later like any other large width.
std::optional<float> parse_width(std::string_view text) {
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, so "420px" fails although 420 was read. NaN needs
  // its own check because from_chars accepts "nan" as a number.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || std::isnan(value)) {
    return std::nullopt;
  }
  return value;
}

// The nearest whole number, ties to even (the default rounding mode).
std::string whole_number(float value) {
  // Converting NaN or infinity to an integer is undefined, so they are written as 0, which the
  // width parser later raises to the column's minimum.
  if (!std::isfinite(value)) value = 0;
  return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(value))));
}

// Case matters here. The key parser lowercases its text first, but the width and visibility
// parsers pass the name as stored, so they refuse "Modified".
bool is_date_column_name(std::string_view name) {
  return name == "date_modified" || name == "date-modified" || name == "modified";
}

// Keeps a negative width from pulling the next header cell to the left, and a NaN from spreading
// into every position after it.
float counted_width(float width) { return std::isnan(width) || width < 0 ? 0.0f : width; }

}  // namespace

// The order parser depends on this trimming to accept blanks after its commas. The width and
// visibility parsers compare names themselves, so "kind" works here but not there.
std::optional<NativeDetailsColumnKey> native_details_column_key_from_text(std::string_view text) {
  std::string key = ascii_lower(trim_unicode_whitespace(text));
  if (key == "name") return Key::Name;
  if (is_date_column_name(key)) return Key::DateModified;
  if (key == "type" || key == "kind") return Key::Type;
  if (key == "size") return Key::Size;
  if (key == "location") return Key::Location;
  return std::nullopt;
}

// Stored orders are read back through native_details_column_key_from_text, so each text returned
// here must stay one that it accepts.
std::string_view native_details_column_key_storage_text(NativeDetailsColumnKey key) {
  switch (key) {
    case Key::Name:
      return "name";
    case Key::DateModified:
      return "date_modified";
    case Key::Type:
      return "type";
    case Key::Size:
      return "size";
    case Key::Location:
      return "location";
  }
  // Reached only by a value outside the enumerators, for instance from a cast; Name is the
  // fallback.
  return "name";
}

std::string_view native_details_column_label_key(NativeDetailsColumnKey key) {
  switch (key) {
    case Key::Name:
      return "sort.name";
    case Key::DateModified:
      return "sort.date_modified";
    case Key::Type:
      return "sort.type";
    case Key::Size:
      return "sort.size";
    case Key::Location:
      return "sort.location";
  }
  return "sort.name";
}

std::string native_details_column_label(NativeDetailsColumnKey key) {
  return native_text(native_details_column_label_key(key));
}

// Location has no sort of its own here. The accessibility label compares through this mapping too,
// so a sort by Name matches both the Name and the Location column.
NativeSortKey native_details_column_sort_key(NativeDetailsColumnKey key) {
  switch (key) {
    case Key::DateModified:
      return NativeSortKey::DateModified;
    case Key::Type:
      return NativeSortKey::Type;
    case Key::Size:
      return NativeSortKey::Size;
    case Key::Name:
    case Key::Location:
      return NativeSortKey::Name;
  }
  return NativeSortKey::Name;
}

std::optional<NativeDetailsColumnOrder> NativeDetailsColumnOrder::from_storage_value(std::string_view text) {
  std::vector<std::string_view> parts = split(text, ',');
  if (parts.size() != 4) return std::nullopt;
  NativeDetailsColumnOrder order;
  // Indexed by the key's numeric value, with a slot for each of the five keys. Four parts without
  // Location or a repeat can only be a rearrangement of the main columns; "name,type,kind,size"
  // fails because "kind" is Type again.
  std::array<bool, 5> seen{};
  for (std::size_t i = 0; i < 4; ++i) {
    std::optional<Key> key = native_details_column_key_from_text(parts[i]);
    if (!key || *key == Key::Location) return std::nullopt;
    auto index = static_cast<std::size_t>(*key);
    if (seen[index]) return std::nullopt;
    seen[index] = true;
    order.columns[i] = *key;
  }
  return order;
}

std::string NativeDetailsColumnOrder::to_storage_value() const {
  std::string text;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += native_details_column_key_storage_text(columns[i]);
  }
  return text;
}

// Visibility plays no part, so a hidden column still has a place and can be moved.
std::optional<std::size_t> NativeDetailsColumnOrder::position_of(NativeDetailsColumnKey key) const {
  auto found = std::find(columns.begin(), columns.end(), key);
  if (found == columns.end()) return std::nullopt;
  return static_cast<std::size_t>(found - columns.begin());
}

NativeDetailsColumnWidthLimits native_details_column_width_limits(NativeDetailsColumnKey key) {
  switch (key) {
    case Key::Name:
      return {180, 1200};
    case Key::DateModified:
      return {130, 260};
    case Key::Type:
      return {100, 280};
    case Key::Size:
      return {72, 180};
    case Key::Location:
      return {140, 1200};
  }
  return {180, 1200};
}

float native_clamp_details_column_width(NativeDetailsColumnKey key, float width) {
  const NativeDetailsColumnWidthLimits limits = native_details_column_width_limits(key);
  // Comparisons with NaN are false, so std::clamp would not bring it into range. Infinity needs no
  // special case and ends at the maximum.
  if (std::isnan(width)) return limits.min;
  return std::clamp(width, limits.min, limits.max);
}

std::optional<NativeDetailsColumnWidths> NativeDetailsColumnWidths::from_storage_value(std::string_view text) {
  // Optionals tell a missing width from a given one. A name that appears twice keeps its last
  // value.
  std::optional<float> name, date_modified, type, size;
  for (std::string_view part : split(text, ';')) {
    std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = part.substr(0, equals);
    std::optional<float> value = parse_width(part.substr(equals + 1));
    if (!value) return std::nullopt;
    if (key == "name") {
      name = value;
    } else if (is_date_column_name(key)) {
      date_modified = value;
    } else if (key == "type") {
      type = value;
    } else if (key == "size") {
      size = value;
    } else {
      return std::nullopt;
    }
  }
  if (!name || !type || !size) return std::nullopt;
  NativeDetailsColumnWidths widths;
  widths.name = native_clamp_details_column_width(Key::Name, *name);
  // Limits apply only after the whole text has parsed: "name=50;type=150;size=999" gives Name 180,
  // Date modified 170, Type 150 and Size 180.
  widths.date_modified = native_clamp_details_column_width(Key::DateModified, date_modified.value_or(170.0f));
  widths.type = native_clamp_details_column_width(Key::Type, *type);
  widths.size = native_clamp_details_column_width(Key::Size, *size);
  widths.location = 220;
  return widths;
}

// Location is left out because the parser refuses it as an unknown name, which would lose the
// other widths as well.
std::string NativeDetailsColumnWidths::to_storage_value() const {
  return "name=" + whole_number(name) + ";date_modified=" + whole_number(date_modified) +
         ";type=" + whole_number(type) + ";size=" + whole_number(size);
}

float NativeDetailsColumnWidths::of(NativeDetailsColumnKey key) const {
  // The other overload only picks a field and writes nothing, so the cast lets both share one
  // switch without changing a const object.
  return const_cast<NativeDetailsColumnWidths&>(*this).of(key);
}

float& NativeDetailsColumnWidths::of(NativeDetailsColumnKey key) {
  switch (key) {
    case Key::Name:
      return name;
    case Key::DateModified:
      return date_modified;
    case Key::Type:
      return type;
    case Key::Size:
      return size;
    case Key::Location:
      return location;
  }
  return name;
}

std::optional<NativeDetailsColumnVisibility> NativeDetailsColumnVisibility::from_storage_value(std::string_view text) {
  // Every flag starts as shown, so a column the text leaves out stays visible: "type=0" hides Type
  // alone. Empty text is still refused, having no equals sign.
  NativeDetailsColumnVisibility visibility;
  for (std::string_view part : split(text, ';')) {
    std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = part.substr(0, equals);
    const std::string value = ascii_lower(trim_unicode_whitespace(part.substr(equals + 1)));
    bool shown = false;
    if (value == "1" || value == "yes" || value == "on" || value == "true") {
      shown = true;
    } else if (value != "0" && value != "no" && value != "off" && value != "false") {
      return std::nullopt;
    }
    if (is_date_column_name(name)) {
      visibility.date_modified = shown;
    } else if (name == "type") {
      visibility.type = shown;
    } else if (name == "size") {
      visibility.size = shown;
    } else if (name != "name" || !shown) {
      // Name cannot be hidden: "name=0" is no value this window wrote.
      return std::nullopt;
    }
  }
  return visibility;
}

std::string NativeDetailsColumnVisibility::to_storage_value() const {
  auto flag = [](bool shown) { return shown ? "1" : "0"; };
  return std::string("date_modified=") + flag(date_modified) + ";type=" + flag(type) + ";size=" + flag(size);
}

// True for Location does not list it by itself: the main order does not hold it, and
// native_visible_details_columns decides when to add it.
bool NativeDetailsColumnVisibility::shows(NativeDetailsColumnKey key) const {
  switch (key) {
    case Key::DateModified:
      return date_modified;
    case Key::Type:
      return type;
    case Key::Size:
      return size;
    case Key::Name:
    case Key::Location:
      return true;
  }
  return true;
}

std::vector<NativeDetailsColumnKey> native_visible_details_columns_in_order(
    const NativeDetailsColumnOrder& order, const NativeDetailsColumnVisibility& visibility) {
  std::vector<Key> keys;
  for (Key key : order.columns) {
    if (visibility.shows(key)) keys.push_back(key);
  }
  return keys;
}

std::vector<NativeDetailsColumnKey> native_visible_details_columns(const NativeDetailsColumnOrder& order,
                                                                   const NativeDetailsColumnVisibility& visibility,
                                                                   NativeLocationKind location,
                                                                   std::string_view search_text) {
  std::vector<Key> keys = native_visible_details_columns_in_order(order, visibility);
  if (location == NativeLocationKind::Trash || location == NativeLocationKind::Home) {
    // Location follows Name wherever the user has put it: Type, Name, Size becomes Type, Name,
    // Location, Size. Without Name in the list it goes first.
    auto name = std::find(keys.begin(), keys.end(), Key::Name);
    keys.insert(name == keys.end() ? keys.begin() : name + 1, Key::Location);
  } else if (location == NativeLocationKind::Folder && !trim_unicode_whitespace(search_text).empty()) {
    keys.push_back(Key::Location);
  }
  return keys;
}

std::vector<NativeDetailsColumnMenuItem> native_details_column_menu_items(
    const NativeDetailsColumnVisibility& visibility) {
  std::vector<NativeDetailsColumnMenuItem> items;
  // A fixed list rather than the user's order, so rows stay put when columns are moved. Location
  // is not offered, since the place shown decides it.
  for (Key key : {Key::Name, Key::DateModified, Key::Type, Key::Size}) {
    items.push_back({.label = native_details_column_label(key),
                     .key = key,
                     .ticked = visibility.shows(key),
                     .enabled = key != Key::Name});
  }
  return items;
}

std::vector<NativeDetailsHeaderCellRect> native_details_header_cell_rects_for_viewport(
    const std::vector<NativeDetailsColumnKey>& keys, const NativeDetailsColumnWidths& widths, float& x, float top,
    float height) {
  std::vector<NativeDetailsHeaderCellRect> cells;
  cells.reserve(keys.size());
  for (Key key : keys) {
    // The caller's x is left at the right edge of the last cell. From x = 10, widths 420 and 170
    // give cells 10 to 430 and 430 to 600, and x ends at 600. A cell contains both its edges, so a
    // point at 430 lies in both.
    const float width = counted_width(widths.of(key));
    cells.push_back({.key = key, .left = x, .top = top, .right = x + width, .bottom = top + height});
    x += width;
  }
  return cells;
}

float native_details_columns_total_width(const std::vector<NativeDetailsColumnKey>& keys,
                                         const NativeDetailsColumnWidths& widths) {
  float total = 0;
  // Uses the same rule for negative and NaN widths as the header cells, so the total agrees with
  // how far they advance x.
  for (Key key : keys) total += counted_width(widths.of(key));
  return total;
}

NativeDetailsColumnWidths native_details_column_widths_at_scale(const NativeDetailsColumnWidths& widths, float scale) {
  const float s = native_clamp_text_scale(scale);
  NativeDetailsColumnWidths drawn = widths;
  for (NativeDetailsColumnKey key : {Key::Name, Key::DateModified, Key::Type, Key::Size, Key::Location}) {
    // The limits are not applied again, as they hold for widths at 100 %: a Name width of 1200 is
    // drawn at 2400 at scale 2. Storing a drawn width would scale it a second time.
    drawn.of(key) *= s;
  }
  return drawn;
}

float native_details_estimated_text_width(std::string_view text) {
  double width = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      width += 7.5;
      ++i;
      continue;
    }
    // One character of a valid sequence, else one replacement per byte.
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // The size check comes first, as substr would silently shorten a sequence cut off at the end.
    // Falling back to one byte keeps the loop advancing; two bytes left of a three-byte character
    // count as 28 points.
    if (length == 1 || i + length > text.size() || !is_valid_utf8(text.substr(i, length))) length = 1;
    width += 14;
    i += length;
  }
  return static_cast<float>(width);
}

float native_details_cell_fit_width(NativeDetailsColumnKey key, std::string_view text) {
  const float margin = key == Key::Name ? 54.0f : 24.0f;
  // Not clamped to the column's limits. For Size, "12 KB" is 5 × 7.5 + 24 = 61.5, so 62, which is
  // below that column's minimum of 72.
  return std::ceil(native_details_estimated_text_width(text) + margin);
}

float native_details_header_fit_width_for_label(std::string_view label) {
  return std::ceil(native_details_estimated_text_width(label) + 34.0f);
}

// The label is looked up in the interface language, so the same column can need a different width
// in another language.
float native_details_header_fit_width(NativeDetailsColumnKey key) {
  return native_details_header_fit_width_for_label(native_details_column_label(key));
}

std::string native_details_sort_header_accessibility_label(std::string_view label, NativeDetailsColumnKey column,
                                                           bool descending, NativeSortKey sort_key) {
  std::string text(label);
  text += ", split button";
  if (native_details_column_sort_key(column) == sort_key) text += descending ? ", sorted descending" : ", sorted ascending";
  return text;
}

bool native_move_details_column(NativeDetailsColumnOrder& order, NativeDetailsColumnKey key, bool right) {
  const std::optional<std::size_t> at = order.position_of(key);
  if (!at) return false;
  // Checked before any indexing: at place 0 a step to the left would wrap the unsigned index
  // around.
  if (right ? *at + 1 >= order.columns.size() : *at == 0) return false;
  // The neighbour may be hidden. With Date modified hidden, moving Type left from the default
  // order swaps those two and returns true, though the visible columns look the same.
  std::swap(order.columns[*at], order.columns[right ? *at + 1 : *at - 1]);
  return true;
}

bool native_move_details_column_onto(NativeDetailsColumnOrder& order, NativeDetailsColumnKey dragged,
                                     NativeDetailsColumnKey target) {
  const std::optional<std::size_t> from = order.position_of(dragged);
  const std::optional<std::size_t> to = order.position_of(target);
  if (!from || !to || *from == *to) return false;
  auto& columns = order.columns;
  // The columns between the two places shift by one to close the gap. From the default order, Name
  // dropped on Type gives Date modified, Type, Name, Size; Size dropped on Date modified gives
  // Name, Size, Date modified, Type.
  if (*from < *to) {
    std::rotate(columns.begin() + static_cast<long>(*from), columns.begin() + static_cast<long>(*from) + 1,
                columns.begin() + static_cast<long>(*to) + 1);
  } else {
    std::rotate(columns.begin() + static_cast<long>(*to), columns.begin() + static_cast<long>(*from),
                columns.begin() + static_cast<long>(*from) + 1);
  }
  return true;
}

}  // namespace quillmere::native
