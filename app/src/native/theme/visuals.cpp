/*
 * Supplies each theme mode's colours and writes them, with the text scale, into the toolkit's
 * style and font settings. The frame step settles the mode and the scale, applies both and tells
 * whether another frame is wanted. What was applied last is kept in function-local statics, which
 * the native_current getters and the selected-text colour read, so they answer for the last
 * application. The statics have no lock, so applying and reading belong on one thread.
 */
#include "native/theme/visuals.h"

#include <algorithm>

#include "native/theme/text_scale.h"
#include "platform/system_appearance.h"
#include "shell/window_fonts.h"
#include "shell/window_shell.h"

namespace quillmere::native {
namespace {

NativeWindows11ThemeMode& current_mode() {
  static NativeWindows11ThemeMode mode = NativeWindows11ThemeMode::Dark;
  return mode;
}

float& current_text_scale() {
  static float scale = 1.0f;
  return scale;
}

NativeWindows11Visuals& current_visuals() {
  // Starts from the same mode as current_mode, so the getters agree with each other before
  // anything has been applied.
  static NativeWindows11Visuals visuals = native_windows11_visuals(NativeWindows11ThemeMode::Dark);
  return visuals;
}

}  // namespace

NativeWindows11Visuals native_windows11_visuals(NativeWindows11ThemeMode mode) {
  switch (mode) {
    case NativeWindows11ThemeMode::Light:
      return {.dark_mode = false,
              .text = {32, 32, 32, 255},
              .weak_text = {96, 96, 96, 255},
              .window_outline_width = 1,
              .window_outline = {210, 210, 210, 255},
              .selection_outline_width = 1,
              .selection_outline = {32, 32, 32, 255},
              .selection_background = {207, 232, 255, 255},
              .hyperlink = native_accent_color,
              .faint_background = {238, 238, 238, 255},
              .extreme_background = {255, 255, 255, 255},
              .error_foreground = {196, 43, 28, 255},
              .window_fill = {249, 249, 249, 255},
              .panel_fill = {243, 243, 243, 255}};
    case NativeWindows11ThemeMode::Dark:
      return {.dark_mode = true,
              .text = {243, 243, 243, 255},
              .weak_text = {196, 196, 196, 255},
              .window_outline_width = 1,
              .window_outline = {67, 67, 67, 255},
              .selection_outline_width = 1,
              .selection_outline = {243, 243, 243, 255},
              .selection_background = {24, 74, 108, 255},
              .hyperlink = native_accent_color,
              .faint_background = {45, 45, 45, 255},
              .extreme_background = {24, 24, 24, 255},
              .error_foreground = {255, 153, 164, 255},
              .window_fill = {38, 38, 38, 255},
              .panel_fill = {31, 31, 31, 255}};
    // Leaves the switch for the return below, which also serves a value outside the enum.
    case NativeWindows11ThemeMode::HighContrast: break;
  }
  // Weak text is as white as normal text and the background fills are all black, so areas are told
  // apart by the window outline, twice as wide as in the other modes.
  return {.dark_mode = true,
          .text = {255, 255, 255, 255},
          .weak_text = {255, 255, 255, 255},
          .window_outline_width = 2,
          .window_outline = {255, 255, 255, 255},
          .selection_outline_width = 1,
          .selection_outline = {0, 0, 0, 255},
          .selection_background = {255, 255, 0, 255},
          .hyperlink = {0, 255, 255, 255},
          .faint_background = {0, 0, 0, 255},
          .extreme_background = {0, 0, 0, 255},
          .error_foreground = {255, 128, 128, 255},
          .window_fill = {0, 0, 0, 255},
          .panel_fill = {0, 0, 0, 255}};
}

ImVec4 native_imgui_color(NativeColor color) {
  // The float divisor matters: in integer division every channel below 255 would become 0.
  return {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
}

ImU32 native_imgui_color_u32(NativeColor color) { return IM_COL32(color.r, color.g, color.b, color.a); }

ImGuiWindowFlags native_child_fill_flags(ImU32 fill, ImU32 beneath) {
  // A translucent fill over the same translucent colour darkens it: only an
  // opaque one may be left out.
  const bool opaque = (fill & IM_COL32_A_MASK) == IM_COL32_A_MASK;
  // The packed colours must match in full; one step of difference in a channel keeps the fill.
  return opaque && fill == beneath ? ImGuiWindowFlags_NoBackground : ImGuiWindowFlags_None;
}

ImGuiWindowFlags native_child_fill_flags_on_window() {
  // GetColorU32 multiplies in the style's global alpha, so while that is below 1 both colours are
  // translucent and the child keeps its fill.
  return native_child_fill_flags(ImGui::GetColorU32(ImGuiCol_ChildBg), ImGui::GetColorU32(ImGuiCol_WindowBg));
}

ImGuiWindowFlags native_background_window_flags(shell::WindowFrame& frame) {
  const ImU32 background = ImGui::GetColorU32(ImGuiCol_WindowBg);
  const bool opaque = (background & IM_COL32_A_MASK) == IM_COL32_A_MASK;
  // clear_to is called only for an opaque background; when it gives false, the window paints its
  // own.
  return opaque && frame.clear_to(background) ? ImGuiWindowFlags_NoBackground : ImGuiWindowFlags_None;
}

bool native_style_is_dark(const ImGuiStyle& style) {
  const ImVec4& bg = style.Colors[ImGuiCol_WindowBg];
  // The weights add up to 1, so a grey gives its own level: the dark panel fill of 31 gives about
  // 0.12, the light one of 243 about 0.95.
  return 0.2126f * bg.x + 0.7152f * bg.y + 0.0722f * bg.z < 0.5f;
}

void native_apply_windows11_visuals_to_style(ImGuiStyle& style, NativeWindows11ThemeMode mode) {
  const NativeWindows11Visuals visuals = native_windows11_visuals(mode);
  // The toolkit's palette goes in first, as it writes over the colour table; applied later it
  // would undo the mode's colours set below.
  if (visuals.dark_mode) {
    ImGui::StyleColorsDark(&style);
  } else {
    ImGui::StyleColorsLight(&style);
  }
  ImVec4* colors = style.Colors;
  colors[ImGuiCol_Text] = native_imgui_color(visuals.text);
  colors[ImGuiCol_TextDisabled] = native_imgui_color(visuals.weak_text);
  // High contrast's width of 2 reaches windows and pop-ups only; frames stay at 1 in every mode.
  style.WindowBorderSize = visuals.window_outline_width;
  style.PopupBorderSize = visuals.window_outline_width;
  // Text fields and buttons get an outline: on the high-contrast black their
  // fill alone would not show where they are.
  style.FrameBorderSize = 1;
  colors[ImGuiCol_Border] = native_imgui_color(visuals.window_outline);
  colors[ImGuiCol_Header] = native_imgui_color(visuals.selection_background);
  // Selected text in a field: the rows' pale selection fill barely shows on a
  // field's white or near-black, so light and dark take the accent, light
  // enough under the field's text to keep it readable; high contrast keeps its
  // own selection colour.
  NativeColor text_selection =
      mode == NativeWindows11ThemeMode::HighContrast ? visuals.selection_background : native_accent_color;
  // Out of 255, 110 covers the field to about 43 % and 160 to about 63 %. Only this copy's alpha
  // changes; the accent used for the navigation highlight below stays opaque.
  text_selection.a = mode == NativeWindows11ThemeMode::HighContrast ? 160 : 110;
  colors[ImGuiCol_TextSelectedBg] = native_imgui_color(text_selection);
  colors[ImGuiCol_TableRowBgAlt] = native_imgui_color(visuals.faint_background);
  colors[ImGuiCol_FrameBg] = native_imgui_color(visuals.extreme_background);
  colors[ImGuiCol_ScrollbarBg] = native_imgui_color(visuals.extreme_background);
  colors[ImGuiCol_PopupBg] = native_imgui_color(visuals.window_fill);
  // Windows and child areas take the same fill, which is what lets
  // native_child_fill_flags_on_window leave out the child's own.
  colors[ImGuiCol_WindowBg] = native_imgui_color(visuals.panel_fill);
  colors[ImGuiCol_ChildBg] = native_imgui_color(visuals.panel_fill);
  colors[ImGuiCol_NavHighlight] = native_imgui_color(native_accent_color);
}

NativeWindows11ThemeMode apply_native_windows11_visuals_with_system_contrast(
    ImGuiStyle& style, std::optional<NativeWindows11ThemeMode> mode, bool system_increase_contrast,
    bool system_prefers_dark) {
  const NativeWindows11ThemeMode effective =
      native_effective_theme_mode(mode, system_increase_contrast, system_prefers_dark);
  native_apply_windows11_visuals_to_style(style, effective);
  // Stored from the same effective mode as the style, so colours fetched through the getters match
  // what the toolkit draws. Calling native_apply_windows11_visuals_to_style alone leaves these two
  // untouched.
  current_visuals() = native_windows11_visuals(effective);
  current_mode() = effective;
  return effective;
}

bool native_system_increase_contrast() { return platform::system_high_contrast_enabled(); }

void apply_native_windows11_text_scale(ImGuiIO& io, float scale) {
  const float clamped = native_clamp_text_scale(scale);
  // native_ui_scale reads this value, so the layout follows the new scale at once, even while the
  // fonts are still built at the old one.
  current_text_scale() = clamped;
  // The fonts are built at the scale asked for before the next frame; until
  // then the atlas's glyphs are scaled to it.
  shell::set_interface_font_scale(clamped);
  // With fonts built at 1.0 and 1.5 asked for, the factor is 1.5; once they are built at 1.5 it is
  // 1.0, so the scale is not applied twice.
  io.FontGlobalScale = clamped / shell::interface_font_built_scale();
}

// Refers to the static itself, whose contents the next application replaces; copy it to keep one
// mode's colours.
const NativeWindows11Visuals& native_current_windows11_visuals() { return current_visuals(); }

NativeWindows11ThemeMode native_current_windows11_theme_mode() { return current_mode(); }

float native_current_effective_text_scale() { return current_text_scale(); }

ImU32 native_selected_text_color() { return native_imgui_color_u32(current_visuals().selection_outline); }

}  // namespace quillmere::native

namespace quillmere::native {

bool native_apply_frame_visuals_and_text_scale(ImGuiStyle& style, ImGuiIO& io,
                                               std::optional<NativeWindows11ThemeMode> mode, float window_text_scale,
                                               bool text_scale_from_command_line, bool system_prefers_dark,
                                               std::atomic<bool>& change_flag) {
  // Swapped before the desktop's scale and contrast are read, so a change signalled during this
  // step stays set for the next frame. The acquire half makes visible what a setter wrote before a
  // releasing store of the flag.
  const bool changed = change_flag.exchange(false, std::memory_order_acq_rel);
  // The desktop is asked on every call, whether or not the flag was set; the flag only feeds the
  // result.
  const float scale = native_effective_text_scale(window_text_scale, text_scale_from_command_line,
                                                  native_system_preferred_text_scale());
  apply_native_windows11_visuals_with_system_contrast(style, mode, native_system_increase_contrast(),
                                                      system_prefers_dark);
  apply_native_windows11_text_scale(io, scale);
  // A scale the atlas is not built at yet wants the frame after the build.
  return changed || shell::interface_font_built_scale() != shell::interface_font_scale_asked();
}

}  // namespace quillmere::native
