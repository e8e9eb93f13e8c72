/*
 * Fills one colour set per theme mode, in a single pass without stored state. Fills, outline,
 * selection and name colours come from the theme's visuals, while titles, separators, hovered rows
 * and the other cells' text are fixed greys chosen here.
 */
#include "native/file_list/details_colors.h"

namespace quillmere::native {

NativeDetailsColors native_details_colors(NativeWindows11ThemeMode mode) {
  const NativeWindows11Visuals visuals = native_windows11_visuals(mode);
  // Any mode other than Light takes the second grey of each pair.
  const bool light = mode == NativeWindows11ThemeMode::Light;
  return {
      .header_fill = visuals.faint_background,
      .header_border_width = visuals.window_outline_width,
      .header_border = visuals.window_outline,
      .header_title = light ? NativeColor{60, 60, 60, 255} : NativeColor{180, 180, 180, 255},
      .header_separator = light ? NativeColor{190, 190, 190, 255} : NativeColor{60, 60, 60, 255},
      .selected_row_fill = visuals.selection_background,
      .selected_text = visuals.selection_outline,
      .name_text = visuals.text,
      .dimmed_name_text = visuals.weak_text,
      .hovered_row_fill = light ? NativeColor{220, 220, 220, 255} : NativeColor{70, 70, 70, 255},
      .cell_text = light ? NativeColor{60, 60, 60, 255} : NativeColor{180, 180, 180, 255},
  };
}

}  // namespace quillmere::native
