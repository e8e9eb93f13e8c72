// [SECTION] PNG payloads
// [SECTION] The decoder table and the shared header tests
// [SECTION] Pixels, the AND mask and the chain
// [SECTION] RLE8 and RLE4

#include "native/preview_details/icon_decode/dib_decode.h"

#include <algorithm>
#include <array>

#include "native/preview_details/icon_decode/png_encode.h"
#include "native/shortcuts_drag/lnk_bytes.h"

namespace quillmere::native {

namespace {

// [SECTION] PNG payloads

constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool is_png(std::span<const std::uint8_t> payload) {
  // The length test comes first because std::equal reads eight bytes of the payload without a
  // bound of its own.
  return payload.size() > 7 && std::equal(png_signature.begin(), png_signature.end(), payload.begin());
}

std::uint32_t big_endian_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

// Passed on unchanged, but only after its header shows a size a thumbnail
// can be made from: the image is decoded later at its own size.
Result<std::string> checked_png(std::span<const std::uint8_t> payload) {
  // The signature, the chunk length and the chunk type take 16 bytes; width and height follow as
  // big-endian numbers at 16 and 20, so 24 bytes are needed.
  if (payload.size() < 24) return native_fail_truncated();
  if (big_endian_u32(payload, 16) > native_icon_png_side_limit ||
      big_endian_u32(payload, 20) > native_icon_png_side_limit) {
    return native_fail_invalid("ICO PNG image is too large");
  }
  return std::string(reinterpret_cast<const char*>(payload.data()), payload.size());
}

// [SECTION] The decoder table and the shared header tests

enum class DibLayout { Bgra32, Bgr24, Indexed8, Rle8, Rle4, Indexed4, Indexed1, Rgb565, Rgb555 };

// One row of the decoder table. The bit count and compression must both equal the header's, and no
// two rows share the same pair, so at most one row fits a given header. Rows that read the colour
// count at offset 32 need 36 header bytes; the others stop after the compression field at 20.
struct DibFormat {
  DibLayout layout;
  std::uint16_t bits;
  std::uint32_t compression;
  std::uint64_t header_length;  // the header bytes the decoder reads
  std::uint32_t full_table;     // palette entries when biClrUsed is 0; 0 for no palette
};

// In the order they are tried.
constexpr std::array<DibFormat, 9> dib_formats = {{
    {DibLayout::Bgra32, 32, 0, 20, 0},
    {DibLayout::Bgr24, 24, 0, 20, 0},
    {DibLayout::Indexed8, 8, 0, 36, 256},
    {DibLayout::Rle8, 8, 1, 36, 256},
    {DibLayout::Rle4, 4, 2, 36, 16},
    {DibLayout::Indexed4, 4, 0, 36, 16},
    {DibLayout::Indexed1, 1, 0, 36, 2},
    {DibLayout::Rgb565, 16, 3, 20, 0},
    {DibLayout::Rgb555, 16, 0, 36, 0},
}};

constexpr std::uint64_t dib_header_size = 40;

// All offsets count from the start of the payload. dib_layout fills this in and returns it only
// when the bitmap and its mask lie wholly inside the payload, which the unchecked reads in
// decode_dib depend on.
struct DibImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // of the image: half of biHeight
  std::uint32_t color_count = 0;
  std::uint64_t table_offset = dib_header_size;
  std::uint64_t data_offset = 0;  // the XOR bitmap or the RLE data
  std::uint64_t data_length = 0;
  std::uint64_t mask_offset = 0;
  std::uint64_t row_length = 0;  // of an XOR row
};

// Rounds up to a multiple of four: 6 bytes become 8, and 8 stay 8.
std::uint64_t padded_row(std::uint64_t bytes) { return (bytes + 3) / 4 * 4; }

std::uint64_t xor_row_length(DibLayout layout, std::uint64_t width) {
  switch (layout) {
    case DibLayout::Bgra32: return 4 * width;
    case DibLayout::Bgr24: return padded_row(3 * width);
    case DibLayout::Indexed8: return padded_row(width);
    // Eight pixels fill four bytes, so a width of 9 takes 8 bytes.
    case DibLayout::Indexed4: return (width + 7) / 8 * 4;
    case DibLayout::Indexed1: return (width + 31) / 32 * 4;
    case DibLayout::Rgb565:
    case DibLayout::Rgb555: return padded_row(2 * width);
    case DibLayout::Rle8:
    // Compressed rows have no fixed length; dib_layout takes the data length from the header
    // instead.
    case DibLayout::Rle4: return 0;
  }
  return 0;
}

// One bit per pixel, padded to 32 bits: a width of 32 takes 4 bytes and 33 takes 8.
std::uint64_t and_row_length(std::uint64_t width) { return (width + 31) / 32 * 4; }

Result<DibImage> dib_layout(const NativeLeBytes& bytes, const DibFormat& format, std::uint32_t width,
                            std::uint32_t height) {
  if (bytes.size() < 4) return native_fail_truncated();
  if (bytes.u32_unchecked(0) != dib_header_size) return native_fail_invalid("unsupported ICO DIB header size");
  if (bytes.size() < format.header_length) return native_fail_truncated();
  const auto bi_width = static_cast<std::int32_t>(bytes.u32_unchecked(4));
  const auto bi_height = static_cast<std::int32_t>(bytes.u32_unchecked(8));
  // The stored height covers the colour bitmap and the mask together, so it must be even. Negative
  // heights, which mean top-down rows, are refused; the row arithmetic in decode_dib assumes
  // bottom-up storage.
  if (bi_width < 1 || bi_height < 1 || bi_height % 2 != 0) return native_fail_invalid("unsupported ICO DIB dimensions");
  const std::uint16_t planes = bytes.u16_unchecked(12);
  const std::uint16_t bits = bytes.u16_unchecked(14);
  const std::uint32_t compression = bytes.u32_unchecked(16);
  const bool rle = format.layout == DibLayout::Rle8 || format.layout == DibLayout::Rle4;
  // For RLE the size field at offset 20 is the only source of the data length, so zero is refused.
  // The format test short-circuits that read for rows that promise only 20 header bytes.
  if (planes != 1 || bits != format.bits || compression != format.compression ||
      (rle && bytes.u32_unchecked(20) == 0)) {
    return native_fail_invalid("unsupported ICO DIB pixel format");
  }
  DibImage image;
  if (format.layout == DibLayout::Rgb565) {
    // The three channel masks follow the 40-byte header, beyond what header_length covers, so they
    // need a bounds check of their own.
    if (!bytes.fits(40, 12)) return native_fail_truncated();
    if (bytes.u32_unchecked(40) != 0xF800 || bytes.u32_unchecked(44) != 0x07E0 || bytes.u32_unchecked(48) != 0x001F) {
      return native_fail_invalid("unsupported ICO DIB bitfields");
    }
  }
  if (static_cast<std::uint32_t>(bi_width) != width || static_cast<std::uint32_t>(bi_height / 2) != height) {
    return native_fail_invalid("ICO DIB dimensions do not match directory entry");
  }
  image.width = width;
  image.height = height;
  std::uint64_t table_length = 0;
  if (format.full_table != 0) {
    // Zero means a full palette. A 4-bit image with 0 here has 16 entries and a 64-byte table, so
    // its pixels start at 104; with 10 the table is 40 bytes and they start at 80.
    const std::uint32_t used = bytes.u32_unchecked(32);
    if (used > format.full_table) return native_fail_invalid("unsupported ICO DIB color table");
    image.color_count = used == 0 ? format.full_table : used;
    table_length = 4 * std::uint64_t{image.color_count};
  } else if (format.layout == DibLayout::Rgb565) {
    table_length = 12;
  } else if (format.layout == DibLayout::Rgb555) {
    // Entries listed in a 16-bit image are skipped, not used, since its pixels hold their colours
    // directly.
    table_length = 4 * std::uint64_t{bytes.u32_unchecked(32)};
  }
  image.data_offset = dib_header_size + table_length;
  image.row_length = xor_row_length(format.layout, width);
  image.data_length = rle ? bytes.u32_unchecked(20) : image.row_length * height;
  image.mask_offset = image.data_offset + image.data_length;
  // A 16 by 16 image at 32 bits has pixels at 40, 1024 bytes of them, a mask at 1064 and 64 mask
  // bytes, 1128 in total. Width is below 2^31 and height below 2^30, so these 64-bit sums cannot
  // wrap.
  const std::uint64_t total = image.mask_offset + and_row_length(width) * height;
  if (total > bytes.size()) return native_fail_eof("ICO DIB image is truncated");
  return image;
}

// [SECTION] Pixels, the AND mask and the chain

std::unexpected<IoError> index_out_of_range() { return native_fail_invalid("ICO DIB palette index is out of range"); }

// Copies the top bits into the low ones so that the full range is reached: 31 gives 255 and 16
// gives 132, where a plain shift would end at 248.
std::uint8_t widen5(std::uint32_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
std::uint8_t widen6(std::uint32_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

Result<std::string> decode_dib(const NativeLeBytes& bytes, const DibFormat& format, std::uint32_t width,
                               std::uint32_t height) {
  auto layout = dib_layout(bytes, format, width, height);
  if (!layout) return std::unexpected(layout.error());
  const DibImage& image = *layout;
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  const auto palette_color = [&](std::uint32_t index, std::uint8_t* out) {
    // Entries are four bytes in blue, green, red order, and the fourth is ignored. The caller must
    // have checked the index against color_count.
    const std::uint64_t at = image.table_offset + 4 * std::uint64_t{index};
    out[0] = bytes.all()[at + 2];
    out[1] = bytes.all()[at + 1];
    out[2] = bytes.all()[at];
    out[3] = 255;
  };

  // RLE data cannot be addressed by pixel, so it is expanded first into one index per pixel,
  // already in top-down order.
  std::vector<std::uint8_t> rle_indices;
  if (format.layout == DibLayout::Rle8 || format.layout == DibLayout::Rle4) {
    const auto data = bytes.slice(image.data_offset, image.data_length);
    auto indices = format.layout == DibLayout::Rle8
                       ? native_ico_8bit_rle8_indices(data, width, height, image.color_count)
                       : native_ico_4bit_rle4_indices(data, width, height, image.color_count);
    if (!indices) return std::unexpected(indices.error());
    rle_indices = std::move(*indices);
  }

  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows are stored bottom-up: output row 0 of a 16-row image comes from stored row 15. For RLE
    // the row length is 0 and this pointer is not read.
    const std::uint64_t row = image.data_offset + std::uint64_t{height - 1 - y} * image.row_length;
    const std::uint8_t* stored = bytes.all().data() + row;
    std::uint8_t* out = rgba.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      std::uint32_t index = 0;
      switch (format.layout) {
        case DibLayout::Bgra32:
          out[0] = stored[4 * x + 2];
          out[1] = stored[4 * x + 1];
          out[2] = stored[4 * x];
          out[3] = stored[4 * x + 3];
          // Continues the pixel loop, not the switch, and so passes over the palette lookup below.
          continue;
        case DibLayout::Bgr24:
          out[0] = stored[3 * x + 2];
          out[1] = stored[3 * x + 1];
          out[2] = stored[3 * x];
          out[3] = 255;
          continue;
        case DibLayout::Rgb565:
        case DibLayout::Rgb555: {
          const std::uint32_t v = stored[2 * x] | (stored[2 * x + 1] << 8);
          if (format.layout == DibLayout::Rgb565) {
            // The value has 16 bits, so this shift leaves just the five red bits without a mask.
            // 0xF800 becomes 255, 0, 0.
            out[0] = widen5(v >> 11);
            out[1] = widen6((v >> 5) & 63);
            out[2] = widen5(v & 31);
          } else {
            out[0] = widen5((v >> 10) & 31);
            out[1] = widen5((v >> 5) & 31);
            out[2] = widen5(v & 31);
          }
          out[3] = 255;
          continue;
        }
        case DibLayout::Indexed8: index = stored[x]; break;
        // The left pixel is in the high half: 0x3A gives 3, then 10.
        case DibLayout::Indexed4: index = (x % 2 == 0) ? stored[x / 2] >> 4 : stored[x / 2] & 15; break;
        // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
        case DibLayout::Indexed1: index = (stored[x / 8] >> (7 - x % 8)) & 1; break;
        case DibLayout::Rle8:
        case DibLayout::Rle4: index = rle_indices[std::size_t{y} * width + x]; break;
      }
      // A palette may be shorter than the bit depth allows; without this test the lookup would
      // read beyond the table.
      if (index >= image.color_count) return index_out_of_range();
      palette_color(index, out);
    }
  }

  const std::uint64_t mask_row = and_row_length(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* mask = bytes.all().data() + image.mask_offset + std::uint64_t{height - 1 - y} * mask_row;
    std::uint8_t* out = rgba.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      // A set mask bit makes the pixel fully transparent in every layout. A clear bit leaves alpha
      // alone, so 32-bit images keep their own values.
      if ((mask[x / 8] >> (7 - x % 8)) & 1) out[4 * x + 3] = 0;
    }
  }
  return native_encode_rgba_png(rgba, width, height);
}

// [SECTION] RLE8 and RLE4

struct RleTarget {
  std::vector<std::uint8_t> indices;
  std::uint32_t width;
  std::uint32_t height;
  void set(std::uint32_t row, std::uint32_t column, std::uint8_t index) {
    // RLE rows count from the bottom, so row 0 of a 4-row image lands in the last row of the
    // top-down result.
    indices[std::size_t{height - 1 - row} * width + column] = index;
  }
};

Result<std::vector<std::uint8_t>> rle_indices(std::span<const std::uint8_t> data, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t color_count, bool four_bit) {
  // Everything starts at index 0, which is what pixels passed over by a delta or an early end of
  // line keep.
  RleTarget target{std::vector<std::uint8_t>(std::size_t{width} * height, 0), width, height};
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::size_t i = 0;
  // Reads byte pairs. A non-zero first byte is a run length; a zero makes the second byte a code:
  // 0 ends the row, 1 ends the image, 2 moves the position, and 3 or more announces that many
  // literal pixels.
  while (i + 2 <= data.size()) {
    const std::uint8_t count = data[i];
    const std::uint8_t value = data[i + 1];
    i += 2;
    if (count > 0) {
      const bool value_in_range = four_bit || value < color_count;
      // The row must be tested here because an end of line or a delta may leave it equal to the
      // height.
      if (row >= height || !value_in_range || column + count > width) {
        return native_fail_invalid("ICO DIB RLE run is out of bounds");
      }
      for (std::uint32_t k = 0; k < count; ++k) {
        // A 4-bit run alternates the two halves of its byte: length 5 with 0x3A writes 3, 10, 3,
        // 10, 3.
        const std::uint8_t index = four_bit ? ((k % 2 == 0) ? value >> 4 : value & 15) : value;
        if (index >= color_count) return index_out_of_range();
        target.set(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column + k), index);
      }
      column += count;
      continue;
    }
    if (value == 0) {
      if (row >= height) return native_fail_invalid("ICO DIB RLE row is out of bounds");
      ++row;
      column = 0;
    } else if (value == 1) {
      // The end code is the only way to succeed; bytes after it are ignored.
      return std::move(target.indices);
    } else if (value == 2) {
      if (i + 2 > data.size()) return native_fail_eof("ICO DIB RLE delta is truncated");
      column += data[i];
      row += data[i + 1];
      i += 2;
      // Equality is allowed because the position may rest just past the edge; a later run or
      // literal there is refused.
      if (row > height || column > width) return native_fail_invalid("ICO DIB RLE delta is out of bounds");
    } else {
      const std::size_t taken = four_bit ? (value + 1u) / 2 : value;
      // Literal data is padded to an even length. Five pixels take 3 bytes padded to 4 in RLE4,
      // and 5 padded to 6 in RLE8. The padding must be present too, as i moves past it.
      const std::size_t padded = taken + taken % 2;
      if (i + padded > data.size()) return native_fail_eof("ICO DIB RLE literal run is truncated");
      if (row >= height || column + value > width) {
        return native_fail_invalid("ICO DIB RLE literal run is out of bounds");
      }
      for (std::uint32_t k = 0; k < value; ++k) {
        const std::uint8_t index =
            four_bit ? ((k % 2 == 0) ? data[i + k / 2] >> 4 : data[i + k / 2] & 15) : data[i + k];
        if (index >= color_count) return index_out_of_range();
        target.set(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column + k), index);
      }
      column += value;
      i += padded;
    }
  }
  // Reached when fewer than two bytes remain before an end code, which also covers empty data.
  return native_fail_eof("ICO DIB RLE stream is truncated");
}

}  // namespace

Result<std::vector<std::uint8_t>> native_ico_8bit_rle8_indices(std::span<const std::uint8_t> data, std::uint32_t width,
                                                               std::uint32_t height, std::uint32_t color_count) {
  return rle_indices(data, width, height, color_count, false);
}

Result<std::vector<std::uint8_t>> native_ico_4bit_rle4_indices(std::span<const std::uint8_t> data, std::uint32_t width,
                                                               std::uint32_t height, std::uint32_t color_count) {
  return rle_indices(data, width, height, color_count, true);
}

Result<std::string> native_ico_16bit_rgb555_dib_png_bytes(std::span<const std::uint8_t> payload, std::uint32_t width,
                                                          std::uint32_t height) {
  // Relies on Rgb555 staying the last row of dib_formats.
  return decode_dib(NativeLeBytes(payload), dib_formats.back(), width, height);
}

Result<std::string> native_icon_resource_payload_png_bytes(std::span<const std::uint8_t> payload, std::uint32_t width,
                                                           std::uint32_t height) {
  if (is_png(payload)) return checked_png(payload);
  const NativeLeBytes bytes(payload);
  Result<std::string> result = native_fail_truncated();
  for (const DibFormat& format : dib_formats) {
    // Each attempt repeats the header tests, so rows that do not fit fail before any pixels are
    // allocated. When all fail, the caller gets the error of the last row tried.
    result = decode_dib(bytes, format, width, height);
    if (result) return result;
  }
  return result;
}

}  // namespace quillmere::native
