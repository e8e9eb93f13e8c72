/*
 * Checks how a PDF page becomes a picture: first the pixel size worked out from page box and
 * rotation, then the rendered pixels, then the errors, and last the PNG written to a cache path.
 * The rendered documents come from pdf_bytes, which paints the left half of a page red, so the
 * place of the red shows how the page was turned. Page indexes count from 0 in calls and from 1 in
 * messages.
 */
#include "native/preview_details/pdf_pages/pdf_page_png.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/support/temp_folder.h"
#include "native/preview_details/capped_picture.h"
#include "picture_fixtures.h"
#include "platform/process_runner.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using quillmere::testing::TempFolder;

const Rgba red{255, 0, 0}, white{255, 255, 255};

TEST(PdfPageSize, FollowsTheRotatedBoxWithTheLongerSideAtTheSize) {
  struct Case {
    double width, height;
    int rotation;
    std::uint32_t size, pixel_width, pixel_height;
  };
  // The longer side takes the size and the other is scaled and rounded: 595 * 1024 / 842 = 723.6
  // gives 724. Odd quarter turns swap the sides, and 450 counts as 90. Neither side falls below 1
  // pixel, as with 1 x 100000 at 256 (0.003) and with size 0.
  const Case cases[] = {
      {595, 842, 0, 1024, 724, 1024},   {842, 595, 0, 1024, 1024, 724},    {595, 842, 90, 1024, 1024, 724},
      {595, 842, -90, 1024, 1024, 724}, {595, 842, 270, 1024, 1024, 724},  {595, 842, 180, 1024, 724, 1024},
      {595, 842, 450, 1024, 1024, 724}, {595, 842, -180, 1024, 724, 1024}, {100, 100, 0, 0, 1, 1},
      {1, 100000, 0, 256, 1, 256},
  };
  for (const auto& c : cases) {
    auto size = native_pdf_page_pixel_size(c.width, c.height, c.rotation, c.size, 0);
    ASSERT_TRUE(size) << c.rotation;
    EXPECT_EQ(*size, std::pair(c.pixel_width, c.pixel_height)) << c.width << "x" << c.height << " " << c.rotation;
  }
  // NAN compares false with every number, so a plain check for values at or below zero would let
  // it through; hence its own case. Index 2 is reported as page 3.
  for (const auto& [width, height] :
       {std::pair(0.0, 842.0), std::pair(595.0, -1.0), std::pair(static_cast<double>(NAN), 842.0)}) {
    auto empty = native_pdf_page_pixel_size(width, height, 0, 256, 2);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().kind(), ErrorKind::InvalidData);
    EXPECT_EQ(empty.error().message(), "PDF page 3 has an empty page box");
  }
}

TEST(PdfPages, RotatedPagesComeOutTurnedOnWhite) {
  TempFolder temp;
  // The left half of every page is red; after the turn it lies elsewhere.
  struct Case {
    int rotate;
    std::uint32_t width, height;
    std::pair<double, double> red_at, white_at;  // fractions of the image
  };
  // At size 256 the short side is 595 * 256 / 842 = 180.9, so 181. A clockwise quarter turn brings
  // the left half to the top, while -90 and 270 both bring it to the bottom. The sample points lie
  // at quarters, well away from the edge between the colours.
  const Case cases[] = {
      {0, 181, 256, {0.25, 0.5}, {0.75, 0.5}},   {90, 256, 181, {0.5, 0.25}, {0.5, 0.75}},
      {-90, 256, 181, {0.5, 0.75}, {0.5, 0.25}}, {270, 256, 181, {0.5, 0.75}, {0.5, 0.25}},
      {180, 181, 256, {0.75, 0.5}, {0.25, 0.5}},
  };
  for (const auto& c : cases) {
    const fs::path file = temp / ("page" + std::to_string(c.rotate) + ".pdf");
    write_file(file, pdf_bytes({PdfPage{.rotate = c.rotate}}));
    auto image = native_render_pdf_page(file, 0, 256);
    ASSERT_TRUE(image) << c.rotate << ": " << image.error().message();
    EXPECT_EQ(image->width, c.width) << c.rotate;
    EXPECT_EQ(image->height, c.height) << c.rotate;
    const auto at = [&](std::pair<double, double> f) {
      return pixel(*image, static_cast<std::uint32_t>(f.first * image->width),
                   static_cast<std::uint32_t>(f.second * image->height));
    };
    EXPECT_TRUE(near(at(c.red_at), red, 8)) << c.rotate << " " << describe(at(c.red_at));
    EXPECT_TRUE(near(at(c.white_at), white, 8)) << c.rotate << " " << describe(at(c.white_at));
  }
}

TEST(PdfPages, UnpaintedPagesAreWhiteAndPagesBeyondTheEndAreOutOfRange) {
  TempFolder temp;
  const fs::path file = temp / "three.pdf";
  // The blank page stands between two painted ones, so rendering the wrong index would show red.
  write_file(file, pdf_bytes({PdfPage{}, PdfPage{.painted = false}, PdfPage{}}));
  auto blank = native_render_pdf_page(file, 1, 64);
  ASSERT_TRUE(blank);
  for (std::size_t i = 0; i < blank->pixel_count(); ++i) {
    // Tolerance 0 applies to alpha too: white has alpha 255, so a transparent background fails.
    ASSERT_TRUE(near(pixel(*blank, i % blank->width, static_cast<std::uint32_t>(i / blank->width)), white, 0));
  }
  auto beyond = native_render_pdf_page(file, 5, 64);
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(beyond.error().message(), "PDF page 6 is out of range: " + file.string());
}

TEST(PdfPages, LockedAndDamagedDocumentsCannotBeOpened) {
  TempFolder temp;
  const fs::path plain = temp / "plain.pdf", locked = temp / "locked.pdf", damaged = temp / "damaged.pdf";
  write_file(plain, pdf_bytes({PdfPage{}}));
  write_file(damaged, "%PDF-1.4\nthis is not a document");
  // The user password is needed to open the result, and the render call passes none.
  auto encrypted = platform::run_process(platform::ProcessRequest{
      .arguments = {"qpdf", "--encrypt", "user-secret", "owner-secret", "256", "--", plain.string(), locked.string()}});
  ASSERT_TRUE(encrypted && encrypted->succeeded()) << "qpdf is needed for this test";
  for (const fs::path& file : {locked, damaged}) {
    auto image = native_render_pdf_page(file, 0, 128);
    ASSERT_FALSE(image) << file;
    EXPECT_EQ(image.error().kind(), ErrorKind::InvalidData);
    EXPECT_EQ(image.error().message(), "PDF could not be opened: " + file.string());
  }
}

TEST(PdfPages, TheGeneratorWritesThePngIntoTheCache) {
  TempFolder temp;
  const fs::path file = temp / "doc.pdf";
  write_file(file, pdf_bytes({PdfPage{.width = 842, .height = 595}, PdfPage{}}));
  NativeThumbnailRequest request{.source = file,
                                 .output_dir = temp / "cache" / "preview-1024",
                                 .output_path = temp / "cache" / "preview-1024" / "doc.pdf.pdf-page-0.png",
                                 .size = 1024,
                                 .mode = NativeThumbnailMode::Preview};
  // Nothing has created the output folder at this point, so the generator has to.
  auto png = generate_pdf_page_png(request, 0);
  ASSERT_TRUE(png) << png.error().message();
  EXPECT_EQ(read_file(request.output_path), *png);
  auto image = native_decode_capped_picture(*png, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1024u);
  EXPECT_EQ(image->height, 724u);
}

}  // namespace
}  // namespace quillmere::native
