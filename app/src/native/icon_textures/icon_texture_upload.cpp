#include "native/icon_textures/icon_texture_upload.h"

#include <SDL.h>
#include <stb_image.h>

#include <climits>

#include "shell/window_textures.h"

namespace quillmere::native {

std::optional<NativeColorImage> native_decode_icon_png(std::span<const unsigned char> png) {
  if (png.size() < 8 || png.size() > INT_MAX) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, STBI_rgb_alpha);
  if (pixels == nullptr) return std::nullopt;
  NativeColorImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.rgba.assign(pixels, pixels + image.pixel_count() * 4);
  stbi_image_free(pixels);
  return image;
}

void native_whiten_icon_image(NativeColorImage& image) {
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 255;
  }
}

NativeIconUploader native_gl_icon_uploader() {
  return [](const std::string&, const NativeColorImage& image) -> std::optional<NativeUploadedIcon> {
    if (SDL_GL_GetCurrentContext() == nullptr) return std::nullopt;
    std::shared_ptr<const shell::WindowTexture> texture =
        shell::WindowTexture::upload(image.width, image.height, image.rgba.data());
    if (!texture) return std::nullopt;
    const NativeIconTexture handle{reinterpret_cast<ImTextureID>(texture->id()),
                                   ImVec2(static_cast<float>(image.width), static_cast<float>(image.height))};
    return NativeUploadedIcon{handle, std::move(texture)};
  };
}

}  // namespace quillmere::native
