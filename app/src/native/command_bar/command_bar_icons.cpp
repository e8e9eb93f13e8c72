#include "native/command_bar/command_bar_icons.h"

#include <stb_image.h>

#include <climits>

#include "shell/window_textures.h"

namespace quillmere::native {

std::string_view native_command_bar_icon_asset_name(NativeCommandBarIconAssetId asset) {
  using A = NativeCommandBarIconAssetId;
  switch (asset) {
    case A::New: return "New";
    case A::Cut: return "Cut";
    case A::Copy: return "Copy";
    case A::Paste: return "Paste";
    case A::Rename: return "Rename";
    case A::Share: return "Share";
    case A::Delete: return "Delete";
    case A::View: return "View";
    case A::Filter: return "Filter";
    case A::More: return "More";
  }
  return "New";
}

std::optional<NativeCommandBarIconImage> native_decode_white_icon_mask(std::span<const unsigned char> png) {
  if (png.empty() || png.size() > INT_MAX) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, STBI_rgb_alpha);
  if (pixels == nullptr) return std::nullopt;
  NativeCommandBarIconImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 255;
  }
  return image;
}

NativeIconTextureUploader native_gl_icon_texture_uploader() {
  return [](const std::string&, const NativeCommandBarIconImage& image) -> std::optional<NativeUploadedIconTexture> {
    std::shared_ptr<shell::WindowTexture> texture =
        shell::WindowTexture::upload(image.width, image.height, image.rgba.data());
    if (!texture) return std::nullopt;
    NativeCommandBarIconTexture handle{reinterpret_cast<ImTextureID>(texture->id()), image.width, image.height};
    return NativeUploadedIconTexture{handle, std::move(texture)};
  };
}

std::optional<NativeCommandBarIconTexture> NativeCommandBarIconTextureCache::texture_for_asset(
    NativeCommandBarIconAssetId asset) {
  return texture_for_asset(asset, native_command_bar_icon_png(asset));
}

std::optional<NativeCommandBarIconTexture> NativeCommandBarIconTextureCache::texture_for_asset(
    NativeCommandBarIconAssetId asset, std::span<const unsigned char> bytes) {
  if (const auto found = textures.find(asset); found != textures.end()) return found->second.texture;
  // Nothing is kept on a failure: the next frame tries again.
  std::optional<NativeCommandBarIconImage> image = native_decode_white_icon_mask(bytes);
  if (!image || !upload) return std::nullopt;
  std::optional<NativeUploadedIconTexture> uploaded =
      upload("command-bar-icon:" + std::string(native_command_bar_icon_asset_name(asset)), *image);
  if (!uploaded) return std::nullopt;
  return textures.emplace(asset, std::move(*uploaded)).first->second.texture;
}

}  // namespace quillmere::native
