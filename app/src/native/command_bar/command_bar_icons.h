#pragma once
// The command bar's ten built-in icons: 24 x 24 PNG masks compiled into the
// program, decoded once per window into white textures that painting tints.
// A mask that fails to decode gives no texture and the button paints its
// vector symbol instead; the next frame tries again.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

struct NativeCommandBarIconImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // unpremultiplied, red, green and blue 255
};

// Decodes PNG bytes into RGBA and whitens every pixel, keeping its alpha;
// none when the bytes do not decode.
std::optional<NativeCommandBarIconImage> native_decode_white_icon_mask(std::span<const unsigned char> png);

struct NativeCommandBarIconTexture {
  ImTextureID id = nullptr;
  std::uint32_t width = 0;  // pixels
  std::uint32_t height = 0;
};

// Uploads a decoded image under a name (linear filtering, clamped edges, no
// mipmaps); none when the upload fails. The handle keeps the texture alive.
struct NativeUploadedIconTexture {
  NativeCommandBarIconTexture texture;
  std::shared_ptr<void> keeper;
};
using NativeIconTextureUploader =
    std::function<std::optional<NativeUploadedIconTexture>(const std::string& name, const NativeCommandBarIconImage&)>;

// The window's OpenGL uploader.
NativeIconTextureUploader native_gl_icon_texture_uploader();

struct NativeCommandBarIconTextureCache {
  // Filled on first use and kept for the life of the window.
  std::map<NativeCommandBarIconAssetId, NativeUploadedIconTexture> textures;
  NativeIconTextureUploader upload = native_gl_icon_texture_uploader();

  // The texture of the asset, decoded and uploaded the first time; `bytes`
  // stands in for the compiled-in mask (tests give broken ones).
  std::optional<NativeCommandBarIconTexture> texture_for_asset(NativeCommandBarIconAssetId asset);
  std::optional<NativeCommandBarIconTexture> texture_for_asset(NativeCommandBarIconAssetId asset,
                                                               std::span<const unsigned char> bytes);
};

}  // namespace quillmere::native
