/*
 * Tests that run thumbnail requests through the real generator and check the picture that comes
 * back, the PNG stored at the request's output path and what is left in the cache folder. Most
 * cases follow one path: write a source into a temporary folder, build a request, call the
 * generator, then probe pixels at points whose colour is known. The order matters where a test
 * damages the cache or removes the source, since the generator looks at the cached file first. Two
 * plain tests call the cache writer and the SVG size stripper directly.
 */
#include "native/preview_details/thumbnail_generation.h"

#include <gtest/gtest.h>

#include "core/support/file_fixtures.h"
#include "core/support/temp_folder.h"
#include "native/preview_details/capped_picture.h"
#include "native/preview_details/thumbnail_files.h"
#include "native/preview_details/thumbnail_requests.h"
#include "picture_fixtures.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using quillmere::testing::TempFolder;

const Rgba red{230, 20, 20}, green{20, 200, 40}, blue{0, 0, 255}, white{255, 255, 255};

// GoogleTest builds a new fixture for each test, so a generator hook set on the tools in one test
// cannot reach another, and each test starts with its own temporary folder.
class ThumbnailGeneration : public ::testing::Test {
 protected:
  // The version is fixed rather than read from the file, so a request can be built for a source
  // that does not exist, and two requests for one path and size agree on the output path.
  NativeThumbnailRequest request(const fs::path& source, NativeThumbnailMode mode, std::uint32_t size,
                                 std::optional<NativeThumbnailResource> resource = std::nullopt) {
    return native_thumbnail_request_for_source_path_with_resource_and_version(
               source, temp / "cache", mode, size, resource, NativeThumbnailSourceVersion{1700000000, 0})
        .value();
  }

  // Nothing of a generation's temporary files is left in the cache.
  void expect_no_leftovers() {
    // The error code keeps a missing cache folder from throwing: the iterator then equals the end
    // and the loop body does not run, which suits tests that fail before anything is written.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(temp / "cache", error); !error && it != fs::end(it);
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      EXPECT_FALSE(name.starts_with(".qltmp-") || name.starts_with(".tmp-")) << it->path();
    }
  }

  NativeThumbnailGenerationTools tools;
  TempFolder temp;
};

constexpr char blue_drawing[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100" width="20" height="10">)"
    R"(<rect width="200" height="100" fill="#0000ff"/></svg>)";

TEST_F(ThumbnailGeneration, PreviewsOfPicturesDrawingsAndDocumentsAreCachedAndFoundAgain) {
  struct Case {
    std::string name;
    std::string bytes;
    // The expected size fits the source into a 256 box with its proportions kept: 640 x 480
    // becomes 256 x 192 because 256 * 480 / 640 is 192, and 300 x 600 becomes 128 x 256. A bitmap
    // smaller than the box, such as 40 x 30, is not enlarged.
    std::uint32_t width, height;
    // The probe is a fraction of the finished picture, not a pixel position, so one pair works
    // whatever the output size: 0.25 and 0.5 on the 181 x 256 page give pixel 45, 128.
    std::pair<double, double> probe;
    Rgba colour;
  };
  const std::vector<Case> cases = {
      {"photo.jpg", jpeg_bytes(solid_image(640, 480, red)), 256, 192, {0.5, 0.5}, red},
      {"tall.png", png_bytes(solid_image(300, 600, green)), 128, 256, {0.5, 0.5}, green},
      {"small.png", png_bytes(solid_image(40, 30, green)), 40, 30, {0.5, 0.5}, green},
      {"anim.gif", converted_with_imagemagick(solid_image(64, 64, blue), "gif"), 64, 64, {0.5, 0.5}, blue},
      // A fixed size of 20 x 10 would draw it tiny; its viewBox fills the box.
      {"drawing.svg", blue_drawing, 256, 128, {0.5, 0.5}, blue},
      {"report.pdf", pdf_bytes({PdfPage{.fill = {255, 0, 0}}}), 181, 256, {0.25, 0.5}, {255, 0, 0}},
  };
  for (const auto& c : cases) {
    const fs::path source = temp / "files" / c.name;
    write_file(source, c.bytes);
    const NativeThumbnailRequest preview = request(source, NativeThumbnailMode::Preview, 256);
    auto image = generate_thumbnail_color_image(preview, tools);
    ASSERT_TRUE(image) << c.name << ": " << image.error().message();
    EXPECT_EQ(image->width, c.width) << c.name;
    EXPECT_EQ(image->height, c.height) << c.name;
    const Rgba probe = pixel(*image, static_cast<std::uint32_t>(c.probe.first * image->width),
                             static_cast<std::uint32_t>(c.probe.second * image->height));
    // The tolerance leaves room for JPEG, which is lossy and does not return the exact source
    // colour.
    EXPECT_TRUE(near(probe, c.colour, 16)) << c.name << " " << describe(probe);
    EXPECT_TRUE(native_read_valid_cached_thumbnail(preview.output_path).has_value()) << c.name;

    // The cached PNG answers next time, the source gone.
    fs::remove(source);
    // The same request is used again, so its output path is unchanged. With the source removed, a
    // success here can come only from the cached file.
    auto again = generate_thumbnail_color_image(preview, tools);
    ASSERT_TRUE(again) << c.name;
    EXPECT_EQ(again->width, image->width);
    EXPECT_EQ(again->height, image->height);
  }
  expect_no_leftovers();
}

TEST_F(ThumbnailGeneration, ADamagedCachedPngIsMadeAgainUnderItsName) {
  const fs::path source = temp / "photo.png";
  write_file(source, png_bytes(solid_image(50, 50, red)));
  const NativeThumbnailRequest preview = request(source, NativeThumbnailMode::Preview, 256);
  // The bytes begin with the full eight-byte PNG signature, so a check of the signature alone
  // would accept them. Only a check that looks further finds the damage.
  write_file(preview.output_path, "\x89PNG\r\n\x1A\n but the rest is gone");
  auto image = generate_thumbnail_color_image(preview, tools);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_TRUE(near(pixel(*image, 25, 25), red, 0));
  // Reading the file back, rather than trusting the returned image, shows that the damaged cache
  // entry itself was replaced.
  auto cached = native_decode_capped_picture(read_file(preview.output_path), 0);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->width, 50u);
  expect_no_leftovers();
}

TEST_F(ThumbnailGeneration, ADrawingLoadsNothingFromOutsideItsFolder) {
  // Red pictures outside the drawing's folder, a green one beside it.
  write_file(temp / "secret.png", png_bytes(solid_image(8, 8, red)));
  write_file(temp / "art" / "sibling.png", png_bytes(solid_image(8, 8, green)));
  const std::string outside = (temp / "secret.png").string();
  // Four pictures, each 100 units wide, sit side by side in a 400 x 100 viewBox: a parent-relative
  // path, an absolute file URL, a web address and a sibling. At size 400 one unit is one pixel, so
  // x = 50, 150, 250 and 350 hit their centres.
  const std::string drawing =
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 400 100">)"
      R"(<image x="0" y="0" width="100" height="100" xlink:href="../secret.png"/>)"
      R"(<image x="100" y="0" width="100" height="100" xlink:href="file://)" +
      outside +
      R"("/>)"
      R"(<image x="200" y="0" width="100" height="100" xlink:href="http://127.0.0.1:9/x.png"/>)"
      R"(<image x="300" y="0" width="100" height="100" xlink:href="sibling.png"/></svg>)";
  const fs::path source = temp / "art" / "drawing.svg";
  write_file(source, drawing);
  auto image = generate_thumbnail_color_image(request(source, NativeThumbnailMode::Preview, 400), tools);
  ASSERT_TRUE(image) << image.error().message();
  // An alpha of 0 means nothing was painted there. A loaded outside picture would show as opaque
  // red, while the green sibling proves that references are still resolved at all.
  for (std::uint32_t x : {50u, 150u, 250u}) EXPECT_EQ(pixel(*image, x, 50).a, 0) << x;
  EXPECT_TRUE(near(pixel(*image, 350, 50), green, 0));
}

TEST_F(ThumbnailGeneration, AFullCacheDiskLeavesNoHalfFile) {
  quillmere::testing::ScopedTmpfs disk("96k");
  QUILLMERE_REQUIRE_TMPFS(disk);
  // Noise does not compress: its PNG cannot fit on the disk.
  NativeColorImage noise = solid_image(256, 256, red);
  // A fixed seed gives the same noise on each run. The shift takes higher bits because the low
  // bits of such a generator repeat quickly: the first step gives 1103527590, which shifted by 16
  // is 16838 and cut to a byte is 198. Raw, the picture is 256 * 256 * 4 = 262144 bytes against a
  // disk of 96k.
  std::uint32_t seed = 1;
  for (auto& byte : noise.rgba) byte = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  const fs::path source = temp / "noise.png";
  write_file(source, png_bytes(noise));
  // Built without the fixture's helper because the cache has to lie on the small disk, while the
  // source stays in the ordinary temporary folder and takes none of its space.
  auto full = native_thumbnail_request_for_source_path_with_resource_and_version(
      source, disk / "cache", NativeThumbnailMode::Preview, 256, std::nullopt, std::nullopt);
  ASSERT_TRUE(full);
  auto image = generate_thumbnail_color_image(*full, tools);
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().raw_os_error(), ENOSPC);
  EXPECT_EQ(image.error().kind(), ErrorKind::Other);  // tried again later
  // Folders made on the way to the output path may remain, but a regular file of any name fails
  // the test, which covers both temporary files and a truncated PNG.
  for (const auto& entry : fs::recursive_directory_iterator(disk.path())) {
    EXPECT_TRUE(entry.is_directory()) << "left behind: " << entry.path();
  }
}

TEST(ThumbnailCacheFiles, AWriteReplacesTheFileWholeOrLeavesItAlone) {
  TempFolder temp;
  const fs::path file = temp.file("cache/a.png", "old");
  ASSERT_TRUE(native_write_cache_file(file, "new bytes"));
  EXPECT_EQ(read_file(file), "new bytes");
  const fs::path folder = temp.folder("cache/taken.png");  // a folder in the file's place
  EXPECT_FALSE(native_write_cache_file(folder, "bytes"));
  // The writer does not create a missing parent folder; the caller has to have made it.
  EXPECT_FALSE(native_write_cache_file(temp / "missing/b.png", "bytes"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp / "cache")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Directory order is unspecified, hence the sort. The exact list shows that neither the
  // successful write nor the one blocked by the folder left a temporary file beside the target.
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "taken.png"}));
}

TEST(SvgStrippedIntrinsicSize, RemovesOnlyTheRootsFixedSize) {
  // The root loses its width and height only when it has a viewBox, since without one they are the
  // sole statement of its size. Names must match whole, so stroke-width stays, as do the sizes of
  // child elements. Malformed or foreign text comes back unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {R"(<svg viewBox="0 0 10 10" width="300" height="200"><rect/></svg>)",
       R"(<svg viewBox="0 0 10 10"><rect/></svg>)"},
      {R"(<svg width="300" height="200"><rect/></svg>)", R"(<svg width="300" height="200"><rect/></svg>)"},
      {R"(<?xml version="1.0"?><svg stroke-width="2" viewBox="0 0 1 1" height="5">)",
       R"(<?xml version="1.0"?><svg stroke-width="2" viewBox="0 0 1 1">)"},
      {R"(<svg viewBox="0 0 1 1" width="3)", R"(<svg viewBox="0 0 1 1" width="3)"},  // no closing ">"
      {R"(<g viewBox="0 0 1 1" width="3">)", R"(<g viewBox="0 0 1 1" width="3">)"},  // no svg element
      {R"(<svg viewBox="0 0 1 1"><rect width="4" height="4"/></svg>)",
       R"(<svg viewBox="0 0 1 1"><rect width="4" height="4"/></svg>)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(native_svg_stripped_intrinsic_size(text), expected) << text;
}

TEST_F(ThumbnailGeneration, IconsComeFromTheIconThemeAtMostAtTheSize) {
  const fs::path notes = temp.file("notes.txt", "hello");
  const fs::path document = temp.file("letter.docx", "not really a document");
  const fs::path folder = temp.folder("Tool.app");
  struct Case {
    fs::path source;
    NativeThumbnailMode mode;
    std::uint32_t size;
  };
  // The exact size is not demanded, only a range: a request for 100 accepts 50 to 100 pixels a
  // side in width. The .docx asks for a preview, yet its bytes are no document, and it must still
  // yield a picture.
  for (const auto& c :
       {Case{notes, NativeThumbnailMode::Icon, 48}, Case{notes, NativeThumbnailMode::Icon, 100},
        Case{folder, NativeThumbnailMode::Icon, 64}, Case{document, NativeThumbnailMode::Preview, 256}}) {
    const NativeThumbnailRequest icon = request(c.source, c.mode, c.size);
    auto image = generate_thumbnail_color_image(icon, tools);
    ASSERT_TRUE(image) << c.source << ": " << image.error().message();
    EXPECT_LE(image->width, c.size);
    EXPECT_LE(image->height, c.size);
    EXPECT_GE(image->width, c.size / 2);
    EXPECT_TRUE(fs::exists(icon.output_path));
  }
  expect_no_leftovers();
}

TEST_F(ThumbnailGeneration, FailuresKeepTheirKind) {
  // 20000 x 20000 declared in a few bytes.
  const fs::path bomb = temp / "bomb.png";
  // Decoded to four bytes a pixel this would need 1.6 GB, so the refusal has to come from the
  // declared size, before the pixels are allocated.
  write_file(bomb, png_header_only(20000, 20000));
  auto refused = generate_thumbnail_color_image(request(bomb, NativeThumbnailMode::Preview, 256), tools);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::InvalidData);
  EXPECT_TRUE(refused.error().message().starts_with("thumbnail failed for " + bomb.string() + ": "))
      << refused.error().message();

  auto missing = generate_thumbnail_color_image(request(temp / "gone.jpg", NativeThumbnailMode::Preview, 256), tools);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);

  const fs::path icon_file = temp.file("app.ico", "icon");
  // The tools are still in their default state here, with no icon hook set, so an icon index has
  // nothing to decode it and the failure is Unsupported rather than InvalidData.
  auto no_decoder = generate_thumbnail_color_image(
      request(icon_file, NativeThumbnailMode::Icon, 32, NativeThumbnailIcoIndex{0}), tools);
  ASSERT_FALSE(no_decoder);
  EXPECT_EQ(no_decoder.error().kind(), ErrorKind::Unsupported);
  expect_no_leftovers();
}

TEST_F(ThumbnailGeneration, ResourcesGoToTheirGenerators) {
  const fs::path program = temp.file("tool.exe", "MZ");
  std::uint32_t asked_id = 0;
  // The hook does the generator's share of the work: it writes the PNG to the output path and also
  // returns the bytes. The source holds just two letters, so a green result can come only from
  // here.
  tools.icon_resources.pe_icon_group_resource = [&](const NativeThumbnailRequest& icon, std::uint32_t id) {
    asked_id = id;
    std::string png = png_bytes(solid_image(32, 32, green));
    write_file(icon.output_path, png);
    return Result<std::string>(png);
  };
  auto image = generate_thumbnail_color_image(
      request(program, NativeThumbnailMode::Icon, 32, NativeThumbnailPeIconResource{101}), tools);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(asked_id, 101u);
  EXPECT_TRUE(near(pixel(*image, 16, 16), green, 0));

  const fs::path pdf = temp / "book.pdf";
  // Page numbers count from zero, so page 1 is the second, landscape one. Its 842 x 595 fits a 512
  // box as 512 x 362, since 512 * 595 / 842 is about 361.8; the size alone tells the two pages
  // apart.
  write_file(pdf, pdf_bytes({PdfPage{.painted = false}, PdfPage{.width = 842, .height = 595}}));
  auto page =
      generate_thumbnail_color_image(request(pdf, NativeThumbnailMode::Preview, 512, NativeThumbnailPdfPage{1}), tools);
  ASSERT_TRUE(page) << page.error().message();
  EXPECT_EQ(page->width, 512u);
  EXPECT_EQ(page->height, 362u);
  EXPECT_TRUE(near(pixel(*page, 400, 100), white, 0));
}

}  // namespace
}  // namespace quillmere::native
