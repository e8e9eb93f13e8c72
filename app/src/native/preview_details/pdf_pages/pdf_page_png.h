#pragma once
// Pictures of PDF pages for the thumbnail cache: one page, its crop box
// turned by the page's rotation, drawn on white so that its longer side is
// the requested size.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "io_error.h"
#include "native/navigation/thumbnail_request.h"
#include "native/preview_details/color_image.h"

namespace quillmere::native {

// The pixel size of a page whose crop box is width x height points, turned
// by `rotation` degrees (any whole number, negative ones included), fitted so
// its longer side is `size`. InvalidData "PDF page {number} has an empty page
// box" when a turned side is not above 0.
Result<std::pair<std::uint32_t, std::uint32_t>> native_pdf_page_pixel_size(double width, double height, int rotation,
                                                                           std::uint32_t size, std::size_t page_index);

// The page drawn at the size above. InvalidData "PDF could not be opened:
// {path}" (not a PDF, damaged, or locked by a password); InvalidInput "PDF
// page {number} is out of range: {path}".
Result<NativeColorImage> native_render_pdf_page(const std::filesystem::path& source, std::size_t page_index,
                                                std::uint32_t size);

// The same for a document already read; `source` names it in messages.
Result<NativeColorImage> native_render_pdf_page_from_bytes(std::string bytes, const std::filesystem::path& source,
                                                           std::size_t page_index, std::uint32_t size);

// The page of the request as PNG bytes, also written to its output path.
Result<std::string> generate_pdf_page_png(const NativeThumbnailRequest& request, std::size_t page_index);

}  // namespace quillmere::native
