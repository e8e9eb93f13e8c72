/*
 * Checks that images from ICO files and bare icon bitmaps come out as PNG bytes with the right
 * pixels, and that broken input fails with an exact error kind and message. Inputs are mostly
 * built in memory by the icon and lnk helpers, then damaged by cutting bytes off or overwriting a
 * field at a fixed offset. Successful results are decoded back to RGBA and compared with the
 * source picture, with hand-worked pixels, or with what icotool extracts where it is installed.
 * The tests enter at several levels: whole files by path, file bytes, a single image payload, one
 * particular decoder, and the RLE unpackers that return palette indices.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "app/preview_details/icon_builder.h"
#include "app/preview_details/png_pixels.h"
#include "app/shortcuts_drag/outside_tool.h"
#include "core/support/file_fixtures.h"
#include "core/support/temp_folder.h"
#include "native/preview_details/icon_decode/dib_decode.h"
#include "native/preview_details/icon_decode/icon_files.h"
#include "native/preview_details/icon_decode/icon_generation.h"
#include "native/preview_details/icon_decode/png_encode.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
namespace icon = testing::icon;
namespace lnk = testing::lnk;
using testing::decode_png;
using testing::Decoded;
using testing::expected_pixels;
using testing::read_file;
using testing::same_pixels;
using testing::span_of;

// Compares kind and message exactly, so rewording an error in the decoder breaks the tests here.
// It returns void because ASSERT macros need that, and a failed ASSERT leaves only this helper:
// the calling test carries on with its next case.
template <typename T>
void expect_error(const Result<T>& result, ErrorKind kind, const std::string& message) {
  // Must come first, since a result that holds a value has no error to read below.
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind(), kind);
  EXPECT_EQ(result.error().message(), message);
}

// [SECTION] Bitmaps

TEST(IconDecode, BitmapsOfEveryDepthDecodeAsIcotoolExtractsThem) {
  const auto icotool = testing::find_outside_tool("icotool");
  if (!icotool) GTEST_SKIP() << "icotool (icoutils) is not installed";
  testing::TempFolder temp;
  // One bit gets a two-colour picture and the other depths get 16 colours, so the palette depths
  // can hold the picture without loss. Only the 32-bit pictures are made with alpha.
  const std::uint16_t depths[] = {1, 4, 8, 24, 32};
  std::vector<icon::IcoEntry> entries;
  std::vector<icon::Picture> pictures;
  for (std::uint16_t bits : depths) {
    // icotool reads 24-bit rows that need padding differently from the
    // bitmap layout (our decoder follows the layout; the last check below
    // covers that width), so its 24-bit images are 16 and 32 wide.
    for (std::uint32_t side : {16u, bits == 24 ? 32u : 33u}) {
      // Width 33 forces row padding: at 1 bit, 33 pixels need 5 bytes and the row is stored in 8.
      // At 24 bits, widths 16 and 32 take 48 and 96 bytes, already multiples of four.
      icon::Picture p = icon::test_picture(side, side, bits == 1 ? 2 : 16, bits == 32);
      entries.push_back({side, side, bits, icon::dib(p, bits)});
      pictures.push_back(p);
    }
  }
  const icon::Picture large = icon::test_picture(256, 256, 16, true);
  // The pictures vector must stay in step with entries, because the loop below uses one index for
  // both.
  entries.push_back({256, 256, 32, icon::dib(large, 32)});
  pictures.push_back(large);
  const fs::path file = temp.file("all.ico", icon::ico(entries));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    auto ours = native_ico_png_bytes_for_index_from_path(file, i);
    ASSERT_TRUE(ours.has_value()) << ours.error().message();
    const fs::path out = temp / ("icotool-" + std::to_string(i) + ".png");
    // icotool counts images from 1 while our index starts at 0, hence i + 1.
    const auto run =
        testing::run_outside_tool({*icotool, "-x", "-i", std::to_string(i + 1), "-o", out.string(), file.string()});
    ASSERT_EQ(run.status, 0);
    const Decoded theirs = decode_png(read_file(out));
    ASSERT_GT(theirs.width, 0);
    // Two comparisons, because agreement with icotool alone would not show that both match the
    // picture that was encoded.
    EXPECT_TRUE(same_pixels(decode_png(*ours), theirs)) << "bits " << entries[i].bits;
    EXPECT_TRUE(same_pixels(decode_png(*ours), expected_pixels(pictures[i]))) << "bits " << entries[i].bits;
  }
  // A 24-bit row that needs padding, against the picture itself.
  const icon::Picture odd = icon::test_picture(33, 33, 16);
  // 33 pixels of 3 bytes make 99, so each row carries one padding byte; a decoder that ignored it
  // would drift by a byte per row.
  auto padded = native_icon_resource_payload_png_bytes(span_of(icon::dib(odd, 24)), 33, 33);
  ASSERT_TRUE(padded.has_value());
  EXPECT_TRUE(same_pixels(decode_png(*padded), expected_pixels(odd)));
}

TEST(IconDecode, APngEntryIsPassedOnByteForByte) {
  testing::TempFolder temp;
  icon::Picture p = icon::test_picture(300, 200, 16, true);
  auto png = native_encode_rgba_png(p.rgba, p.width, p.height);
  ASSERT_TRUE(png.has_value());
  // The PNG entry comes second, behind an ordinary bitmap, and its directory sides are 0 although
  // the picture is 300 x 200. The expected bytes are the PNG unchanged, so the directory's size
  // must not lead to a rejection or a re-encode.
  const fs::path file =
      temp.file("png.ico", icon::ico({{16, 16, 32, icon::dib(icon::test_picture(16, 16, 4), 32)}, {0, 0, 32, *png}}));
  EXPECT_EQ(native_ico_png_bytes_for_index_from_path(file, 1), *png);
  if (const auto icotool = testing::find_outside_tool("icotool")) {
    const fs::path out = temp / "out.png";
    ASSERT_EQ(testing::run_outside_tool({*icotool, "-x", "-i", "2", "-o", out.string(), file.string()}).status, 0);
    EXPECT_EQ(read_file(out), *png);
  }
  // A PNG whose header claims more than 4096 pixels a side is refused.
  std::string huge = *png;
  // A PNG's width is a big-endian number at offset 16, after the 8-byte signature and the chunk's
  // length and type. The chunk's checksum is not updated, so the size error has to come out in
  // spite of the mismatch.
  huge[16] = 0;
  huge[17] = 0;
  huge[18] = 0x10;
  huge[19] = 0x01;  // 4097
  expect_error(native_icon_resource_payload_png_bytes(span_of(huge), 0, 0), ErrorKind::InvalidData,
               "ICO PNG image is too large");
  // Twenty bytes end right after the width, so the height cannot be read.
  expect_error(native_icon_resource_payload_png_bytes(span_of(png->substr(0, 20)), 0, 0), ErrorKind::UnexpectedEof,
               "Shell Link data is truncated");
}

TEST(IconDecode, TheAndMaskMakesPixelsTransparentInEveryFormat) {
  icon::Picture opaque = icon::test_picture(32, 32, 16, true);
  // Alpha is the fourth byte of a pixel. The value 200 is neither 0 nor 255, so the cases can tell
  // stored alpha that was kept from alpha that was made up.
  for (std::size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 200;
  struct Case {
    std::uint16_t bits;
    bool mask_all_set;
    std::uint8_t alpha;
  };
  // A set mask bit gives alpha 0 at 24 and at 32 bits. With the mask clear, 32-bit images keep
  // their stored 200, while 24-bit and 8-bit ones have no alpha to keep and become 255.
  const Case cases[] = {{32, true, 0}, {32, false, 200}, {24, false, 255}, {24, true, 0}, {8, false, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    std::string bitmap = icon::dib(opaque, c.bits);
    // The mask is the last part of the bitmap, so its start is found by counting back from the
    // end. At one bit per pixel a 32-pixel row takes 4 bytes, which makes 128 bytes for 32 rows.
    const std::size_t mask = bitmap.size() - icon::and_row(32) * 32;
    for (std::size_t k = mask; k < bitmap.size(); ++k) bitmap[k] = c.mask_all_set ? '\xFF' : '\0';
    auto png = native_icon_resource_payload_png_bytes(span_of(bitmap), 32, 32);
    ASSERT_TRUE(png.has_value()) << png.error().message();
    const Decoded decoded = decode_png(*png);
    for (std::size_t k = 3; k < decoded.rgba.size(); k += 4) ASSERT_EQ(decoded.rgba[k], c.alpha) << k;
  }
}

TEST(IconDecode, SixteenBitBitmapsWidenTheirChannels) {
  // Two pixels: 5-6-5 white and pure green; 5-5-5 with the top bit set.
  const auto bitmap = [](std::uint32_t compression, std::uint16_t a, std::uint16_t b) {
    // With compression 3 the red, green and blue masks follow the 40-byte header; with 0 there are
    // none and the pixels are read as 5-5-5. The two pixels fill a 4-byte row exactly, and the
    // four zero bytes at the end are the AND mask, leaving both opaque.
    std::string out = icon::bitmap_header(2, 1, 16, compression);
    if (compression == 3) {
      lnk::put_u32(out, 0xF800);
      lnk::put_u32(out, 0x07E0);
      lnk::put_u32(out, 0x001F);
    }
    lnk::put_u16(out, a);
    lnk::put_u16(out, b);
    return out + std::string(4, '\0');
  };
  const Decoded rgb565 = decode_png(*native_icon_resource_payload_png_bytes(span_of(bitmap(3, 0xFFFF, 0x07E0)), 2, 1));
  EXPECT_EQ(rgb565.rgba, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 255, 0, 255}));
  // The top bit of 0x8000 | 0x7C00 must be ignored, leaving red at 31, which widens to 255. In
  // 0x0200 green is 16 of 31, and 16 * 255 / 31 rounds to 132.
  const Decoded rgb555 =
      decode_png(*native_icon_resource_payload_png_bytes(span_of(bitmap(0, 0x8000 | 0x7C00, 0x0200)), 2, 1));
  EXPECT_EQ(rgb555.rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 132, 0, 255}));
  std::string wrong_masks = bitmap(3, 0, 0);
  // Offset 40 is the first mask after the header, so red now claims the 5-5-5 bits while green and
  // blue keep their 5-6-5 masks.
  lnk::set_u32(wrong_masks, 40, 0x7C00);
  // Every decoder failed; the caller sees the last one's error.
  expect_error(native_icon_resource_payload_png_bytes(span_of(wrong_masks), 2, 1), ErrorKind::InvalidData,
               "unsupported ICO DIB pixel format");
}

TEST(IconDecode, ABitmapNoDecoderTakesGivesTheLastDecodersError) {
  icon::Picture p = icon::test_picture(8, 8, 2);
  // A sound 8 x 8 bitmap at one bit; the cases below each damage one thing in it or, in the last
  // one, pass a directory width that disagrees.
  const std::string good = icon::dib(p, 1);
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t width, height;
    ErrorKind kind;
    std::string message;
  };
  std::string one_color = good;
  lnk::set_u32(one_color, 32, 1);  // biClrUsed 1: the white pixels name entry 1
  std::string header_size = good;
  lnk::set_u32(header_size, 0, 12);
  std::string odd_height = good;
  // Offset 8 is the stored height, which counts colour rows and mask rows together: 16 for an
  // 8-pixel icon. An odd 15 cannot be split into two equal halves.
  lnk::set_u32(odd_height, 8, 15);
  const Case cases[] = {
      {"three bytes", good.substr(0, 3), 8, 8, ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"header size", header_size, 8, 8, ErrorKind::InvalidData, "unsupported ICO DIB header size"},
      {"short header", good.substr(0, 30), 8, 8, ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"odd height", odd_height, 8, 8, ErrorKind::InvalidData, "unsupported ICO DIB dimensions"},
      {"palette index past the table", one_color, 8, 8, ErrorKind::InvalidData, "unsupported ICO DIB pixel format"},
      {"truncated image", good.substr(0, good.size() - 1), 8, 8, ErrorKind::InvalidData,
       "unsupported ICO DIB pixel format"},
      {"directory says otherwise", good, 16, 8, ErrorKind::InvalidData, "unsupported ICO DIB pixel format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_error(native_icon_resource_payload_png_bytes(span_of(c.bytes), c.width, c.height), c.kind, c.message);
  }
}

TEST(IconDecode, TheLastDecoderAloneReportsItsOwnFaults) {
  // The final argument declares three palette colours. A 16-bit image does not use them, but they
  // still sit between header and pixels, so the decoder has to step over 12 bytes.
  std::string bitmap = icon::bitmap_header(2, 2, 16, 0, 0, 3);
  bitmap += std::string(12, '\0');  // three skipped colours
  // Two rows of two 16-bit pixels, 4 bytes a row, followed by two mask rows padded to 4 bytes.
  bitmap += std::string(2 * 4, '\x7F');
  bitmap += std::string(2 * 4, '\0');
  ASSERT_TRUE(native_ico_16bit_rgb555_dib_png_bytes(span_of(bitmap), 2, 2).has_value());
  // The missing byte belongs to the mask, so a complete set of colour rows is not enough.
  expect_error(native_ico_16bit_rgb555_dib_png_bytes(span_of(bitmap.substr(0, bitmap.size() - 1)), 2, 2),
               ErrorKind::UnexpectedEof, "ICO DIB image is truncated");
  expect_error(native_ico_16bit_rgb555_dib_png_bytes(span_of(bitmap), 2, 4), ErrorKind::InvalidData,
               "ICO DIB dimensions do not match directory entry");
}

// [SECTION] RLE

struct RleCase {
  // One malformed RLE stream and the error it must give. Streams are full of zero bytes, so the
  // strings are built with an explicit length; a plain literal would end at the first zero.
  const char* name;
  std::string data;
  ErrorKind kind = ErrorKind::InvalidData;
  std::string message = {};
};

TEST(IconDecode, Rle8RunsLiteralsDeltasAndLineEndsFillTheImage) {
  // 5 x 3, colours 0..3; the first stored row is the bottom one.
  const std::string data = std::string("\x02\x01", 2) + std::string("\x00\x03\x02\x03\x01\x00", 6) +  // run, literal
                           std::string("\x00\x00", 2) +                                               // end of line
                           std::string("\x00\x02\x01\x01", 4) +                                       // delta (1, 1)
                           std::string("\x01\x03\x00\x01", 4);                                        // run, end
  // The arguments after the data are width, height and colour count. The bottom row becomes 1 1,
  // then the literal 2 3 1, whose odd length needs a filler byte. The line end moves to x 0, y 1,
  // and the delta to x 1, y 2, where the run writes a single 3. Pixels that were never written
  // stay 0, and the result lists the top row first.
  auto indices = native_ico_8bit_rle8_indices(span_of(data), 5, 3, 4);
  ASSERT_TRUE(indices.has_value()) << indices.error().message();
  EXPECT_EQ(*indices, (std::vector<std::uint8_t>{0, 3, 0, 0, 0,  // the row the delta reached
                                                 0, 0, 0, 0, 0,  // skipped by the delta
                                                 1, 1, 2, 3, 1}));
  // These run against a 4 x 3 image with four colours, so valid indices are 0 to 3. Three line
  // ends bring the position to row 3, just past the image, which is still accepted; the fourth
  // line end, or a run there, fails.
  const RleCase cases[] = {
      {"run past the width", std::string("\x05\x01\x00\x01", 4), ErrorKind::InvalidData,
       "ICO DIB RLE run is out of bounds"},
      {"run of a colour past the table", std::string("\x01\x04\x00\x01", 4), ErrorKind::InvalidData,
       "ICO DIB RLE run is out of bounds"},
      {"line end past the last row", std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01", 10),
       ErrorKind::InvalidData, "ICO DIB RLE row is out of bounds"},
      {"run after the last row", std::string("\x00\x00\x00\x00\x00\x00\x01\x01", 8), ErrorKind::InvalidData,
       "ICO DIB RLE run is out of bounds"},
      {"delta without its bytes", std::string("\x00\x02\x01", 3), ErrorKind::UnexpectedEof,
       "ICO DIB RLE delta is truncated"},
      {"delta past the width", std::string("\x00\x02\x05\x00\x00\x01", 6), ErrorKind::InvalidData,
       "ICO DIB RLE delta is out of bounds"},
      {"delta past the height", std::string("\x00\x02\x00\x04\x00\x01", 6), ErrorKind::InvalidData,
       "ICO DIB RLE delta is out of bounds"},
      {"literal without its filler", std::string("\x00\x03\x01\x02\x03", 5), ErrorKind::UnexpectedEof,
       "ICO DIB RLE literal run is truncated"},
      {"literal past the width", std::string("\x00\x05\x01\x01\x01\x01\x01\x00", 8), ErrorKind::InvalidData,
       "ICO DIB RLE literal run is out of bounds"},
      {"literal of a colour past the table", std::string("\x00\x03\x01\x09\x01\x00", 6), ErrorKind::InvalidData,
       "ICO DIB palette index is out of range"},
      {"no end of bitmap", std::string("\x02\x01", 2), ErrorKind::UnexpectedEof, "ICO DIB RLE stream is truncated"},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto failed = native_ico_8bit_rle8_indices(span_of(c.data), 4, 3, 4);
    // The reading of error() below needs a failed result, so this stops the test instead of going
    // on.
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind(), c.kind);
    EXPECT_EQ(failed.error().message(), c.message);
  }
  // A delta may land on the row past the last; only a run there fails.
  auto delta = native_ico_8bit_rle8_indices(span_of(std::string("\x00\x02\x00\x03\x00\x01", 6)), 4, 3, 4);
  EXPECT_TRUE(delta.has_value()) << delta.error().message();
}

TEST(IconDecode, Rle4TakesNibblesHighFirst) {
  const std::string data =
      std::string("\x03\x12", 2) + std::string("\x00\x00", 2) + std::string("\x00\x03\x21\x30\x00\x01", 6);
  // The run 03 12 alternates its nibbles into 1 2 1 for the bottom row. The literal 21 30 gives 2
  // 1 3 for the top row and leaves its last nibble unused; its two bytes are already an even
  // count, so no filler follows.
  auto indices = native_ico_4bit_rle4_indices(span_of(data), 3, 2, 4);
  ASSERT_TRUE(indices.has_value()) << indices.error().message();
  EXPECT_EQ(*indices, (std::vector<std::uint8_t>{2, 1, 3, 1, 2, 1}));
  // The image is 3 x 2 with four colours. A run checks both of its nibbles: in 02 15 the 1 is fine
  // and the 5 is out of range.
  const RleCase cases[] = {
      {"nibble past the table", std::string("\x02\x15\x00\x01", 4), ErrorKind::InvalidData,
       "ICO DIB palette index is out of range"},
      {"run past the width", std::string("\x04\x11\x00\x01", 4), ErrorKind::InvalidData,
       "ICO DIB RLE run is out of bounds"},
      {"literal nibble past the table", std::string("\x00\x03\x11\x50\x00\x01", 6), ErrorKind::InvalidData,
       "ICO DIB palette index is out of range"},
      {"literal without its bytes", std::string("\x00\x03\x11", 3), ErrorKind::UnexpectedEof,
       "ICO DIB RLE literal run is truncated"},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto failed = native_ico_4bit_rle4_indices(span_of(c.data), 3, 2, 4);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind(), c.kind);
    EXPECT_EQ(failed.error().message(), c.message);
  }
}

TEST(IconDecode, RleBitmapsDecodeThroughTheirPalette) {
  for (bool four_bit : {false, true}) {
    SCOPED_TRACE(four_bit);
    // Both streams describe the same picture, bottom row 1 0 and top row 1 1, so one expected
    // result serves both depths.
    const std::string rle = four_bit ? std::string("\x02\x10\x00\x00\x02\x11\x00\x01", 8)
                                     : std::string("\x01\x01\x01\x00\x00\x00\x02\x01\x00\x01", 10);
    std::string bitmap =
        icon::bitmap_header(2, 2, four_bit ? 4 : 8, four_bit ? 2 : 1, static_cast<std::uint32_t>(rle.size()), 2);
    bitmap += icon::color_table({0xFF0000, 0x00FF00}, 2);  // blue, green (red in the low byte)
    // The AND mask is not compressed: it follows the stream as plain 4-byte rows, here all zero so
    // that the image stays opaque.
    bitmap += rle + std::string(2 * 4, '\0');
    auto png = native_icon_resource_payload_png_bytes(span_of(bitmap), 2, 2);
    ASSERT_TRUE(png.has_value()) << png.error().message();
    EXPECT_EQ(decode_png(*png).rgba, (std::vector<std::uint8_t>{0, 255, 0, 255, 0, 255, 0, 255,  //
                                                                0, 255, 0, 255, 0, 0, 255, 255}));
  }
}

// [SECTION] ICO files

TEST(IconDecode, AWholeIcoFileOffersTheImageNearestTheSize) {
  const auto entry = [](std::uint32_t side, std::uint16_t bits) {
    return icon::IcoEntry{side, side, bits, icon::dib(icon::test_picture(side, side, 4), bits)};
  };
  // 256 is stored as 0 in the directory.
  const std::string file = icon::ico({entry(16, 8), entry(48, 4), entry(48, 32), entry(256, 32)});
  struct Case {
    std::uint32_t size;
    std::size_t index;
  };
  // The nearest side, then the deeper image; 0 asks for 1.
  for (const Case c : {Case{0, 0}, Case{16, 0}, Case{40, 2}, Case{48, 2}, Case{200, 3}, Case{320, 3}}) {
    EXPECT_EQ(native_ico_image_index_for_size(NativeLeBytes(file), c.size), c.index) << c.size;
  }
  expect_error(native_ico_image_index_for_size(NativeLeBytes(icon::ico({})), 32), ErrorKind::InvalidData,
               "ICO image index is out of range");
  // Four entries of 16 bytes after a 6-byte header need 70 bytes; 30 stops inside the second
  // entry.
  expect_error(native_ico_image_index_for_size(NativeLeBytes(file.substr(0, 30)), 32), ErrorKind::UnexpectedEof,
               "ICO directory is truncated");
}

TEST(IconDecode, IcoFilesFailWithTheirOwnErrors) {
  const std::string bitmap = icon::dib(icon::test_picture(16, 16, 4), 8);
  const std::string good = icon::ico({{16, 16, 8, bitmap}});
  std::string bad_type = good;
  // Offset 2 holds the file type, where 1 means icon and 2 means cursor.
  bad_type[2] = 2;
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t index;
    ErrorKind kind;
    const char* message;
  };
  // A single-image directory ends at byte 22, so 20 bytes cut into its entry. In the last case the
  // count at offset 4 is raised to 65535: index 70 passes the range check against that count, and
  // the failure must come from the directory not fitting the 22 bytes present.
  const Case cases[] = {
      {"three bytes", good.substr(0, 3), 0, ErrorKind::InvalidData, "unsupported ICO header"},
      {"a cursor", bad_type, 0, ErrorKind::InvalidData, "unsupported ICO header"},
      {"no count", good.substr(0, 5), 0, ErrorKind::UnexpectedEof, "Shell Link data is truncated"},
      {"index past the count", good, 1, ErrorKind::InvalidData, "ICO image index is out of range"},
      {"directory past the data", good.substr(0, 20), 0, ErrorKind::UnexpectedEof, "ICO directory is truncated"},
      {"image past the data", good.substr(0, good.size() - 1), 0, ErrorKind::UnexpectedEof,
       "ICO image data is truncated"},
      {"65535 images in a tiny file",
       [&] {
         std::string bytes = good.substr(0, 22);
         lnk::set_u16(bytes, 4, 65535);
         return bytes;
       }(),
       70, ErrorKind::UnexpectedEof, "ICO directory is truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_error(native_ico_png_bytes_for_index(NativeLeBytes(c.bytes), c.index), c.kind, c.message);
  }
  // Tries each shorter prefix, so no cut point may yield an image; the complete file is decoded
  // afterwards to show that the prefixes failed because of their length.
  for (std::size_t length = 0; length < good.size(); ++length) {
    EXPECT_FALSE(native_ico_png_bytes_for_index(NativeLeBytes(good.substr(0, length)), 0).has_value());
  }
  ASSERT_TRUE(native_ico_png_bytes_for_index(NativeLeBytes(good), 0).has_value());
}

TEST(IconDecode, IconFilesAreCheckedBeforeTheyAreRead) {
  testing::TempFolder temp;
  const fs::path fifo = temp / "pipe.ico";
  // Opening a pipe for reading normally waits for a writer, and there is none here. Without the
  // file type check first, the test would hang rather than fail.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  expect_error(native_ico_png_bytes_for_index_from_path(fifo, 0), ErrorKind::InvalidData,
               "icon file is not a regular file");
  const fs::path huge = temp.file("huge.exe");
  // One byte over 256 MiB. Growing the file by resizing avoids writing that much data.
  fs::resize_file(huge, 256ull * 1024 * 1024 + 1);  // sparse
  expect_error(native_pe_icon_png_bytes_for_group_index_from_path(huge, 0, 32), ErrorKind::InvalidData,
               "icon file is too large");
  expect_error(native_ico_png_bytes_for_index_from_path(temp / "missing.ico", 0), ErrorKind::NotFound,
               "No such file or directory");
}

}  // namespace
}  // namespace quillmere::native
