#pragma once
// The icon the desktop's icon theme shows for a file's type, as a picture
// of at most size x size pixels.

#include <cstdint>
#include <filesystem>
#include <string>

#include "io_error.h"
#include "native/preview_details/color_image.h"

namespace quillmere::native {

struct NativeThemeIconPicture {
  NativeColorImage image;
  // The PNG file's own bytes when the image is that file unchanged (an icon
  // already at or below the size); empty when it was drawn or resized.
  std::string png_bytes;
};

// The theme's PNG nearest at or above the size (larger ones resized with
// Lanczos3 to exactly size x size), else its SVG drawn at size x size.
// NotFound "no icon in the icon theme for {path}" when the theme has none.
Result<NativeThemeIconPicture> native_theme_icon_picture(const std::filesystem::path& source, bool is_folder,
                                                         std::uint32_t size);

}  // namespace quillmere::native
