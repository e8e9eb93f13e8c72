#pragma once
// Pictures, image files and PDF documents made by the tests themselves.

#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "native/preview_details/color_image.h"
#include "native/preview_details/png_encoding.h"

namespace quillmere::native::testing {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

inline NativeColorImage solid_image(std::uint32_t width, std::uint32_t height, Rgba colour) {
  NativeColorImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::size_t i = 0; i < image.pixel_count(); ++i) {
    image.rgba[i * 4 + 0] = colour.r;
    image.rgba[i * 4 + 1] = colour.g;
    image.rgba[i * 4 + 2] = colour.b;
    image.rgba[i * 4 + 3] = colour.a;
  }
  return image;
}

inline Rgba pixel(const NativeColorImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Within `tolerance` in every channel.
inline bool near(Rgba got, Rgba want, int tolerance = 12) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

inline std::string describe(Rgba c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) +
         ")";
}

inline std::string png_bytes(const NativeColorImage& image) { return native_encode_png(image).value(); }

inline std::string jpeg_bytes(const NativeColorImage& image, bool progressive = false, int quality = 92) {
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, image.rgba.data(), static_cast<int>(image.width), 0, static_cast<int>(image.height), TJPF_RGBA, &out,
              &size, TJSAMP_420, quality, TJFLAG_FASTDCT | (progressive ? TJFLAG_PROGRESSIVE : 0));
  std::string bytes(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

// The JPEG with an EXIF segment that carries one orientation value, put
// right after the start-of-image marker.
inline std::string with_exif_orientation(const std::string& jpeg, int orientation) {
  std::string tiff = std::string("MM\0\x2A\0\0\0\x08", 8);  // big-endian, IFD0 at 8
  tiff += std::string("\0\x01", 2);                         // one entry
  tiff += std::string("\x01\x12\0\x03\0\0\0\x01", 8);       // Orientation, SHORT, count 1
  tiff += std::string(1, '\0') + std::string(1, static_cast<char>(orientation)) + std::string(2, '\0');
  tiff += std::string(4, '\0');  // no next IFD
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  const std::size_t length = payload.size() + 2;
  std::string segment = "\xFF\xE1";
  segment.push_back(static_cast<char>(length >> 8));
  segment.push_back(static_cast<char>(length & 0xff));
  return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// A PNG written row by row with libpng: grey at `depth` bits or RGBA8,
// optionally interlaced; `row(y, out)` fills each row's bytes.
template <class RowFiller>
std::string png_by_rows(std::uint32_t width, std::uint32_t height, bool grey, int depth, bool interlaced,
                        RowFiller row) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, width, height, depth, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGBA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  const std::size_t row_bytes = grey ? (static_cast<std::size_t>(width) * depth + 7) / 8 : width * 4u;
  std::vector<std::uint8_t> buffer(row_bytes);
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < height; ++y) {
      row(y, buffer.data());
      png_write_row(png, buffer.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// Only the signature and an IHDR chunk declaring the size: enough for a
// decoder to learn the size, nothing to decode.
std::string png_header_only(std::uint32_t width, std::uint32_t height);

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct PdfPage {
  double width = 595;  // points (A4)
  double height = 842;
  int rotate = 0;        // the /Rotate entry
  Rgba fill{255, 0, 0};  // a rectangle over the left half of the page
  bool painted = true;
};

// A PDF whose pages carry a filled rectangle over their left half.
std::string pdf_bytes(const std::vector<PdfPage>& pages);

// An image file made by ImageMagick's convert from a PNG (GIF, BMP, CMYK
// JPEG...); empty when convert fails.
std::string converted_with_imagemagick(const NativeColorImage& image, const std::string& format,
                                       const std::vector<std::string>& options = {});

}  // namespace quillmere::native::testing
