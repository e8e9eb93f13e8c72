/*
 * Runs the HTML preview renderer as a separate program and judges it from outside, by its exit
 * status, its two output streams and the pixels of the PNG it writes. The argument parser is also
 * called directly, without a process. A page test writes its HTML to a temporary folder, passes
 * that folder as the resource directory, then goes through run_renderer, read_png and
 * expect_colour in that order. The fixture skips the page tests when DISPLAY is unset, while the
 * parser and command-line tests run without it. Network use is measured by a loopback listener
 * that counts connections.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "core/support/temp_folder.h"
#include "platform/process_runner.h"
#include "renderer_arguments.h"

namespace quillmere::html_renderer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quillmere::testing::TempFolder;

// Compared whole with standard error, final newline included, so a change to the program's wording
// or to its size limits has to be repeated here.
const std::string usage_line = "HTML preview: expected input, output, size (1...2048), and resource directory\n";

// Callers pass only what follows the program name. If the process cannot be run, a failure is
// recorded and an empty outcome is returned, so the caller can still read its fields. An ASSERT
// cannot be used here because the function returns a value.
platform::ProcessOutcome run_renderer(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), QUILLMERE_HTML_RENDERER_PROGRAM);
  platform::ProcessRequest request{.arguments = std::move(arguments)};
  request.time_limit = 90s;  // a web engine starts slowly on a loaded machine
  auto outcome = platform::run_process(request);
  EXPECT_TRUE(outcome.has_value());
  return outcome.value_or(platform::ProcessOutcome{});
}

// Tells only whether the variable is set, not whether a display server answers there.
bool have_display() { return std::getenv("DISPLAY") != nullptr; }

// A decoded picture with four bytes per pixel, the layout read_png asks for. The pixels are null
// when the file could not be decoded, so tests assert them before calling at().
struct Png {
  int width = 0, height = 0;
  // The buffer is allocated by stb_image and has to go back through its own free function. A later
  // reset() keeps this deleter.
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
  // Rows follow each other from the top. In a picture 64 wide, the pixel (32, 60) starts at byte
  // (60 * 64 + 32) * 4 = 15488. The alpha byte is left out. The point must lie inside the picture.
  std::array<int, 3> at(int x, int y) const {
    const unsigned char* p = pixels.get() + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2]};
  }
};

Png read_png(const fs::path& path) {
  Png png;
  int channels = 0;
  // The final 4 makes the decoder deliver RGBA whatever the file holds, which at() relies on. The
  // file's own channel count lands in channels and is not needed.
  png.pixels.reset(stbi_load(path.c_str(), &png.width, &png.height, &channels, 4));
  return png;
}

// Each channel may differ by up to 4 from the wanted value, so 196 to 204 passes for 200. This
// leaves room for small rounding in drawing.
void expect_colour(const Png& png, int x, int y, std::array<int, 3> want) {
  const auto got = png.at(x, y);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(got[c], want[c], 4) << "at " << x << "," << y << " channel " << c;
  }
}

TEST(RendererArguments, SizesAndCounts) {
  // The text parser judges only whether the whole text is a number: "-5" and "0" parse here,
  // although they are refused as sizes further down. The twenty nines exceed a long long, whose
  // maximum is about 9.2e18, and so give no value.
  const std::pair<std::string, std::optional<long long>> sizes[] = {{"2048", 2048},
                                                                    {"+64", 64},
                                                                    {"-5", -5},
                                                                    {"0", 0},
                                                                    {"007", 7},
                                                                    {"12px", std::nullopt},
                                                                    {" 12", std::nullopt},
                                                                    {"12 ", std::nullopt},
                                                                    {"", std::nullopt},
                                                                    {"+", std::nullopt},
                                                                    {"99999999999999999999", std::nullopt}};
  for (const auto& [text, value] : sizes) EXPECT_EQ(parse_size_text(text), value) << text;

  // The count includes the program name, so four real arguments make 5.
  const char* four[] = {"renderer", "in.html", "out.png", "256", "."};
  EXPECT_TRUE(parse_renderer_arguments(5, four));
  // 0 and 2049 lie just outside the two ends of the allowed range.
  for (const char* size : {"0", "2049", "-5", "12px"}) {
    const char* bad[] = {"renderer", "in.html", "out.png", size, "."};
    EXPECT_FALSE(parse_renderer_arguments(5, bad)) << size;
  }
  // The same array with a smaller count, so that only the number of arguments is wrong.
  EXPECT_FALSE(parse_renderer_arguments(4, four));
  const char* five[] = {"renderer", "in.html", "out.png", "256", ".", "extra"};
  EXPECT_FALSE(parse_renderer_arguments(6, five));
}

// Each case breaks either the number of arguments or the size. The test creates no in.html, so
// getting the usage line also shows that the arguments are judged before a failure to open the
// input is reported.
TEST(HtmlRenderer, AWrongCommandLineEndsWithTheUsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"in.html", "out.png", "256"},       {"in.html", "out.png", "256", ".", "extra"},
      {"in.html", "out.png", "0", "."},    {"in.html", "out.png", "2049", "."},
      {"in.html", "out.png", "12px", "."}, {"in.html", "out.png", " 12", "."},
      {"in.html", "out.png", "", "."},
  };
  for (const auto& arguments : cases) {
    const auto outcome = run_renderer(arguments);
    // The shortest case has three entries, so index 2 exists in every one.
    EXPECT_EQ(outcome.exit_status, 1) << arguments.size() << " " << arguments[2];
    EXPECT_EQ(outcome.standard_error, usage_line);
    EXPECT_EQ(outcome.standard_output, "");
  }
}

class HtmlRendererPage : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running at all.
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "the renderer needs a display";
  }

  fs::path page(const std::string& name, const std::string& html) { return temp.file(name, html); }

  // GoogleTest builds a new fixture object for each test, so no test sees another's files.
  TempFolder temp;
};

TEST_F(HtmlRendererPage, AColouredPageBecomesASquarePngAndNothingIsPrinted) {
  const fs::path input = page("red.html", "<body style='margin:0;background:rgb(200,30,40)'><p>Hello</p></body>");
  // "+96" takes a signed size through the whole program, and 2048 is the largest size allowed.
  for (const std::string size : {"+96", "2048"}) {
    const fs::path output = temp / ("red-" + size + ".png");
    const auto outcome = run_renderer({input.string(), output.string(), size, temp.path().string()});
    ASSERT_EQ(outcome.exit_status, 0) << outcome.standard_error;
    EXPECT_EQ(outcome.standard_output, "");
    EXPECT_EQ(outcome.standard_error, "");
    const Png png = read_png(output);
    ASSERT_TRUE(png.pixels) << size;
    const int edge = std::stoi(size);
    EXPECT_EQ(png.width, edge);
    EXPECT_EQ(png.height, edge);
    // Sampled near the bottom edge, at (48, 94) for size 96, to stay clear of the text at the top.
    expect_colour(png, edge / 2, edge - 2, {200, 30, 40});
  }
  // Only the PNG is left beside it.
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.ends_with(".png") || name.ends_with(".html")) << name;
  }
}

// The page offers three ways to run script, each painting its own colour: green from the script
// element, blue from onload and cyan from onerror. A failing pixel therefore hints at which one
// ran. The picture is deliberately not created, so that its error handler would have cause to
// fire.
TEST_F(HtmlRendererPage, ScriptsOfThePageNeverRun) {
  const fs::path input = page("script.html",
                              "<body style='margin:0;background:rgb(200,30,40)' "
                              "onload=\"document.body.style.background='rgb(0,0,255)'\">"
                              "<script>document.body.style.background='rgb(0,255,0)';</script>"
                              "<img src='missing.png' onerror=\"document.body.style.background='rgb(0,255,255)'\">"
                              "</body>");
  const fs::path output = temp / "script.png";
  const auto outcome = run_renderer({input.string(), output.string(), "64", temp.path().string()});
  ASSERT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  const Png png = read_png(output);
  ASSERT_TRUE(png.pixels);
  expect_colour(png, 32, 60, {200, 30, 40});
}

// Counts the connections made to a port of this machine.
class ConnectionCounter {
 public:
  // The port stays 0 in the address, which lets the system choose a free one; getsockname then
  // reads back the choice. The socket already listens before the thread starts and before the port
  // can be asked for.
  ConnectionCounter() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(socket_, 16);
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd ready{socket_, POLLIN, 0};
        // The 50 ms limit lets the loop look at stop_ regularly. A plain blocking accept would
        // leave the destructor waiting in join().
        if (::poll(&ready, 1, 50) > 0) {
          const int client = ::accept(socket_, nullptr, nullptr);
          if (client >= 0) {
            // Counted on connecting, before any request is read, so a bare preconnect counts too.
            ++connections_;
            ::close(client);
          }
        }
      }
    });
  }
  // The thread polls the socket until it is joined, so the socket is closed last.
  ~ConnectionCounter() {
    stop_ = true;
    thread_.join();
    ::close(socket_);
  }
  int port() const { return port_; }
  int connections() const { return connections_; }

 private:
  int socket_ = -1;
  int port_ = 0;
  // Both atomics are shared between the listening thread and the test's thread.
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// Every address on the page points at the counter: stylesheet, preconnect, prefetch, font,
// background, image, frame and video.
TEST_F(HtmlRendererPage, NothingOnThePageReachesTheNetwork) {
  ConnectionCounter server;
  const std::string remote = "http://127.0.0.1:" + std::to_string(server.port());
  const fs::path input = page("remote.html", "<html><head><link rel='stylesheet' href='" + remote +
                                                 "/style.css'>"
                                                 "<link rel='preconnect' href='" +
                                                 remote +
                                                 "/'>"
                                                 "<link rel='prefetch' href='" +
                                                 remote +
                                                 "/next.html'>"
                                                 "<style>@font-face{font-family:R;src:url(" +
                                                 remote +
                                                 "/font.woff)}"
                                                 "body{font-family:R;background:url(" +
                                                 remote +
                                                 "/back.png) rgb(30,160,60);margin:0}"
                                                 "</style></head><body><img src='" +
                                                 remote +
                                                 "/image.png' width=10 height=10>"
                                                 "<iframe src='" +
                                                 remote +
                                                 "/frame.html'></iframe>"
                                                 "<video src='" +
                                                 remote + "/clip.mp4' autoplay></video></body></html>");
  const fs::path output = temp / "remote.png";
  const auto outcome = run_renderer({input.string(), output.string(), "64", temp.path().string()});
  ASSERT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  // Connections still queued when the renderer exits need a moment to be accepted and counted.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(server.connections(), 0);
  const Png png = read_png(output);
  ASSERT_TRUE(png.pixels);
  // The background colour must be drawn even though its picture could not be fetched.
  expect_colour(png, 32, 60, {30, 160, 60});
}

TEST_F(HtmlRendererPage, LocalPicturesBesideThePageAreDrawn) {
  // A blue picture in the resource folder, named relatively.
  temp.folder("pictures");
  const unsigned char blue[4 * 4 * 3] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255,
                                         0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255,
                                         0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  // The last argument is the length of a row in bytes: 4 pixels * 3 channels = 12.
  ASSERT_TRUE(stbi_write_png((temp / "pictures/blue.png").c_str(), 4, 4, 3, blue, 12));
  const fs::path input =
      page("local.html", "<body style='margin:0'><img src='pictures/blue.png' style='width:100vw;height:100vh'>");
  const fs::path output = temp / "local.png";
  const auto outcome = run_renderer({input.string(), output.string(), "32", temp.path().string()});
  ASSERT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  const Png png = read_png(output);
  ASSERT_TRUE(png.pixels);
  expect_colour(png, 16, 16, {0, 0, 255});
}

TEST_F(HtmlRendererPage, TextInAWebFontIsDrawnOnceTheFontHasLoaded) {
  // The page's own font file beside it; until it has loaded, text in it is
  // not drawn at all ("block"), so a snapshot taken early shows a white page.
  const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // The font is a system file that not every machine has.
  if (!fs::exists(font)) GTEST_SKIP() << "no " << font;
  fs::copy_file(font, temp / "web.ttf");
  const fs::path input = page("font.html",
                              "<style>@font-face{font-family:Web;src:url(web.ttf);font-display:block}"
                              "body{margin:0;background:#fff}p{margin:0;font:600px/1 Web;color:#000}</style><p>M</p>");
  const fs::path output = temp / "font.png";
  const auto outcome = run_renderer({input.string(), output.string(), "128", temp.path().string()});
  ASSERT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  const Png png = read_png(output);
  ASSERT_TRUE(png.pixels);
  int dark = 0;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) dark += png.at(x, y)[0] < 64;
  }
  // The limit is 1638 of 16384 pixels in integer division; a blank white page counts 0.
  EXPECT_GT(dark, 128 * 128 / 10);  // the bold M covers a good part of the picture
}

TEST_F(HtmlRendererPage, OtherEncodingsAndTallPagesStillGiveASquare) {
  // The byte E9 is é in Latin-1 but not valid UTF-8 here, and the page declares no encoding. The
  // hex escape ends at "<", which is no hex digit.
  std::string tall = "<body style='margin:0;background:rgb(250,250,250)'><p>caf\xE9</p>";
  // The 400 paragraphs make the page far taller than the 100 pixels asked for.
  for (int i = 0; i < 400; ++i) tall += "<p>line</p>";
  const fs::path input = page("latin1.html", tall);
  const fs::path output = temp / "latin1.png";
  const auto outcome = run_renderer({input.string(), output.string(), "100", temp.path().string()});
  ASSERT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  const Png png = read_png(output);
  ASSERT_TRUE(png.pixels);
  EXPECT_EQ(png.width, 100);
  EXPECT_EQ(png.height, 100);
}

TEST_F(HtmlRendererPage, AMissingInputFileFailsWithTheSystemsReason) {
  const auto outcome =
      run_renderer({(temp / "gone.html").string(), (temp / "gone.png").string(), "64", temp.path().string()});
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_TRUE(outcome.standard_error.starts_with("HTML preview: ")) << outcome.standard_error;
  EXPECT_NE(outcome.standard_error.find("No such file or directory"), std::string::npos) << outcome.standard_error;
  // A single newline means that the failure is reported as one line.
  EXPECT_EQ(std::count(outcome.standard_error.begin(), outcome.standard_error.end(), '\n'), 1);
  EXPECT_FALSE(fs::exists(temp / "gone.png"));
}

}  // namespace
}  // namespace quillmere::html_renderer
