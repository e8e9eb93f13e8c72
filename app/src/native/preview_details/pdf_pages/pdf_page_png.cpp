/*
 * Turns one page of a PDF into an RGBA picture and, for the thumbnail cache, into a PNG file. A
 * request goes through four steps: make the output folder, read and draw the page, encode the
 * pixels, write the file; the first failure ends it and is handed back. Drawing from a path is a
 * thin layer over drawing from bytes, so both share the page lookup, the size calculation and the
 * messages. Page indexes count from 0, while messages show them from 1.
 */
#include "native/preview_details/pdf_pages/pdf_page_png.h"

#include <algorithm>
#include <cmath>

#include "native/preview_details/png_encoding.h"
#include "native/preview_details/thumbnail_files.h"
#include "platform/pdf_document.h"
#include "text/utf8.h"

namespace quillmere::native {

Result<std::pair<std::uint32_t, std::uint32_t>> native_pdf_page_pixel_size(double width, double height, int rotation,
                                                                           std::uint32_t size, std::size_t page_index) {
  // Euclidean: a page turned by -90 degrees lies as one turned by 270.
  const int turned = ((rotation % 180) + 180) % 180;
  // A quarter turn swaps the sides: -90 gives (-90 + 180) % 180 = 90, and 270 gives 90 too. Angles
  // that are not quarter turns leave the sides as they are.
  const double shown_width = turned == 90 ? height : width;
  const double shown_height = turned == 90 ? width : height;
  // Written as a negated test so that a NaN side is refused along with zero and negative ones. It
  // also keeps the division below from dividing by zero.
  if (!(shown_width > 0) || !(shown_height > 0)) {
    return fail(ErrorKind::InvalidData, "PDF page " + std::to_string(page_index + 1) + " has an empty page box");
  }
  // The longer side is the same before and after the turn, so the unturned sides serve here. A 612
  // x 792 page turned by 90 at size 256 has scale 256 / 792 and becomes 256 x 198. A size of 0
  // counts as 1.
  const double scale = std::max<std::uint32_t>(size, 1) / std::fmax(width, height);
  const auto pixels = [&](double length) {
    // The lower bound keeps a very narrow page at least one pixel wide where rounding would give
    // 0.
    return static_cast<std::uint32_t>(std::clamp(std::round(scale * length), 1.0, 1e6));
  };
  return std::pair{pixels(shown_width), pixels(shown_height)};
}

Result<NativeColorImage> native_render_pdf_page(const std::filesystem::path& source, std::size_t page_index,
                                                std::uint32_t size) {
  auto bytes = native_read_source_file(source);
  if (!bytes) {
    // A missing file keeps its own error, so callers can tell it from a file that exists but
    // cannot be read.
    if (bytes.error().kind() == ErrorKind::NotFound) return std::unexpected(bytes.error());
    return fail(ErrorKind::InvalidData, "PDF could not be opened: " + lossy_utf8(source.native()));
  }
  return native_render_pdf_page_from_bytes(std::move(*bytes), source, page_index, size);
}

Result<NativeColorImage> native_render_pdf_page_from_bytes(std::string bytes, const std::filesystem::path& source,
                                                           std::size_t page_index, std::uint32_t size) {
  const std::string shown_path = lossy_utf8(source.native());
  auto document = platform::PdfDocument::from_bytes(std::move(bytes));
  if (!document) return fail(ErrorKind::InvalidData, "PDF could not be opened: " + shown_path);
  const auto box = document->page_box(page_index);
  if (!box) {
    return fail(ErrorKind::InvalidInput,
                "PDF page " + std::to_string(page_index + 1) + " is out of range: " + shown_path);
  }
  auto pixel_size = native_pdf_page_pixel_size(box->width, box->height, box->rotation, size, page_index);
  if (!pixel_size) return std::unexpected(pixel_size.error());
  auto pixels = document->render_page(page_index, pixel_size->first, pixel_size->second);
  if (!pixels) {
    return fail(ErrorKind::Other, "PDF page " + std::to_string(page_index + 1) + " could not be drawn: " + shown_path);
  }
  return NativeColorImage{pixel_size->first, pixel_size->second, std::move(*pixels)};
}

Result<std::string> generate_pdf_page_png(const NativeThumbnailRequest& request, std::size_t page_index) {
  // Done before the costly drawing, so an unusable folder ends the request early.
  if (auto made = native_create_cache_folder(request.output_dir); !made) return std::unexpected(made.error());
  auto image = native_render_pdf_page(request.source, page_index, request.size);
  if (!image) return std::unexpected(image.error());
  auto png = native_encode_png(*image);
  if (!png) return std::unexpected(png.error());
  // A failed write fails the whole request, even though the PNG bytes are already complete.
  if (auto written = native_write_cache_file(request.output_path, *png); !written) {
    return std::unexpected(written.error());
  }
  return std::move(*png);
}

}  // namespace quillmere::native
