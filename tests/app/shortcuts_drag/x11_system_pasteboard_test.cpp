/*
 * Exchanges clipboard contents between the window's X11 pasteboard and xclip on a private X
 * display, so the user's own clipboard is not touched. In one direction the pasteboard owns the
 * selection and xclip asks for one target at a time; in the other xclip, or an owner that
 * misbehaves, holds the data and the pasteboard reads it. Reads deliver their result through a
 * callback, which the fixture turns into a blocking call. The last test needs no display: it feeds
 * read results straight into the conversion that produces payloads and error texts.
 */
#include "native/shortcuts_drag/x11_system_pasteboard.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <future>
#include <thread>

#include "core/support/hostile_x_owner.h"
#include "core/support/private_x_display.h"
#include "core/support/temp_folder.h"
#include "native/shortcuts_drag/pasteboard_uri_list.h"
#include "paths/file_url.h"
#include "platform/process_runner.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A 2 x 1 picture as a 24-bit BMP file: a red and a blue pixel.
std::string two_pixel_bmp() {
  // The file header is 14 bytes: "BM", the file size, four reserved bytes and the offset of the
  // pixels, 0x36 = 54 = 14 + 40. The size stays zero until the whole length is known. The explicit
  // length 4 keeps the zero bytes, at which a plain literal would end.
  std::string bmp = std::string("BM") + std::string(4, '\0') + std::string(4, '\0') + std::string("\x36\0\0\0", 4);
  // In order: header length 40, width 2, height 1, one plane, 24 bits per pixel, each number
  // stored lowest byte first. The fields left out are zero, which means no compression.
  const char header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
  bmp.append(header, sizeof header);
  // Rows are padded to a multiple of four bytes, so two pixels of three bytes become 8. That makes
  // the file 54 + 8 = 62 bytes.
  bmp += std::string("\x00\x00\xff\xff\x00\x00\x00\x00", 8);  // BGR red, BGR blue, row padding
  const auto size = static_cast<std::uint32_t>(bmp.size());
  // Fills in the size at offset 2: 62 is written as 3E 00 00 00.
  for (int i = 0; i < 4; ++i) bmp[2 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return bmp;
}

class X11SystemPasteboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ready() || !testing::program_on_path("xclip")) GTEST_SKIP() << "needs Xvfb and xclip";
    pasteboard_ = native_open_x11_system_pasteboard(display_.name());
    ASSERT_NE(pasteboard_, nullptr);
  }

  // Returns nothing when xclip fails, as it does for a target the owner refuses, which keeps a
  // refusal apart from an empty answer. The time limit stops an owner that hangs from blocking the
  // test run.
  std::optional<std::string> xclip_output(const std::string& target) {
    platform::ProcessRequest request{.arguments = {"xclip", "-o", "-selection", "clipboard", "-t", target}};
    request.environment = {{"DISPLAY", display_.name()}};
    request.time_limit = 10s;
    request.discard_error = true;
    auto outcome = platform::run_process(request);
    if (!outcome || !outcome->succeeded()) return std::nullopt;
    return outcome->standard_output;
  }

  // Starting the program is not enough, since it takes the selection a little later and a read
  // before that would see the old contents. The count is therefore noted before the start and
  // polled for up to 500 * 10 ms = 5 s. With -quiet xclip stays in the foreground, so the returned
  // object stands for the process that serves the data; keep it for as long as the clipboard needs
  // this owner.
  std::unique_ptr<testing::BackgroundProgram> xclip_owner(const std::string& list) {
    const std::uint64_t before = pasteboard_->change_count();
    auto owner = std::make_unique<testing::BackgroundProgram>(
        std::vector<std::string>{"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", "text/uri-list"},
        display_.name(), list);
    for (int i = 0; i < 500 && pasteboard_->change_count() == before; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GT(pasteboard_->change_count(), before);
    return owner;
  }

  NativePasteboardReadResult read() {
    std::promise<NativePasteboardReadResult> outcome;
    // The callback refers to a promise on this stack, which is sound because the function waits
    // for the result before it returns. It has to arrive from another thread or within the call
    // itself, otherwise get() would wait forever.
    pasteboard_->read_files([&](NativePasteboardReadResult result) { outcome.set_value(std::move(result)); });
    return outcome.get_future().get();
  }

  // Members are destroyed in reverse order, so the pasteboard closes before the display it is
  // connected to.
  testing::PrivateXDisplay display_;
  testing::TempFolder temp_;
  std::unique_ptr<NativeSystemPasteboard> pasteboard_;
};

TEST_F(X11SystemPasteboardTest, CopiedFilesPasteInAnotherProgram) {
  const std::vector<fs::path> files{temp_.file("a b #1.txt", "one"), temp_.file("한글 문서.txt", "two")};
  ASSERT_TRUE(write_finder_clipboard_file_urls(pasteboard_.get(), ClipboardPayload::finder_paths(files)));

  const std::string first = file_url_from_path(files[0]);
  const std::string second = file_url_from_path(files[1]);
  // The three formats end their lines differently: the URI list closes every line with CR LF, the
  // GNOME list starts with the word "copy" and has no final newline, and the plain text carries
  // unescaped paths.
  EXPECT_EQ(xclip_output("text/uri-list"), first + "\r\n" + second + "\r\n");
  EXPECT_EQ(xclip_output("x-special/gnome-copied-files"), "copy\n" + first + "\n" + second);
  EXPECT_EQ(xclip_output("UTF8_STRING"), files[0].string() + "\n" + files[1].string());
  EXPECT_EQ(xclip_output("TARGETS")->find("image/png"), std::string::npos);

  // And back: while the window owns the clipboard its own files come back.
  auto back = read();
  ASSERT_TRUE(back.has_value());
  ASSERT_TRUE(back->has_value());
  EXPECT_EQ((*back)->urls, ClipboardPayload::finder_paths(files));
  EXPECT_EQ((*back)->effect, DropEffect::Copy);
}

TEST_F(X11SystemPasteboardTest, AnImageFileOffersItsPictureMadeOnRequest) {
  const fs::path bmp = temp_.file("picture.bmp", two_pixel_bmp());
  const fs::path text = temp_.file("notes.txt", "text");
  // The text file comes first on purpose: the picture has to be found even when it is not the
  // first file.
  ASSERT_TRUE(write_finder_clipboard_file_urls(pasteboard_.get(), ClipboardPayload::finder_paths({text, bmp})));
  const auto converted = xclip_output("image/png");
  ASSERT_TRUE(converted.has_value());
  ASSERT_TRUE(converted->starts_with("\x89PNG\r\n\x1a\n"));
  int width = 0;
  int height = 0;
  int channels = 0;
  // Asking for 4 channels gives RGBA whatever the PNG holds, so two pixels are 8 values. The BMP
  // has no alpha, hence the 255 after each colour.
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(converted->data()),
                                          static_cast<int>(converted->size()), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(std::vector<int>(pixels, pixels + 8), (std::vector<int>{255, 0, 0, 255, 0, 0, 255, 255}));
  stbi_image_free(pixels);

  // A PNG file gives its own bytes, untouched.
  const fs::path png = temp_.file("copy.png", *converted + "trailing bytes stay");
  // The extra text after the image would be lost if the file were decoded and encoded again, so
  // its presence proves a plain copy.
  ASSERT_TRUE(write_finder_clipboard_file_urls(pasteboard_.get(), ClipboardPayload::finder_paths({png})));
  EXPECT_EQ(xclip_output("image/png"), *converted + "trailing bytes stay");

  // A file named as a picture that is none offers the target but refuses it.
  const fs::path fake = temp_.file("fake.jpg", "not a picture");
  ASSERT_TRUE(write_finder_clipboard_file_urls(pasteboard_.get(), ClipboardPayload::finder_paths({fake})));
  EXPECT_EQ(xclip_output("image/png"), std::nullopt);
  EXPECT_EQ(xclip_output("text/uri-list"), file_url_from_path(fake) + "\r\n");
}

TEST_F(X11SystemPasteboardTest, FilesCopiedInAnotherProgramAreRead) {
  auto owner = xclip_owner("file:///tmp/one%20file.txt\r\nfile:///tmp/%ED%95%9C.txt\r\n");
  auto payload = read();
  ASSERT_TRUE(payload.has_value()) << payload.error().message();
  ASSERT_TRUE(payload->has_value());
  // Percent escapes are decoded as bytes: %20 is a space, and %ED%95%9C are the three UTF-8 bytes
  // of one Korean letter.
  EXPECT_EQ((*payload)->urls, ClipboardPayload::finder_paths({"/tmp/one file.txt", "/tmp/한.txt"}));
  EXPECT_EQ((*payload)->effect, DropEffect::Copy);
}

TEST_F(X11SystemPasteboardTest, HostileClipboardsGiveNothingToPasteOrAClearError) {
  // Nothing but items that are left out.
  auto owner = xclip_owner(
      "http://example.com/a\r\nsftp://host/b\r\nsmb://server/share/c\r\nfile://elsewhere/etc/passwd\r\n"
      "../../etc/passwd\r\nfile:///\r\nfile:///tmp/..\r\nfile:///tmp/.\r\nfile:///tmp/a%00b\r\n\x01\x02\xff\r\n");
  auto payload = read();
  ASSERT_TRUE(payload.has_value()) << payload.error().message();
  // The result has two levels: the outer value says the read worked, the empty inner one says
  // there is nothing to paste. Rejected items are dropped without an error.
  EXPECT_FALSE(payload->has_value());

  // Too many items.
  std::string many;
  // The <= makes one item more than the limit, the smallest list that must fail. The lines are all
  // equal, so repeated items count too.
  for (std::size_t i = 0; i <= native_pasteboard_item_limit; ++i) many += "file:///tmp/f\r\n";
  owner = xclip_owner(many);
  payload = read();
  ASSERT_FALSE(payload.has_value());
  EXPECT_EQ(payload.error().message(), "the clipboard holds too many items");

  // An owner that never answers: the error after the time limit.
  owner.reset();
  testing::HostileOwner silent(display_.name(), testing::Misbehaviour::NeverAnswers);
  const auto start = std::chrono::steady_clock::now();
  payload = read();
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(payload.has_value());
  EXPECT_EQ(payload.error().kind(), ErrorKind::Other);
  EXPECT_EQ(payload.error().message(), "the clipboard owner did not answer");
  // The lower bound shows that the read really waited for the owner instead of failing at once;
  // the upper one leaves room for a slow machine.
  EXPECT_GE(took, 1900ms);
  EXPECT_LT(took, 4s);
}

TEST(X11SystemPasteboardRead, ReadErrorsBecomeTheWindowsTexts) {
  struct Case {
    int error;
    const char* message;
  };
  for (const Case& c :
       {Case{ETIMEDOUT, "the clipboard owner did not answer"}, Case{EFBIG, "the clipboard holds too many items"},
        Case{EBADMSG, "the clipboard owner sent data that cannot be read"}}) {
    auto payload = native_pasteboard_payload_from_read(std::unexpected(c.error));
    ASSERT_FALSE(payload.has_value());
    EXPECT_EQ(payload.error().kind(), ErrorKind::Other);
    EXPECT_EQ(payload.error().message(), c.message);
  }
  auto gnome = native_pasteboard_payload_from_read(
      std::optional<platform::ClipboardData>{{"x-special/gnome-copied-files", "cut\nfile:///tmp/x"}});
  ASSERT_TRUE(gnome.has_value());
  ASSERT_TRUE(gnome->has_value());
  // Although the list says "cut", the effect is Copy, so pasting it does not ask for the originals
  // to be moved.
  EXPECT_EQ((*gnome)->effect, DropEffect::Copy);
  EXPECT_EQ((*gnome)->urls, std::vector<std::string>{"file:///tmp/x"});
}

}  // namespace
}  // namespace quillmere::native
