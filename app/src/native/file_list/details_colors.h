#pragma once
// The colours of the Details header and rows in each theme mode: the
// theme's own (fills, selection, text, weak text, outline) and the widget
// colours the theme leaves as the toolkit has them (titles, separators,
// hovered rows, the other cells' text).

#include "native/theme/theme_mode.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

struct NativeDetailsColors {
  NativeColor header_fill;
  float header_border_width = 1;
  NativeColor header_border;
  NativeColor header_title;  // and the sort icon's tint
  NativeColor header_separator;
  NativeColor selected_row_fill;
  NativeColor selected_text;
  NativeColor name_text;
  NativeColor dimmed_name_text;
  NativeColor hovered_row_fill;
  NativeColor cell_text;
  bool operator==(const NativeDetailsColors&) const = default;
};

NativeDetailsColors native_details_colors(NativeWindows11ThemeMode mode);

}  // namespace quillmere::native
