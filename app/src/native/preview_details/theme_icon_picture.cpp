/*
 * Finds the theme's icon for a file, reads it and turns it into a picture. Scalable icons are
 * drawn as SVG at the requested size; the rest are decoded and resized only when too large. A
 * failed step returns its error at once.
 */
#include "native/preview_details/theme_icon_picture.h"

#include <algorithm>

#include "native/preview_details/capped_picture.h"
#include "native/preview_details/lanczos_resize.h"
#include "native/preview_details/svg_picture.h"
#include "native/preview_details/thumbnail_files.h"
#include "platform/theme_icons.h"
#include "text/utf8.h"

namespace quillmere::native {

Result<NativeThemeIconPicture> native_theme_icon_picture(const std::filesystem::path& source, bool is_folder,
                                                         std::uint32_t size) {
  // Raised before the lookup, so that finding, drawing and resizing all work with the same size.
  size = std::max<std::uint32_t>(size, 1);
  const auto icon = platform::find_theme_icon_for_file(source, is_folder, size);
  if (!icon) return fail(ErrorKind::NotFound, "no icon in the icon theme for " + lossy_utf8(source.native()));
  auto bytes = native_read_source_file(icon->path);
  if (!bytes) return std::unexpected(bytes.error());
  if (icon->scalable) {
    auto drawn = native_render_svg(*bytes, icon->path, size, NativeSvgFit::Square);
    if (!drawn) return std::unexpected(drawn.error());
    return NativeThemeIconPicture{std::move(*drawn), {}};
  }
  auto image = native_decode_capped_picture(*bytes, 0);
  if (!image) return std::unexpected(image.error());
  // One side over the limit is enough: at size 48 a 64x64 icon is resized, while a 32x32 one keeps
  // its pixels and is not enlarged.
  if (image->width > size || image->height > size) {
    return NativeThemeIconPicture{native_lanczos3_resize(*image, size, size), {}};
  }
  return NativeThemeIconPicture{std::move(*image), std::move(*bytes)};
}

}  // namespace quillmere::native
