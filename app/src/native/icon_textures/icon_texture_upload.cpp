/*
 * Turns a PNG mask's bytes into a texture the toolkit can draw: decoding gives straight RGBA,
 * whitening overwrites the colours in place, and the uploader hands the pixels to OpenGL. The
 * uploader inspects the pixels themselves to choose between an alpha-only and a full RGBA upload,
 * so nobody has to tell it whether a picture was whitened. A failed decode or upload gives none.
 */
#include "native/icon_textures/icon_texture_upload.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "shell/window_textures.h"

namespace quillmere::native {

std::optional<NativeColorImage> native_decode_icon_png(std::span<const unsigned char> png) {
  if (png.size() < 8 || png.size() > INT_MAX) return std::nullopt;
  // libpng inflates a 512-pixel mask about three times as fast as stb_image,
  // and the first frame decodes several.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  NativeColorImage decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  // Row stride 0 has libpng pack the rows without gaps, which the four-byte steps below rely on.
  if (png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr) == 0 || decoded.pixel_count() == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return decoded;
}

void native_whiten_icon_image(NativeColorImage& image) {
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 255;
  }
}

bool native_icon_image_is_white(const NativeColorImage& image) {
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    if ((image.rgba[i] & image.rgba[i + 1] & image.rgba[i + 2]) != 255) return false;
  }
  // An empty picture passes the loop without a mismatch, yet does not count as white.
  return !image.rgba.empty();
}

NativeIconUploader native_gl_icon_uploader() {
  return [](const std::string&, const NativeColorImage& image) -> std::optional<NativeUploadedIcon> {
    if (SDL_GL_GetCurrentContext() == nullptr) return std::nullopt;
    std::shared_ptr<const shell::WindowTexture> texture;
    if (native_icon_image_is_white(image)) {
      std::vector<std::uint8_t> alpha(image.pixel_count());
      for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = image.rgba[i * 4 + 3];
      texture = shell::WindowTexture::upload_white(image.width, image.height, alpha.data());
    } else {
      texture = shell::WindowTexture::upload(image.width, image.height, image.rgba.data());
    }
    if (!texture) return std::nullopt;
    // The id is read here, before the next line moves the texture into the keeper; the handle
    // itself owns nothing.
    const NativeIconTexture handle{reinterpret_cast<ImTextureID>(texture->id()),
                                   ImVec2(static_cast<float>(image.width), static_cast<float>(image.height))};
    return NativeUploadedIcon{handle, std::move(texture)};
  };
}

}  // namespace quillmere::native
