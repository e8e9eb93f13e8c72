#pragma once
// Built-in icons as textures: a mask's PNG decoded into straight RGBA,
// whitened (red, green and blue 255, alpha kept) so the drawing code tints
// it with any colour, and uploaded through an uploader that tests replace
// (the window's uploads to OpenGL: linear filtering, clamped edges, no
// mipmaps).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "native/preview_details/color_image.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

// None when the bytes are not a PNG image.
std::optional<NativeColorImage> native_decode_icon_png(std::span<const unsigned char> png);
void native_whiten_icon_image(NativeColorImage& image);
// Every pixel's red, green and blue are 255 (a whitened mask): the window
// uploads only its alpha.
bool native_icon_image_is_white(const NativeColorImage& image);

// An uploaded texture: what the toolkit draws with, and what keeps the GPU
// texture alive (dropping it frees the texture).
struct NativeUploadedIcon {
  NativeIconTexture texture;
  std::shared_ptr<const void> keeper;
};
using NativeIconUploader =
    std::function<std::optional<NativeUploadedIcon>(const std::string& name, const NativeColorImage& image)>;

// The window's uploader; none while no GL context is current.
NativeIconUploader native_gl_icon_uploader();

}  // namespace quillmere::native
