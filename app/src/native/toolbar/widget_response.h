#pragma once
// What the chrome's widgets (toolbar, tab bar, title bar, breadcrumbs) report
// about themselves once added, the optional icon texture they draw, and the
// plain accessibility description of a button.

#include <imgui.h>

#include <optional>
#include <string>

#include "native/accessibility/accessibility_tree.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

struct NativeWidgetResponse {
  ImGuiID id = 0;
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  bool clicked = false;  // a primary click, or activation from the keyboard
  bool hovered = false;
  bool pressed = false;  // the primary button held down on it
  bool visible = false;

  ImVec2 center() const { return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2); }
  // The foreground of the state: the toolkit's text colour in each.
  ImU32 state_text_color() const;
};

// A packed toolkit colour as the theme's colour record (the hover styles
// take those).
inline NativeColor native_color_from_u32(ImU32 color) {
  return {static_cast<std::uint8_t>(color >> IM_COL32_R_SHIFT), static_cast<std::uint8_t>(color >> IM_COL32_G_SHIFT),
          static_cast<std::uint8_t>(color >> IM_COL32_B_SHIFT), static_cast<std::uint8_t>(color >> IM_COL32_A_SHIFT)};
}

// The item just added, with the click it reported.
NativeWidgetResponse native_last_item_response(bool clicked);

// A built-in icon uploaded as a white silhouette, tinted when drawn.
struct NativeIconTexture {
  ImTextureID id = nullptr;
  ImVec2 size{24, 24};  // pixels
};

// Draws the texture centred on `center`, its longer side `side` points, tinted.
void native_draw_icon_texture(ImDrawList& draw, const NativeIconTexture& texture, ImVec2 center, float side,
                              ImU32 tint);

// An enabled or disabled button, optionally selected, with an identifier.
void native_button_accessibility(ImGuiID id, std::string label, bool enabled, std::optional<bool> selected = {},
                                 std::string identifier = {},
                                 NativeAccessibilityRole role = NativeAccessibilityRole::Button);

}  // namespace quillmere::native
