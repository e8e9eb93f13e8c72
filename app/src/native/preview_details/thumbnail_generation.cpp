/*
 * Turns a thumbnail request into a decoded picture, trying the cached file first and then one of
 * three makers: resource, icon or preview. A cache miss is an empty optional and simply falls
 * through, while a failure in a maker ends the call with its error. Previews are built in a
 * temporary folder inside the output folder, whose destructor clears up on every early return. The
 * icon and Quick Look paths hand back the picture they already hold in memory, whereas the HTML
 * and resource paths decode the PNG that was made for them.
 */
#include "native/preview_details/thumbnail_generation.h"

#include <system_error>

#include "native/preview_details/capped_picture.h"
#include "native/preview_details/html_thumbnail.h"
#include "native/preview_details/pdf_pages/pdf_page_png.h"
#include "native/preview_details/png_encoding.h"
#include "native/preview_details/quicklook_generator.h"
#include "native/preview_details/theme_icon_picture.h"
#include "native/preview_details/thumbnail_files.h"
#include "native/preview_details/thumbnail_requests.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

// Looks at the entry itself without following links, so a link whose target is gone still counts
// as existing.
bool entry_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error)) && !error;
}

Result<NativeColorImage> decode_png_bytes(std::string_view bytes) {
  auto image = native_decode_capped_picture(bytes, 0);
  if (!image) return fail(ErrorKind::InvalidData, image.error().message());
  return image;
}

// Success reported by a renderer is not enough: the file must also decode. A damaged file is
// deleted by the reader and gives the same message as an absent one.
Result<NativeColorImage> read_generated(const std::filesystem::path& path, std::string_view missing_message) {
  if (auto image = native_read_cached_thumbnail_image(path)) return std::move(*image);
  return fail(ErrorKind::Other, std::string(missing_message));
}

std::unexpected<IoError> unsupported_resource() {
  return fail(ErrorKind::Unsupported, "Windows icon resources cannot be read");
}

// Needs request.resource to be set, since it is dereferenced unchecked; the caller tests it. Each
// kind of resource goes to its own generator, and the PNG bytes that come back are decoded here
// rather than read again from the output path.
Result<NativeColorImage> generate_resource(const NativeThumbnailRequest& request,
                                           const NativeIconResourceGenerators& generators) {
  const Result<std::string> png = std::visit(
      [&](const auto& value) -> Result<std::string> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, NativeThumbnailIcoIndex>) {
          if (!generators.ico_index) return unsupported_resource();
          return generators.ico_index(request, value.index);
        } else if constexpr (std::is_same_v<T, NativeThumbnailPeIconIndex>) {
          if (!generators.pe_icon_group) return unsupported_resource();
          return generators.pe_icon_group(request, value.index);
        } else if constexpr (std::is_same_v<T, NativeThumbnailPeIconResource>) {
          if (!generators.pe_icon_group_resource) return unsupported_resource();
          return generators.pe_icon_group_resource(request, value.id);
        } else {
          return generate_pdf_page_png(request, value.index);
        }
      },
      *request.resource);
  if (!png) return std::unexpected(png.error());
  return decode_png_bytes(*png);
}

Result<NativeColorImage> generate_icon(const NativeThumbnailRequest& request) {
  if (auto made = native_create_cache_folder(request.output_dir); !made) return std::unexpected(made.error());
  std::error_code error;
  // An error leaves this false, so a source that cannot be examined is given the icon of a file,
  // not of a folder.
  const bool folder = std::filesystem::is_directory(request.source, error);
  auto icon = native_theme_icon_picture(request.source, folder, request.size);
  if (!icon) return std::unexpected(icon.error());
  std::string bytes = std::move(icon->png_bytes);
  // The theme may supply a finished PNG, which is stored as it is; only without one is the picture
  // encoded.
  if (bytes.empty()) {
    auto encoded = native_encode_png(icon->image);
    if (!encoded) return std::unexpected(encoded.error());
    bytes = std::move(*encoded);
  }
  if (auto written = native_write_cache_file(request.output_path, bytes); !written) {
    return std::unexpected(written.error());
  }
  return std::move(icon->image);
}

// The SVG to draw: the source, or a copy without its fixed size.
Result<std::filesystem::path> prepare_svg_input(const std::filesystem::path& source,
                                                const std::filesystem::path& folder) {
  auto text = native_read_source_file(source);
  if (!text) return std::unexpected(text.error());
  if (!is_valid_utf8(*text)) return fail(ErrorKind::InvalidData, "stream did not contain valid UTF-8");
  std::string stripped = native_svg_stripped_intrinsic_size(*text);
  // Nothing was removed, so the source can be drawn directly and no copy is needed.
  if (stripped == *text) return source;
  auto stem = path_file_stem(source);
  // The stem goes into the name of the copy, so one that is not UTF-8 is replaced. A stem of
  // "logo" gives ".zqm-svgfit-logo.svg".
  if (!stem || !is_valid_utf8(*stem)) stem = "svg";
  const std::filesystem::path copy = folder / native_fit_file_name(".zqm-svgfit-" + *stem, ".svg");
  if (auto written = native_write_cache_file(copy, stripped); !written) return std::unexpected(written.error());
  return copy;
}

Result<NativeColorImage> generate_preview(const NativeThumbnailRequest& request,
                                          const NativeThumbnailGenerationTools& tools) {
  if (entry_exists(request.output_path)) {
    if (auto image = native_read_cached_thumbnail_image(request.output_path)) return std::move(*image);
  }
  if (auto made = native_create_cache_folder(request.output_dir); !made) return std::unexpected(made.error());
  // Placed inside the output folder so that the finished thumbnail can be renamed to its final
  // path without crossing file systems.
  auto temporary = NativeThumbnailTemporaryFolder::create(request.output_dir);
  if (!temporary) return std::unexpected(temporary.error());

  std::filesystem::path input = request.source;
  const auto extension = path_extension_view(request.source);
  if (extension && equals_ignoring_ascii_case(*extension, "svg")) {
    auto prepared = prepare_svg_input(request.source, temporary->path());
    if (!prepared) return std::unexpected(prepared.error());
    input = std::move(*prepared);
  }

  if (native_path_is_html(request.source)) {
    auto prepared = native_prepare_html_input(request.source, temporary->path());
    if (!prepared) return std::unexpected(prepared.error());
    // A renderer named in the tools wins; the lookup, which can fail, runs only when that path is
    // empty.
    std::filesystem::path renderer = tools.html_renderer;
    if (renderer.empty()) {
      auto found = native_html_renderer_program();
      if (!found) return std::unexpected(found.error());
      renderer = std::move(*found);
    }
    auto made =
        generate_quicklook_thumbnail(temporary->path(), *prepared, request, renderer, tools.renderer_time_limit);
    // Removed before the result is examined, so the renderer's work must already be at
    // request.output_path by now; that is where it is read from.
    temporary->remove();
    if (!made) return std::unexpected(made.error());
    return read_generated(request.output_path, "HTML renderer did not create a valid PNG");
  }

  auto image = native_generate_quicklook_picture(input, request.source, request.size, temporary->path());
  if (!image) return std::unexpected(image.error());
  // The expected name follows the file that was drawn, not the source: for an SVG copy it is the
  // copy's name plus ".png". "photo.jpg" drawn directly gives "photo.jpg.png".
  auto made = native_quicklook_thumbnail_output_path(temporary->path(), input);
  if (!made) return std::unexpected(made.error());
  if (!entry_exists(*made)) {
    return fail(ErrorKind::Other,
                "the thumbnail generator did not create the expected thumbnail for " + lossy_utf8(request.source.native()));
  }
  std::error_code moved;
  // The picture is returned only once its PNG is in the cache; a failed rename discards it and
  // reports the error.
  std::filesystem::rename(*made, request.output_path, moved);
  if (moved) return fail_code(moved);
  temporary->remove();
  return image;
}

}  // namespace

Result<NativeColorImage> generate_thumbnail_color_image(const NativeThumbnailRequest& request,
                                                        const NativeThumbnailGenerationTools& tools) {
  if (entry_exists(request.output_path)) {
    if (auto image = native_read_cached_thumbnail_image(request.output_path)) return std::move(*image);
  }
  // Tested before the mode, so a request in Icon mode that names a resource gets that resource and
  // not the theme's icon.
  if (request.resource) return generate_resource(request, tools.icon_resources);
  if (request.mode == NativeThumbnailMode::Icon) return generate_icon(request);
  return generate_preview(request, tools);
}

}  // namespace quillmere::native
