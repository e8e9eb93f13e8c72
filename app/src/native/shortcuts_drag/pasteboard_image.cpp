/*
 * Gives the bytes that another program pastes as a picture. A file that starts with the PNG
 * signature is returned as it was read; another one goes from its encoded bytes to RGBA pixels by
 * stb_image, through an EXIF turn if it needs one, and into encode_png. Buffers are dropped once
 * the next one is filled, to keep the peak memory low. A failed read, decode or encode gives none.
 */
#include "native/shortcuts_drag/pasteboard_image.h"

#include <png.h>
#include <stb_image.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include "model/file_kind.h"
#include "native/preview_details/capped_picture.h"
#include "platform/bounded_file.h"

namespace quillmere::native {

namespace {

constexpr std::string_view png_signature{"\x89PNG\r\n\x1a\n", 8};

struct PngOutput {
  std::string bytes;
  bool too_large = false;
};

// png_error does not return: it jumps to the setjmp in encode_png, so the append runs only while
// the total stays within the limit.
void append_png_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (output->bytes.size() + size > native_pasteboard_image_byte_limit) {
    output->too_large = true;
    png_error(png, "the picture's PNG data is too large");
  }
  output->bytes.append(reinterpret_cast<const char*>(data), size);
}

// Given null instead of this, libpng would use its own flush, which takes the io pointer for a
// FILE.
void flush_nothing(png_structp) {}

// RGBA rows as PNG, row by row, so that only the output grows beside the
// pixels; fast compression, since a program waits for it.
std::optional<std::string> encode_png(const stbi_uc* pixels, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  PngOutput output;
  // Errors inside libpng land here. The output is built before this point, so the jump skips no
  // destructor of it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, &output, append_png_bytes, flush_nothing);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int row = 0; row < height; ++row) {
    png_write_row(png, const_cast<png_bytep>(pixels + stride * static_cast<std::size_t>(row)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(output.bytes);
}

}  // namespace

bool native_pasteboard_offers_image(const std::filesystem::path& path) {
  return FileKind::from_path(path, false) == FileKind::Image;
}

std::optional<std::string> native_pasteboard_png_for_file(const std::filesystem::path& path) {
  platform::SysResult<std::string> bytes = platform::read_regular_file(path, native_pasteboard_image_byte_limit);
  if (!bytes) return std::nullopt;
  if (bytes->starts_with(png_signature)) return std::move(*bytes);

  const auto* data = reinterpret_cast<const stbi_uc*>(bytes->data());
  const int length = static_cast<int>(bytes->size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0) {
    return std::nullopt;
  }
  // The size comes from the header alone, so an oversized picture is refused before its pixels are
  // allocated. The product is 64-bit: 60000 by 40000 is 2.4 billion, more than a 32-bit int holds.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > native_pasteboard_image_pixel_limit) {
    return std::nullopt;
  }
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                   stbi_image_free);
  if (!pixels) return std::nullopt;
  // A camera stores its photos as the sensor saw them and names the turn
  // that stands them upright; the pasted picture is the upright one, as the
  // preview shows it.
  const int orientation = native_jpeg_exif_orientation(*bytes);
  // The orientation was the last thing read from the file's bytes; data points into them and must
  // not be used from here on.
  bytes->clear();
  bytes->shrink_to_fit();
  // 1 means already upright, and values outside 1 to 8 are treated the same.
  if (orientation <= 1 || orientation > 8) return encode_png(pixels.get(), width, height);
  const std::size_t byte_count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  NativeColorImage stored{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                          std::vector<std::uint8_t>(pixels.get(), pixels.get() + byte_count)};
  pixels.reset();
  const NativeColorImage upright = native_apply_exif_orientation(stored, orientation);
  stored = {};
  // A quarter turn swaps the sides, 4000 by 3000 becoming 3000 by 4000, so the size is the turned
  // picture's.
  return encode_png(upright.rgba.data(), static_cast<int>(upright.width), static_cast<int>(upright.height));
}

}  // namespace quillmere::native
