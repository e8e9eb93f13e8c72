/*
 * Fits the command bar and the address and search fields into the width of the row. The bar is
 * tried with labels, then with icons alone, then with ever fewer buttons; only the width it ends
 * with decides whether the address row, and then the search field, moves to a line of its own.
 * Constants are scaled here, while row and label widths must arrive already scaled.
 */
#include "native/command_bar/command_bar_layout.h"

#include <algorithm>
#include <cmath>

#include "native/theme/ui_scale.h"

namespace quillmere::native {

namespace {

bool shows_label(const NativeCommandBarItem& item, bool labels_shown) { return labels_shown && !item.icon_only; }

}  // namespace

float native_command_bar_button_width(const NativeCommandBarItem& item, float label_width, bool labels_shown,
                                      float scale) {
  if (!shows_label(item, labels_shown)) return native_scaled(32, scale);
  const float estimated = native_scaled(native_command_bar_text_button_size_for_label(item.label).width, scale);
  // The estimate is the lower bound, and the measured text is rounded up so that no fraction of it
  // is cut off. Before scaling, an estimate of 113 and a measured 70.2 give max(113, 71 + 46) =
  // 117.
  return std::max(estimated, std::ceil(label_width) + native_scaled(34 + 12, scale));
}

float native_command_bar_width(std::span<const NativeCommandBarItem> items, std::span<const float> label_widths,
                               bool labels_shown, float scale) {
  return native_command_bar_width(items, label_widths, labels_shown, items.size(), scale);
}

float native_command_bar_width(std::span<const NativeCommandBarItem> items, std::span<const float> label_widths,
                               bool labels_shown, std::size_t shown, float scale) {
  const float spacing = native_scaled(native_command_bar_item_spacing, scale);
  float width = 0;
  bool first = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A button given up leaves no gap either: `first` follows the first button drawn, not index 0.
    if (!native_command_bar_item_drawn(i, shown, items.size())) continue;
    if (!first) width += spacing;
    first = false;
    // A label without a measurement counts as 0, which leaves the width to the estimate.
    const float label = i < label_widths.size() ? label_widths[i] : 0;
    width += native_command_bar_button_width(items[i], label, labels_shown, scale);
    // A separator needs a drawn button right after it, so none is left hanging beside a given-up
    // one. It adds one spacing here; the next button adds the one on its other side.
    if (std::ranges::find(native_command_bar_separators_after, i) != native_command_bar_separators_after.end() &&
        i + 1 < items.size() && native_command_bar_item_drawn(i + 1, shown, items.size())) {
      width += spacing + native_scaled(native_command_bar_separator_width, scale);
    }
  }
  return width;
}

NativeCommandRowLayout native_command_row_layout(std::span<const NativeCommandBarItem> items,
                                                 std::span<const float> label_widths, float row_width, float scale) {
  NativeCommandRowLayout layout;
  layout.shown_items = items.size();
  layout.bar_width = native_command_bar_width(items, label_widths, true, scale);
  if (layout.bar_width > row_width) {
    layout.labels_shown = false;
    layout.bar_width = native_command_bar_width(items, label_widths, false, scale);
  }
  // Ten buttons go from 10 to 8, then 7 and on down: 9 is skipped because nine beside the "..."
  // button are still the whole bar. At 0 the loop ends even if the row remains too narrow.
  while (layout.bar_width > row_width && layout.shown_items > 0) {
    // The "..." menu is the last button and is never given up.
    layout.shown_items = std::min(layout.shown_items, items.size() - 1) - 1;
    layout.bar_width = native_command_bar_width(items, label_widths, false, layout.shown_items, scale);
  }
  // The same 172 and 270 that native_address_search_widths sets aside; change them together.
  const float controls = native_scaled(172, scale) + native_scaled(270, scale);
  layout.address_row_wrapped = row_width - layout.bar_width - 2 < controls;
  const float own_line = native_scaled(native_address_row_navigation_width, scale) +
                         native_scaled(native_address_row_least_address_width, scale) +
                         native_scaled(native_address_row_least_search_width, scale);
  // Compared with the whole row width, since a wrapped address row no longer shares its line with
  // the bar.
  layout.search_row_wrapped = layout.address_row_wrapped && row_width < own_line;
  return layout;
}

NativeAddressSearchWidths native_address_search_widths(float row_width, float scale) {
  const auto at = [scale](float points) { return native_scaled(points, scale); };
  // At least 270 is left to share, exactly the least address width of 190 plus the least search
  // width of 80, so both always fit in b.
  const float b = std::max(std::max(row_width, 0.0f) - at(172), at(270));
  NativeAddressSearchWidths widths;
  // The search field takes what the address can spare, up to 320, and the address gets the rest.
  // Before scaling, a row of 600 leaves 428: search 238, address 190. A row of 1000 leaves 828:
  // search 320, address 508.
  widths.search = std::min(std::max(b - at(190), at(80)), at(320));
  widths.address = std::max(b - widths.search, at(190));
  widths.search_box = std::max(widths.search - at(16), at(80));
  return widths;
}

NativeAddressSearchWidths native_address_search_wrapped_widths(float row_width, float scale) {
  NativeAddressSearchWidths widths;
  widths.address =
      std::max(row_width - native_scaled(native_address_row_navigation_width, scale), native_scaled(60, scale));
  // Here the search field has a line to itself, so the two widths are not meant to add up to the
  // row's.
  widths.search = std::max(row_width, 0.0f);
  widths.search_box = std::max(widths.search - native_scaled(8, scale), native_scaled(80, scale));
  return widths;
}

}  // namespace quillmere::native
