/*
 * Turns one file into a picture and leaves it as a PNG in the output folder. The output path is
 * worked out first, then draw picks a renderer, then the picture is encoded and written; the first
 * error ends the run. The bytes come from input, while source supplies the extension, the theme
 * icon and the path in error text. The picture is returned only once its PNG has been written.
 */
#include "native/preview_details/quicklook_generator.h"

#include "native/preview_details/capped_picture.h"
#include "native/preview_details/pdf_pages/pdf_page_png.h"
#include "native/preview_details/png_encoding.h"
#include "native/preview_details/svg_picture.h"
#include "native/preview_details/theme_icon_picture.h"
#include "native/preview_details/thumbnail_files.h"
#include "native/preview_details/thumbnail_requests.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

bool has_extension(const std::filesystem::path& path, std::string_view wanted) {
  const auto extension = path_extension_view(path);
  return extension && equals_ignoring_ascii_case(*extension, wanted);
}

// The order of the tests decides: an svg extension wins before any content is looked at, then a
// PDF by its first bytes or its extension, then a sniffed picture format, and last the icon. A PDF
// named notes.txt is therefore drawn as its page 0.
Result<NativeColorImage> draw(const std::filesystem::path& input, const std::filesystem::path& source,
                              std::uint32_t size) {
  if (has_extension(source, "svg")) {
    auto text = native_read_source_file(input);
    if (!text) return std::unexpected(text.error());
    return native_render_svg(*text, source, size, NativeSvgFit::LongerSide);
  }
  auto bytes = native_read_source_file(input);
  if (!bytes) return std::unexpected(bytes.error());
  if (bytes->starts_with("%PDF-") || has_extension(source, "pdf")) {
    return native_render_pdf_page_from_bytes(std::move(*bytes), source, 0, size);
  }
  if (native_sniff_picture_format(*bytes)) return native_decode_capped_picture(*bytes, size);
  bytes->clear();
  auto icon = native_theme_icon_picture(source, false, size);
  if (!icon) return std::unexpected(icon.error());
  return std::move(icon->image);
}

}  // namespace

Result<NativeColorImage> native_generate_quicklook_picture(const std::filesystem::path& input,
                                                           const std::filesystem::path& source, std::uint32_t size,
                                                           const std::filesystem::path& output_folder) {
  auto output = native_quicklook_thumbnail_output_path(output_folder, input);
  if (!output) return std::unexpected(output.error());
  auto image = draw(input, source, size);
  if (!image) {
    // Only InvalidData gets the source path put before its message; other kinds go back unchanged.
    if (image.error().kind() != ErrorKind::InvalidData) return std::unexpected(image.error());
    return fail(ErrorKind::InvalidData,
                "thumbnail failed for " + lossy_utf8(source.native()) + ": " + image.error().message());
  }
  auto png = native_encode_png(*image);
  if (!png) return std::unexpected(png.error());
  if (auto written = native_write_cache_file(*output, *png); !written) return std::unexpected(written.error());
  return image;
}

}  // namespace quillmere::native
