#pragma once
// The command bar's ten built-in icons: 24 x 24 PNG masks compiled into the
// program. The window's icon textures (icon_textures/) make them white
// textures once, which painting tints; a mask that fails to decode gives no
// texture and the button paints its vector symbol instead.

#include <cstdint>
#include <span>
#include <string_view>

namespace quillmere::native {

enum class NativeCommandBarIconAssetId : std::uint8_t {
  New,
  Cut,
  Copy,
  Paste,
  Rename,
  Share,
  Delete,
  View,
  Filter,
  More
};

// The variant name ("Cut"); textures are named "command-bar-icon:" + it.
std::string_view native_command_bar_icon_asset_name(NativeCommandBarIconAssetId asset);

// The compiled-in PNG bytes of the icon.
std::span<const unsigned char> native_command_bar_icon_png(NativeCommandBarIconAssetId asset);

}  // namespace quillmere::native
