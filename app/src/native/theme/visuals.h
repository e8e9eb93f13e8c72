#pragma once
// The colours each theme mode puts into the toolkit's style, and their
// application each frame.
#include <imgui.h>

#include <atomic>
#include <cstdint>
#include <optional>

#include "native/theme/theme_mode.h"

namespace quillmere::shell {
class WindowFrame;
}

namespace quillmere::native {

struct NativeColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const NativeColor&) const = default;
};

inline constexpr NativeColor native_accent_color{0, 120, 215, 255};

// The fields a mode sets; the toolkit's other widget colours stay its own.
struct NativeWindows11Visuals {
  bool dark_mode = false;
  NativeColor text;                 // every widget's text
  NativeColor weak_text;
  float window_outline_width = 1;
  NativeColor window_outline;
  float selection_outline_width = 1;
  NativeColor selection_outline;
  NativeColor selection_background;
  NativeColor hyperlink;
  NativeColor faint_background;     // striped rows, code-style labels
  NativeColor extreme_background;   // text fields, scroll bars
  NativeColor error_foreground;
  NativeColor window_fill;          // dialogs, pop-ups
  NativeColor panel_fill;           // side, top and central panels
};

NativeWindows11Visuals native_windows11_visuals(NativeWindows11ThemeMode mode);

ImVec4 native_imgui_color(NativeColor color);
ImU32 native_imgui_color_u32(NativeColor color);

// The flags that leave out a child area's own fill where it would only paint
// again, in the same opaque colour, what the background beneath it already
// shows: the pixels stay the same, and the driver blends one rectangle of
// the child's size less (the start's first frame had three window areas of
// them).
ImGuiWindowFlags native_child_fill_flags(ImU32 fill, ImU32 beneath);
// The same for a child area in the style's child colour on the window's
// background (or on child areas in the child colour over it).
ImGuiWindowFlags native_child_fill_flags_on_window();
// The flags of one of the interface's own windows that lie on the screen in
// the style's window background: left unfilled when the frame is cleared to
// that colour, which the driver does far faster than blending a rectangle.
ImGuiWindowFlags native_background_window_flags(shell::WindowFrame& frame);

// Whether a style is a dark one (its window background is dark), standing in
// for the toolkit's dark-mode flag.
bool native_style_is_dark(const ImGuiStyle& style);

// Writes the mode's visuals into a style: the toolkit's dark or light colours,
// then the fields of the mode (text, disabled text, borders, selection, table
// stripes, frames and scroll bars, pop-ups, windows and child areas).
void native_apply_windows11_visuals_to_style(ImGuiStyle& style, NativeWindows11ThemeMode mode);

// The effective mode, applied to the style; gives the mode.
NativeWindows11ThemeMode apply_native_windows11_visuals_with_system_contrast(
    ImGuiStyle& style, std::optional<NativeWindows11ThemeMode> mode, bool system_increase_contrast,
    bool system_prefers_dark);

// The desktop's high-contrast setting.
bool native_system_increase_contrast();

// The text scale: the interface fonts are built at it (before the next
// frame, when it changed); the toolkit's global font scale makes up the
// difference until then.
void apply_native_windows11_text_scale(ImGuiIO& io, float scale);

// The last visuals applied by apply_native_windows11_visuals_with_system_contrast,
// for colours the toolkit has no slot for (hyperlinks, errors, selection outline).
const NativeWindows11Visuals& native_current_windows11_visuals();
// The mode those visuals are of.
NativeWindows11ThemeMode native_current_windows11_theme_mode();
// The effective text scale the last frame applied (1 before the first).
float native_current_effective_text_scale();

// The text colour of a selected item: the selection outline colour, which in
// high contrast is black on the yellow selection.
ImU32 native_selected_text_color();

}  // namespace quillmere::native

namespace quillmere::native {

// One frame's theme step, before anything is drawn: swaps the shared change
// flag with false, applies the effective visuals (following the system, by
// its contrast setting and the desktop's dark preference) and the effective
// text scale (the system's when the window's is 1.0 and not from the command
// line). Gives whether the flag was set, so the caller asks for a repaint.
bool native_apply_frame_visuals_and_text_scale(ImGuiStyle& style, ImGuiIO& io,
                                               std::optional<NativeWindows11ThemeMode> mode, float window_text_scale,
                                               bool text_scale_from_command_line, bool system_prefers_dark,
                                               std::atomic<bool>& change_flag);

}  // namespace quillmere::native
