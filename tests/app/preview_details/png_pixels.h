/*
 * Brings both sides of a picture comparison into one form, four bytes per pixel row by row, so
 * that a decoded PNG can be checked against another one or against a builder's Picture, and a
 * failure names the pixel.
 */
#pragma once
// PNG bytes decoded to RGBA (stb_image) so that two encoders' outputs can be
// compared pixel by pixel.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/preview_details/icon_builder.h"

namespace quillmere::testing {

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool operator==(const Decoded&) const = default;
};

// Equal sizes and pixels; else the size or the first pixel that differs.
inline ::testing::AssertionResult same_pixels(const Decoded& a, const Decoded& b) {
  // Sizes come first because the loop below walks a.rgba alone and reads b.rgba at the same
  // offsets.
  if (a.width != b.width || a.height != b.height) {
    return ::testing::AssertionFailure() << a.width << "x" << a.height << " vs " << b.width << "x" << b.height;
  }
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    if (!std::equal(a.rgba.begin() + i, a.rgba.begin() + i + 4, b.rgba.begin() + i)) {
      // i counts bytes: at i = 40 in a picture 4 wide, pixel 10 is column 2 of row 2.
      return ::testing::AssertionFailure()
             << "pixel " << i / 4 % a.width << "," << i / 4 / a.width << ": " << int(a.rgba[i]) << ","
             << int(a.rgba[i + 1]) << "," << int(a.rgba[i + 2]) << "," << int(a.rgba[i + 3]) << " vs " << int(b.rgba[i])
             << "," << int(b.rgba[i + 1]) << "," << int(b.rgba[i + 2]) << "," << int(b.rgba[i + 3]);
    }
  }
  return ::testing::AssertionSuccess();
}

inline Decoded decode_png(const std::string& png) {
  int w = 0, h = 0, n = 0;
  // The last argument asks for four channels whatever the file holds; n only receives the file's
  // own count.
  stbi_uc* pixels =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()), &w, &h, &n, 4);
  // Bytes that do not decode give a 0 by 0 picture without pixels.
  if (pixels == nullptr) return {};
  // The pixels are copied before stb_image's buffer is freed. Starting the product with a size_t
  // keeps it out of int arithmetic.
  Decoded out{w, h, std::vector<std::uint8_t>(pixels, pixels + std::size_t{4} * w * h)};
  stbi_image_free(pixels);
  return out;
}

inline Decoded expected_pixels(const icon::Picture& p) {
  return {static_cast<int>(p.width), static_cast<int>(p.height), p.rgba};
}

inline std::span<const std::uint8_t> span_of(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace quillmere::testing
