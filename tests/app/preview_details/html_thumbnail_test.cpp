/*
 * Follows an HTML page on its way to a cached PNG. The first tests cover the preparation: a marked
 * UTF-8 copy with a base link where the page needs one, and the choice of the renderer program.
 * The HtmlRendererRun fixture then runs shell scripts in place of the renderer to check arguments,
 * error messages, pipe handling and the time limit. The last test draws a page with the real
 * program and needs a display.
 */
#include "native/preview_details/html_thumbnail.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <thread>

#include "core/support/temp_folder.h"
#include "native/preview_details/thumbnail_generation.h"
#include "native/preview_details/thumbnail_requests.h"
#include "picture_fixtures.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using namespace std::chrono_literals;
using quillmere::testing::TempFolder;

// The UTF-8 byte order mark, which tells a browser engine the encoding even when the page declares
// none.
const std::string bom = "\xEF\xBB\xBF";

TEST(HtmlUtf8Copy, OnlyUtf8PagesWithoutAMarkAreCopied) {
  const fs::path folder = "/w/My Pages";
  const std::string base = R"(<base href="file:///w/My%20Pages/">)";
  // Each pair is a page and its expected copy, where nullopt means that no copy is needed. The
  // base goes behind a complete doctype, since markup ahead of it would put the page into quirks
  // mode, and otherwise directly behind the mark.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"<p>\xEC\x95\x88\xEB\x85\x95</p>", bom + base + "<p>\xEC\x95\x88\xEB\x85\x95</p>"},
      {"  \n<!DOCTYPE HTML><p>\xC3\xA9</p>", bom + "  \n<!DOCTYPE HTML>" + base + "<p>\xC3\xA9</p>"},
      {"<!doctype html \xC3\xA9", bom + base + "<!doctype html \xC3\xA9"},  // no ">": at the start
      {"<!doctypo html><p>\xC3\xA9</p>", bom + base + "<!doctypo html><p>\xC3\xA9</p>"},
      {"<!doctype html><p>\xC3\xA9</p>", bom + "<!doctype html>" + base + "<p>\xC3\xA9</p>"},
      {R"(<BASE href="x/"><p>)"
       "\xC3\xA9",
       bom + R"(<BASE href="x/"><p>)"
             "\xC3\xA9"},  // no second base
      {"<p>plain ASCII</p>", std::nullopt},
      {"<p>Latin-1 caf\xE9</p>", std::nullopt},  // not UTF-8: the renderer guesses
      {bom + "<p>\xC3\xA9</p>", std::nullopt},   // already marked
      {"", std::nullopt},
  };
  for (const auto& [page, copy] : cases) EXPECT_EQ(native_html_utf8_copy_text(page, folder), copy) << page;
}

TEST(HtmlUtf8Copy, TheBaseIsTheFolderPercentEncodedByteByByte) {
  EXPECT_EQ(native_html_base_href("/w/My Pages"), "file:///w/My%20Pages/");
  EXPECT_EQ(native_html_base_href("/w/"), "file:///w/");
  EXPECT_EQ(native_html_base_href("/"), "file:///");
  EXPECT_EQ(native_html_base_href("/\xED\x95\x9C/a-b_c.d~e"), "file:///%ED%95%9C/a-b_c.d~e/");
  EXPECT_EQ(native_html_base_href("/a\"b<c>%"), "file:///a%22b%3Cc%3E%25/");
}

TEST(HtmlUtf8Copy, TheCopyIsWrittenIntoTheTemporaryFolder) {
  TempFolder temp;
  const fs::path korean = temp.file("site/\xED\x95\x9C.html", "<p>\xED\x95\x9C</p>");
  const fs::path ascii = temp.file("site/plain.html", "<p>plain</p>");
  const fs::path work = temp.folder("work");
  auto input = native_prepare_html_input(korean, work);
  ASSERT_TRUE(input);
  EXPECT_EQ(*input, work / ".zqm-utf8-\xED\x95\x9C.html");
  // The base names the folder of the source page, because the copy lies in the work folder, where
  // the page's relative links would find nothing.
  EXPECT_EQ(read_file(*input), bom + "<base href=\"" + native_html_base_href(temp / "site") + "\"><p>\xED\x95\x9C</p>");
  // A plain ASCII page reads the same in the usual encodings, so its own path comes back and
  // nothing is copied.
  EXPECT_EQ(native_prepare_html_input(ascii, work), ascii);
  auto missing = native_prepare_html_input(temp / "site/gone.html", work);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
}

TEST(HtmlRendererPath, AnInstalledProgramsOwnElseTheBuilt) {
  TempFolder temp;
  const fs::path installed = temp / "opt" / "quillmere";
  // This marker under share is what makes the folder above bin count as an installed program. The
  // paths checked further down have none and get the built renderer.
  temp.file("opt/quillmere/share/quillmere/bundle", "quillmere\n");
  EXPECT_EQ(native_html_renderer_program_path(installed / "bin" / "quillmere-native", "/build/r"),
            installed / "lib" / "quillmere" / "quillmere-html-renderer");
  // The build tree, and a bin folder that is no installed folder.
  EXPECT_EQ(native_html_renderer_program_path(temp / "build" / "app" / "quillmere-native", "/build/r"), "/build/r");
  EXPECT_EQ(native_html_renderer_program_path("/usr/bin/quillmere-native", "/build/r"), "/build/r");
}

// A stand-in renderer: a shell script that does what the test asks.
class HtmlRendererRun : public ::testing::Test {
 protected:
  fs::path renderer(const std::string& body) {
    // The counter gives each script its own name, so a test can run several renderers without
    // rewriting an earlier one.
    const fs::path script = temp / ("renderer-" + std::to_string(scripts++) + ".sh");
    // The script is started as a program, so it needs both the interpreter line and the execute
    // permission set next.
    write_file(script, "#!/bin/sh\n" + body + "\n");
    ::chmod(script.c_str(), 0755);
    return script;
  }

  Result<fs::path> run(const fs::path& program, std::chrono::milliseconds limit = 5000ms) {
    return generate_quicklook_thumbnail(work, page, request, program, limit);
  }

  // The order of these members matters: page, work and request are initialised from temp, and
  // request also from page, so temp has to come first.
  TempFolder temp;
  int scripts = 0;
  fs::path page = temp.file("site/page.html", "<p>hi</p>");
  // The work folder lies inside the cache folder that receives the finished picture, so the move
  // between them stays within one tree.
  fs::path work = temp.folder("cache/preview-256/.qltmp-1-0");
  NativeThumbnailRequest request{.source = page,
                                 .output_dir = temp / "cache/preview-256",
                                 .output_path = temp / "cache/preview-256/page.html.utf8.webkit-v1.0.png",
                                 .size = 256,
                                 .mode = NativeThumbnailMode::Preview};
};

TEST_F(HtmlRendererRun, TheRendererGetsItsFourArgumentsAndItsPngIsMovedIntoTheCache) {
  const fs::path arguments = temp / "arguments";
  const std::string png = png_bytes(solid_image(256, 256, {10, 200, 10}));
  write_file(temp / "made.png", png);
  // The script writes its arguments one per line and then copies a ready picture to its second
  // argument, the place where the caller looks for the result.
  auto made = run(renderer("printf '%s\\n' \"$@\" > '" + arguments.string() + "'; cp '" + (temp / "made.png").string() +
                           "' \"$2\""));
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_EQ(*made, request.output_path);
  EXPECT_EQ(read_file(request.output_path), png);
  // The picture must be gone from the work folder, which shows that it was moved and not copied.
  EXPECT_FALSE(fs::exists(work / "page.html.png"));
  EXPECT_EQ(read_file(arguments),
            page.string() + "\n" + (work / "page.html.png").string() + "\n256\n" + (temp / "site").string() + "\n");
}

TEST_F(HtmlRendererRun, FailuresOfTheRendererAreReported) {
  // The error message carries what the renderer wrote to stderr, without the line end that echo
  // adds.
  auto failed = run(renderer("echo 'HTML preview: the page broke' >&2; exit 1"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), ErrorKind::Other);
  EXPECT_EQ(failed.error().message(), "HTML preview failed: HTML preview: the page broke");

  // A successful exit code is not enough: without a picture, or with one that is no PNG, the run
  // still fails.
  auto nothing = run(renderer("exit 0"));
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().message(), "HTML renderer did not create a valid PNG");

  auto garbage = run(renderer("echo garbage > \"$2\""));
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error().message(), "HTML renderer did not create a valid PNG");
  EXPECT_FALSE(fs::exists(work / "page.html.png"));  // the damaged picture is deleted

  auto missing = run(temp / "no-such-renderer");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);  // never retried
}

TEST_F(HtmlRendererRun, AChattyRendererIsReadWhileItRuns) {
  // More than a pipe holds on both streams before the picture is written:
  // a runner that read only after the end would wait for it forever.
  write_file(temp / "made.png", png_bytes(solid_image(256, 256, {10, 200, 10})));
  // The picture is made only after both streams have taken 300000 bytes each, so a blocked pipe
  // would show up as a timeout after 3 seconds.
  auto made = run(renderer("head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2; cp '" +
                           (temp / "made.png").string() + "' \"$2\""),
                  3000ms);
  // Shortened because the message may include the renderer's long output.
  ASSERT_TRUE(made) << made.error().message().substr(0, 80);
}

TEST_F(HtmlRendererRun, AHangingRendererIsKilledWithItsChildrenAtTheLimit) {
  // The background helper would create this file after one second. It must never appear, since the
  // limit of 400 ms has to end the helper together with the script that started it.
  const fs::path survivor = temp / "survivor";
  const auto start = std::chrono::steady_clock::now();
  // A helper of the renderer that would outlive it, and a renderer that
  // never ends.
  auto hung = run(renderer("(sleep 1; touch '" + survivor.string() +
                           "') & echo 'still working' >&2; while true; do sleep 0.05; done"),
                  400ms);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.error().kind(), ErrorKind::TimedOut);
  // What the renderer wrote before the kill is kept in the message, here with its line end.
  EXPECT_EQ(hung.error().message(), "thumbnail timed out after 400 ms: still working\n");
  EXPECT_LT(took, 3s);
  // Waits well past the second after which a surviving helper would have created its file;
  // checking at once would prove nothing.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(fs::exists(survivor));
}

// The real renderer program, on the display the suite runs on.
TEST(HtmlThumbnail, ThePageIsDrawnByTheRendererProgram) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "the renderer needs a display";
  TempFolder temp;
  // Korean in both the name and the text makes this a page of the kind that gets a marked copy,
  // and the plain background gives a colour to check.
  const fs::path page = temp.file("site/\xED\x95\x9C\xEA\xB8\x80.html",
                                  "<!doctype html><body style='margin:0;background:#1e64c8'>"
                                  "<p>\xED\x95\x9C\xEA\xB8\x80</p></body>");
  auto request = native_thumbnail_request_for_source_path_with_resource_and_version(
      page, temp / "cache", NativeThumbnailMode::Preview, 128, std::nullopt, NativeThumbnailSourceVersion{1, 0});
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->output_path.filename().string().find(".utf8.webkit-v1.") != std::string::npos);
  // The drawing is what is checked here, not the program's time limit: a
  // suite running on every core can slow the web engine's start past it.
  NativeThumbnailGenerationTools tools;
  tools.renderer_time_limit = std::chrono::seconds(60);
  auto image = generate_thumbnail_color_image(*request, tools);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(image->width, 128u);
  EXPECT_EQ(image->height, 128u);
  // The point lies in the lower half, below the single line of text, so it shows the background
  // #1e64c8. The tolerance of 4 allows for small shifts in colour while drawing and scaling.
  EXPECT_TRUE(near(pixel(*image, 64, 100), {0x1e, 0x64, 0xc8}, 4)) << describe(pixel(*image, 64, 100));
  EXPECT_TRUE(fs::exists(request->output_path));
  // The temporary work folders are made next to the pictures, so a leftover one would be found
  // here.
  for (const auto& entry : fs::directory_iterator(request->output_dir)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".qltmp-")) << entry.path();
  }
}

}  // namespace
}  // namespace quillmere::native
