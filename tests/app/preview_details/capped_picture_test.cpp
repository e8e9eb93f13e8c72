/*
 * Checks that encoded pictures are decoded to RGBA pixels, made to fit a square box, and refused
 * as InvalidData when damaged or too large. Most tests draw a simple source picture, encode it
 * with the fixture helpers, decode it with native_decode_capped_picture and compare a few pixels
 * within a tolerance. Oversized files are made by patching the dimensions in the header of a tiny
 * one. The EXIF reader and the turning step are also called directly, to separate their results
 * from the decoder's.
 */
#include "native/preview_details/capped_picture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "picture_fixtures.h"

namespace quillmere::native {
namespace {

using namespace testing;

const Rgba red{220, 30, 30}, blue{30, 40, 210}, green{20, 200, 40};

// Left half `left`, right half `right`.
NativeColorImage halves(std::uint32_t width, std::uint32_t height, Rgba left, Rgba right) {
  NativeColorImage image = solid_image(width, height, left);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Starting at width / 2 gives the middle column of an odd width to the right half.
    for (std::uint32_t x = width / 2; x < width; ++x) {
      // Rows follow one another without padding, four bytes per pixel. The cast comes first so
      // that the product is not computed in 32 bits.
      std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      p[0] = right.r, p[1] = right.g, p[2] = right.b, p[3] = right.a;
    }
  }
  return image;
}

TEST(CappedPicture, EveryFormatDecodesFittedIntoTheBox) {
  const NativeColorImage source = halves(400, 200, red, blue);
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"png", png_bytes(source)},
      {"baseline jpeg", jpeg_bytes(source)},
      {"progressive jpeg", jpeg_bytes(source, true)},
      {"gif", converted_with_imagemagick(source, "gif")},
      {"bmp", converted_with_imagemagick(source, "bmp")},
      {"cmyk jpeg", converted_with_imagemagick(source, "jpeg", {"-colorspace", "CMYK"})},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    // The longer side sets the scale: 400 to 100 is a quarter, so 200 becomes 50.
    auto image = native_decode_capped_picture(c.bytes, 100);
    ASSERT_TRUE(image) << c.name << ": " << image.error().message();
    EXPECT_EQ(image->width, 100u) << c.name;
    EXPECT_EQ(image->height, 50u) << c.name;
    // The samples at x 10 and 90 stay clear of the seam at 50, and the tolerance of 24 leaves room
    // for JPEG and CMYK losses.
    EXPECT_TRUE(near(pixel(*image, 10, 25), red, 24)) << c.name << " " << describe(pixel(*image, 10, 25));
    EXPECT_TRUE(near(pixel(*image, 90, 25), blue, 24)) << c.name << " " << describe(pixel(*image, 90, 25));
  }
}

TEST(CappedPicture, ProgressiveJpegsAtAnEighthReadOnlyTheirFirstScans) {
  // Wanted at an eighth of its size, a progressive file needs only the DC
  // coefficients: the picture is the one a full decode gives.
  const NativeColorImage source = halves(1600, 800, red, blue);
  // A DC coefficient is the mean of an 8 x 8 block, which is just one pixel at an eighth of the
  // size: 1600 to 200.
  const std::string progressive = jpeg_bytes(source, true), baseline = jpeg_bytes(source);
  auto fast = native_decode_capped_picture(progressive, 200);
  auto full = native_decode_capped_picture(baseline, 200);
  ASSERT_TRUE(fast && full);
  ASSERT_EQ(fast->width, full->width);
  ASSERT_EQ(fast->height, full->height);
  int worst = 0;
  // The equal sizes asserted above keep the index inside both buffers. The bytes are promoted to
  // int before the subtraction, so a negative difference does not wrap.
  for (std::size_t i = 0; i < fast->rgba.size(); ++i) worst = std::max(worst, std::abs(fast->rgba[i] - full->rgba[i]));
  EXPECT_LE(worst, 12);
  EXPECT_TRUE(near(pixel(*fast, 20, 50), red, 16));
  EXPECT_TRUE(near(pixel(*fast, 180, 50), blue, 16));
  // Cut inside its first scans, the file is refused; an EXIF orientation
  // still turns it.
  auto cut = native_decode_capped_picture(progressive.substr(0, progressive.size() / 20), 200);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind(), ErrorKind::InvalidData);
  // Orientation 6 is a quarter turn clockwise: 200 x 100 becomes 100 x 200, and the red left half
  // ends up on top.
  auto turned = native_decode_capped_picture(with_exif_orientation(progressive, 6), 200);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->width, 100u);
  EXPECT_EQ(turned->height, 200u);
  EXPECT_TRUE(near(pixel(*turned, 50, 20), red, 16));
}

TEST(CappedPicture, SmallPicturesAreNotEnlargedAndBoxZeroKeepsTheSize) {
  const std::string bytes = png_bytes(solid_image(60, 20, green));
  // Box 0 sets no limit, and 256 is larger than both sides, so neither changes 60 x 20.
  for (std::uint32_t box : {0u, 256u}) {
    auto image = native_decode_capped_picture(bytes, box);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 60u);
    EXPECT_EQ(image->height, 20u);
  }
}

TEST(CappedPicture, ImagesDeclaringMoreThan100MegapixelsAreRefusedBeforeDecoding) {
  NativeColorImage tiny = solid_image(8, 8, red);
  std::string huge_jpeg = jpeg_bytes(tiny);
  // The frame header (SOF0) holds the height and width at offsets 5 and 7.
  const auto sof = huge_jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // The offset counts two marker bytes, two length bytes and one precision byte. Both sides become
  // 0x3000, and 12288 x 12288 is about 151 megapixels.
  huge_jpeg[sof + 5] = static_cast<char>(0x30), huge_jpeg[sof + 6] = 0x00;  // 12288
  huge_jpeg[sof + 7] = static_cast<char>(0x30), huge_jpeg[sof + 8] = 0x00;

  std::string huge_gif = converted_with_imagemagick(tiny, "gif");
  ASSERT_GE(huge_gif.size(), 10u);
  // A GIF keeps its width in bytes 6 and 7 and its height in 8 and 9, low byte first.
  huge_gif[6] = huge_gif[8] = static_cast<char>(0xff);  // 65535 x 65535 logical screen
  huge_gif[7] = huge_gif[9] = static_cast<char>(0xff);

  for (const std::string& bytes : {png_header_only(20000, 20000), huge_jpeg}) {
    const auto start = std::chrono::steady_clock::now();
    auto image = native_decode_capped_picture(bytes, 256);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().kind(), ErrorKind::InvalidData);
    EXPECT_NE(image.error().message().find("more than 100 megapixels"), std::string::npos) << image.error().message();
    // The short time shows that the refusal comes from the header, before any large decoding work.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  }
  // The GIF is held to the error kind alone; neither its message nor its time is checked.
  auto gif = native_decode_capped_picture(huge_gif, 256);
  ASSERT_FALSE(gif);
  EXPECT_EQ(gif.error().kind(), ErrorKind::InvalidData);
}

// A progressive file's decoder keeps every coefficient of the picture at any
// scale: one of 6144 x 16136 pixels (99 megapixels, under the declared
// limit) would hold about 600 MB of them, so it is refused from its header,
// at full size and at a thumbnail's box alike. One within the limit decodes.
TEST(CappedPicture, ProgressiveJpegsTooLargeForTheirCoefficientsAreRefused) {
  NativeColorImage tiny = solid_image(16, 16, red);
  std::string huge = jpeg_bytes(tiny, true);
  const auto sof = huge.find("\xFF\xC2");
  ASSERT_NE(sof, std::string::npos);
  // FF C2 marks a progressive frame. The coefficients take two bytes for each of three components:
  // 6144 x 16136 x 3 x 2 is about 595 million bytes.
  huge[sof + 5] = static_cast<char>(0x3f), huge[sof + 6] = 0x08;  // height 16136
  huge[sof + 7] = static_cast<char>(0x18), huge[sof + 8] = 0x00;  // width 6144
  // The small box must not help, since reducing the output does not shrink the stored
  // coefficients.
  for (const std::uint32_t box : {0u, 64u}) {
    auto image = native_decode_capped_picture(huge, box);
    ASSERT_FALSE(image) << box;
    EXPECT_EQ(image.error().message(), "image is too large to decode") << box;
  }
  std::string fitting = jpeg_bytes(tiny, true);
  // The offset found in the other file is valid here because both start as the same encoding of
  // the same picture.
  fitting[sof + 5] = 0x10, fitting[sof + 6] = 0x00;  // 4096 x 4096: 96 MB at full sampling
  fitting[sof + 7] = 0x10, fitting[sof + 8] = 0x00;
  auto decoded = native_decode_capped_picture(fitting, 64);
  // The header now promises far more than the 16 x 16 pixels of data, so decoding may succeed or
  // fail. What is ruled out is a refusal for size.
  if (!decoded) {
    EXPECT_NE(decoded.error().message(), "image is too large to decode");
  }
}

TEST(CappedPicture, LargePngsAreReducedWhileTheyAreRead) {
  // 40 megapixels, more than any picture buffer may hold: top half white,
  // bottom half black, in one bit per pixel.
  const std::uint32_t width = 8000, height = 5000;
  for (bool interlaced : {false, true}) {
    const std::string bytes = png_by_rows(width, height, true, 1, interlaced, [&](std::uint32_t y, std::uint8_t* row) {
      // At one bit per pixel a row takes (8000 + 7) / 8 = 1000 bytes, and a set bit is white.
      std::memset(row, y < height / 2 ? 0xff : 0x00, (width + 7) / 8);
    });
    auto image = native_decode_capped_picture(bytes, 256);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->width, 256u);
    // 8000 to 256 is a factor of 0.032, so 5000 rows become 160, with the seam at row 80 between
    // the two samples.
    EXPECT_EQ(image->height, 160u);
    EXPECT_TRUE(near(pixel(*image, 128, 20), {255, 255, 255}, 8)) << interlaced;
    EXPECT_TRUE(near(pixel(*image, 128, 140), {0, 0, 0}, 8)) << interlaced;
    // A full-size read is reduced until it fits the buffer limit.
    auto whole = native_decode_capped_picture(bytes, 0);
    ASSERT_TRUE(whole);
    // Box 0 normally keeps the size, but the buffer limit comes first, so the result is smaller
    // than 8000 x 5000.
    EXPECT_LE(whole->pixel_count(), native_picture_buffer_pixel_limit);
  }
}

TEST(CappedPicture, SmallInterlacedPngsKeepEveryRow) {
  const std::uint32_t width = 9, height = 7;
  // PNG interlacing works in 8 x 8 tiles, so 9 x 7 leaves incomplete ones and uneven passes. In
  // the checkerboard each pixel differs from its direct neighbours, so a row or column put in the
  // wrong place shows.
  const std::string bytes = png_by_rows(width, height, false, 8, true, [&](std::uint32_t y, std::uint8_t* row) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const Rgba c = (x + y) % 2 ? red : blue;
      row[x * 4] = c.r, row[x * 4 + 1] = c.g, row[x * 4 + 2] = c.b, row[x * 4 + 3] = 255;
    }
  });
  auto image = native_decode_capped_picture(bytes, 0);
  ASSERT_TRUE(image);
  for (std::uint32_t y = 0; y < height; ++y) {
    // PNG is lossless and nothing is scaled, so the colours must match exactly.
    for (std::uint32_t x = 0; x < width; ++x) EXPECT_TRUE(near(pixel(*image, x, y), (x + y) % 2 ? red : blue, 0));
  }
}

TEST(CappedPicture, DamagedFilesAreInvalidData) {
  const NativeColorImage source = halves(64, 64, red, blue);
  const std::string png = png_bytes(source), jpeg = jpeg_bytes(source);
  const std::string gif = converted_with_imagemagick(source, "gif");
  const std::string bmp = converted_with_imagemagick(source, "bmp");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"truncated bmp", bmp.substr(0, bmp.size() / 2)},
      {"truncated png", png.substr(0, png.size() / 2)},
      {"truncated jpeg", jpeg.substr(0, jpeg.size() / 2)},
      {"truncated gif", gif.substr(0, 30)},
      {"png signature only", png.substr(0, 8)},
      {"text", "hello, not a picture"},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : cases) {
    // A file that breaks off halfway is refused as a whole; the part that was readable is not
    // returned as a picture.
    auto image = native_decode_capped_picture(bytes, 64);
    ASSERT_FALSE(image) << name;
    EXPECT_EQ(image.error().kind(), ErrorKind::InvalidData) << name;
  }
}

TEST(CappedPicture, JpegsAreTurnedUprightByTheirExifOrientation) {
  // 40 x 20, red on the left. Each orientation names how the stored picture
  // must turn to stand upright; the corner that ends up top-left says which.
  const std::string stored = jpeg_bytes(halves(40, 20, red, blue));
  struct Case {
    int orientation;
    std::uint32_t width, height;
    Rgba top_left, bottom_right;
  };
  // Orientations 5 to 8 swap width and height. Two halves cannot tell 1 from 4 or 2 from 3, as the
  // picture is the same from top to bottom; the quadrant test below separates them.
  const Case cases[] = {
      {1, 40, 20, red, blue}, {2, 40, 20, blue, red}, {3, 40, 20, blue, red}, {4, 40, 20, red, blue},
      {5, 20, 40, red, blue}, {6, 20, 40, red, blue}, {7, 20, 40, blue, red}, {8, 20, 40, blue, red},
  };
  for (const auto& c : cases) {
    const std::string bytes = with_exif_orientation(stored, c.orientation);
    EXPECT_EQ(native_jpeg_exif_orientation(bytes), c.orientation);
    auto image = native_decode_capped_picture(bytes, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width) << c.orientation;
    EXPECT_EQ(image->height, c.height) << c.orientation;
    // The samples lie two pixels inside the corners, with a tolerance for JPEG losses.
    EXPECT_TRUE(near(pixel(*image, 2, 2), c.top_left, 30)) << c.orientation;
    EXPECT_TRUE(near(pixel(*image, image->width - 3, image->height - 3), c.bottom_right, 30)) << c.orientation;
  }
  // A JPEG without an orientation tag counts as upright.
  EXPECT_EQ(native_jpeg_exif_orientation(stored), 1);
}

TEST(CappedPicture, ExifTurnsMoveCornersWhereTheyBelong) {
  // Four quadrants make every one of the eight orientations distinct.
  NativeColorImage quadrants = solid_image(4, 2, red);
  const Rgba colours[4] = {red, green, blue, {240, 240, 20}};  // top-left, top-right, bottom-left, bottom-right
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      // The halves of x and the rows of y give the index: x 3, y 0 is 0 + 1, green.
      const Rgba c = colours[(y * 2) + (x / 2)];
      std::uint8_t* p = quadrants.rgba.data() + (y * 4 + x) * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  }
  struct Case {
    int orientation;
    int top_left, top_right, bottom_left, bottom_right;  // index into colours
  };
  // The numbers say which stored quadrant lands in each corner. For 6, a clockwise quarter turn,
  // the stored bottom-left (2) comes to the top-left and the stored top-left (0) to the top-right.
  const Case cases[] = {{1, 0, 1, 2, 3}, {2, 1, 0, 3, 2}, {3, 3, 2, 1, 0}, {4, 2, 3, 0, 1},
                        {5, 0, 2, 1, 3}, {6, 2, 0, 3, 1}, {7, 3, 1, 2, 0}, {8, 1, 3, 0, 2}};
  for (const auto& c : cases) {
    const NativeColorImage turned = native_apply_exif_orientation(quadrants, c.orientation);
    const std::uint32_t w = turned.width, h = turned.height;
    // Turning just moves pixels, so no tolerance is allowed.
    EXPECT_TRUE(near(pixel(turned, 0, 0), colours[c.top_left], 0)) << c.orientation;
    EXPECT_TRUE(near(pixel(turned, w - 1, 0), colours[c.top_right], 0)) << c.orientation;
    EXPECT_TRUE(near(pixel(turned, 0, h - 1), colours[c.bottom_left], 0)) << c.orientation;
    EXPECT_TRUE(near(pixel(turned, w - 1, h - 1), colours[c.bottom_right], 0)) << c.orientation;
  }
}

TEST(CappedPicture, TransparentPixelsDoNotBleedTheirColour) {
  // Opaque red beside fully transparent green: reduced, the edge stays red.
  NativeColorImage image = halves(200, 20, red, {0, 255, 0, 0});
  // 200 to 50 is a quarter, so the seam at x 100 falls at x 25 of the reduced picture.
  auto reduced = native_decode_capped_picture(png_bytes(image), 50);
  ASSERT_TRUE(reduced);
  const Rgba edge = pixel(*reduced, 25, 2);
  // The first column past the seam still takes in some red. Averaging colours without weighting
  // them by alpha would mix in the hidden green and lift this value well above red's own 30.
  EXPECT_GT(edge.a, 0);
  EXPECT_LT(edge.g, 60) << describe(edge);
  // Column 45 comes from around x 180, deep in the transparent half, and must stay fully clear.
  EXPECT_EQ(pixel(*reduced, 45, 2).a, 0);
}

}  // namespace
}  // namespace quillmere::native
