#pragma once
// PNG files of the thumbnail cache: 8-bit RGBA, written with libpng.

#include <string>

#include "io_error.h"
#include "native/preview_details/color_image.h"

namespace quillmere::native {

// The picture as PNG bytes; InvalidData with libpng's message on failure.
Result<std::string> native_encode_png(const NativeColorImage& image);

}  // namespace quillmere::native
