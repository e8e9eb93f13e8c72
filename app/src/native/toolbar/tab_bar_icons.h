#pragma once
// The tab bar's icon buttons: new tab (a plus) and close tab (a cross),
// chosen by the button's label; any other label is a text button.

#include <imgui.h>

#include <optional>
#include <string>

#include "native/toolbar/widget_response.h"

namespace quillmere::native {

enum class NativeTabBarIconAssetId : std::uint8_t { NewTab, CloseTab };

struct NativeTabBarIconVisual {
  NativeTabBarIconAssetId icon = NativeTabBarIconAssetId::NewTab;
  ImVec2 button_size{30, 28};
  float icon_size = 22;
  float stroke_width = 1.35f;
  bool operator==(const NativeTabBarIconVisual& other) const {
    return icon == other.icon && button_size.x == other.button_size.x && button_size.y == other.button_size.y &&
           icon_size == other.icon_size && stroke_width == other.stroke_width;
  }
};

// By the label's text in the interface language: "New tab" 30 × 28 (icon
// 22), "Close tab" 24 × 24 (icon 16); none for any other.
std::optional<NativeTabBarIconVisual> native_tab_bar_icon_visual(const std::string& label);

// An empty button of the visual's size with the label as tooltip and the
// icon (texture, else the vector sign) in the state's colour; without a
// visual a text button.
NativeWidgetResponse native_add_tab_bar_icon_button(const std::string& label,
                                                    const std::optional<NativeIconTexture>& texture);

}  // namespace quillmere::native
