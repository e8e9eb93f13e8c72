#pragma once
// A picture as the interface uploads it: unpremultiplied 8-bit RGBA, rows
// top to bottom without padding.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillmere::native {

struct NativeColorImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  std::size_t pixel_count() const { return static_cast<std::size_t>(width) * height; }
  bool operator==(const NativeColorImage&) const = default;
};

}  // namespace quillmere::native
