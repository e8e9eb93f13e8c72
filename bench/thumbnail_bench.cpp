// Thumbnails of 200 JPEG photos of 12 to 24 megapixels (half baseline, half
// progressive) made through the thumbnail service with its own workers,
// beside ImageMagick's "convert -thumbnail 256x256" run as the same number of
// processes at once (one thread each), on the same files in the same run. The "speedup" counter
// is ImageMagick's time over ours; the aim is at least 2.
//
// A folder of hostile images (pictures declaring more than 100 megapixels,
// 30 to 40 megapixel ones that compress to almost nothing) through the same
// service, in a child process whose peak memory is reported: the aim is under
// 1 GB, the window staying responsive.
//
// Also the HTML renderer program on a small page (needs a display): the aim
// is a median under 1 second.
//
// The photos are made once and kept in the temporary folder
// (quillmere-thumbnail-bench-photos-v2) for later runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "native/preview_details/html_thumbnail.h"
#include "native/preview_details/thumbnail_cache.h"
#include "native/preview_details/thumbnail_requests.h"
#include "platform/processor_count.h"

// Times thumbnail making through the service and through outside programs, and registers the cases
// with Google Benchmark. The inputs come from two fixtures, photos() and hostile_folder(), each
// built on its first call and kept on disk. The service cases act as a frame loop: they ask for
// every thumbnail once per pass and sleep a millisecond between passes until nothing is pending.
// Outside programs go through start_program(), which hands back a process id that the caller must
// wait for. Most cases report times they measured themselves, so fixture work and cleanup stay out
// of the result.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace quillmere::native;
using namespace std::chrono_literals;

// Also the divisor of the size ramp in photos(), as photo_count - 1, so it must be at least 2.
// Another count gives the same file names other sizes, and photos already on disk would be kept as
// they are.
constexpr int photo_count = 200;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A photo-like picture: smooth light over the frame, shapes, and grain, so
// the JPEG carries about as much detail as a camera's.
std::vector<unsigned char> photo_pixels(int width, int height, std::uint64_t seed) {
  // The largest photo, 5656 x 4242, takes about 72 MB here, and each maker thread holds one such
  // buffer at a time.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  std::mt19937_64 random(seed);
  // The centre falls in the middle third both ways. At 4000 x 3000 that is x 1333 to 2665 and y
  // 1000 to 1999, so the disc of radius 600 lies wholly inside the frame.
  const int cx = width / 3 + static_cast<int>(random() % (width / 3));
  const int cy = height / 3 + static_cast<int>(random() % (height / 3));
  // The shifts below would keep a state of zero at zero for ever, leaving no grain; adding 1 gives
  // a nonzero start even for seed 0.
  std::uint64_t grain = seed * 0x9E3779B97F4A7C15ull + 1;
  for (int y = 0; y < height; ++y) {
    unsigned char* row = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      // One xorshift step per pixel, much cheaper than a call of the Mersenne Twister for up to 24
      // million pixels. The same seed gives the same picture.
      grain ^= grain << 13, grain ^= grain >> 7, grain ^= grain << 17;
      // The low five bits give 0 to 31, so the noise runs from -16 to 15. All three channels share
      // it, which makes the grain one of brightness and not of colour.
      const int noise = static_cast<int>(grain & 31) - 16;
      const int dx = x - cx, dy = y - cy;
      const bool disc = dx * dx + dy * dy < (height / 5) * (height / 5);
      const int r = 60 + 150 * x / width + (disc ? 40 : 0) + noise;
      // Tiles of 97 x 89 pixels, lighter where the tile's column and row add up to an odd number:
      // x = 97, y = 0 gives 1 + 0 and so 20 more.
      const int g = 90 + 100 * y / height + ((x / 97 + y / 89) % 2 ? 20 : 0) + noise;
      const int b = 140 - 80 * y / height + (disc ? -50 : 30) + noise;
      // A value outside 0 to 255 would wrap round in the cast, so the clamp has to come first if
      // the constants above are changed.
      row[x * 3 + 0] = static_cast<unsigned char>(std::clamp(r, 0, 255));
      row[x * 3 + 1] = static_cast<unsigned char>(std::clamp(g, 0, 255));
      row[x * 3 + 2] = static_cast<unsigned char>(std::clamp(b, 0, 255));
    }
  }
  return rgb;
}

// The static local is filled by the first call; later calls return the same list, whose index i
// matches the number in the file name. Kept files are recognised by name alone, so a change to the
// picture, the sizes or the JPEG settings needs a new folder name to take effect.
const std::vector<fs::path>& photos() {
  static const std::vector<fs::path> files = [] {
    const fs::path folder = fs::temp_directory_path() / "quillmere-thumbnail-bench-photos-v2";
    fs::create_directories(folder);
    std::vector<fs::path> paths;
    for (int i = 0; i < photo_count; ++i) {
      paths.push_back(folder / ((i % 2 ? "progressive-" : "baseline-") + std::to_string(i) + ".jpg"));
    }
    // Hands each index to exactly one maker, so no two threads write the same photo. The list of
    // paths is complete before the threads start and is only read by them.
    std::atomic<int> next{0};
    auto make = [&] {
      for (int i = next++; i < photo_count; i = next++) {
        // A file under its final name is complete, because it gets that name only by the rename
        // below.
        if (fs::exists(paths[i])) continue;
        // 12 to 24 megapixels in 4:3.
        const int width = 4000 + i * 1656 / (photo_count - 1);
        const int height = width * 3 / 4;
        const auto rgb = photo_pixels(width, height, static_cast<std::uint64_t>(i) + 1);
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        // The same odd and even split as in the file names above; the two must agree, since the
        // names are what tells the kinds apart later.
        const int flags = TJFLAG_FASTDCT | (i % 2 ? TJFLAG_PROGRESSIVE : 0);
        // A handle of its own for each photo: a handle that wrote a
        // progressive file writes stray scans into the next baseline one.
        tjhandle tj = tjInitCompress();
        // With a null buffer and no flag against it, the library allocates the output itself,
        // hence tjFree below. The pitch of 0 means rows packed without padding, as photo_pixels()
        // lays them out.
        tjCompress2(tj, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, flags);
        tjDestroy(tj);
        const fs::path partial = paths[i].string() + ".partial";
        // The unnamed stream is closed at the end of this statement, so the bytes are handed over
        // before the rename. A run stopped halfway leaves only a ".partial" file, which the next
        // run overwrites.
        std::ofstream(partial, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(size));
        fs::rename(partial, paths[i]);
        tjFree(jpeg);
      }
    };
    std::vector<std::thread> makers;
    // hardware_concurrency() may return 0 when the count is unknown; the lower bound still gives
    // two makers. With 16 threads reported there are 8.
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency() / 2); ++t) makers.emplace_back(make);
    for (auto& maker : makers) maker.join();
    return paths;
  }();
  return files;
}

// The frame the service sees when there is no window. The caller raises `pass` before each round
// of requests; repaint requests can be dropped because the loops poll again anyway.
class BenchFrame final : public NativeThumbnailFrame {
 public:
  std::uint64_t pass_number() const override { return pass; }
  void request_repaint() override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
  std::uint64_t pass = 0;
};

// Takes the place of an uploaded texture, so no graphics work enters the times. Every thumbnail
// shares the one id, which nothing here draws with.
class NoTexture final : public NativeThumbnailTexture {
 public:
  std::uintptr_t id() const override { return 1; }
};

// Every photo through the service, polled as the frame loop polls it, into
// a fresh disk cache.
double ours_once(const fs::path& root) {
  NativeThumbnailServiceParts parts;
  parts.root = root;
  NativeThumbnailGenerationTools tools;
  parts.generator = [tools](const NativeThumbnailRequest& request) {
    return generate_thumbnail_color_image(request, tools);
  };
  parts.uploader = [](const NativeColorImage&, const std::string&) -> NativeThumbnailTextureHandle {
    return std::make_shared<NoTexture>();
  };
  NativeThumbnailCache service(std::move(parts));
  std::vector<NativeThumbnailRequest> requests;
  for (const auto& photo : photos()) {
    // Every request carries the same fixed source version, so it is the fresh root, not the
    // version, that keeps results of an earlier run out.
    requests.push_back(
        native_thumbnail_request_for_source_path_with_resource_and_version(
            photo, root, NativeThumbnailMode::Preview, 256, std::nullopt, NativeThumbnailSourceVersion{1, 0})
            .value());
  }
  BenchFrame frame;
  // The clock starts after the service and the requests are made. The service is torn down after
  // the return value is worked out, so neither end is counted.
  const auto start = std::chrono::steady_clock::now();
  std::size_t ready = 0;
  while (ready < requests.size()) {
    ++frame.pass;
    // Each pass asks for all the photos again, the finished ones included, so the count has to
    // restart from zero or they would be counted twice.
    ready = 0;
    for (const auto& request : requests) ready += service.texture_for_request(frame, request).has_value();
    // No sleep after the pass that finds everything ready, which would add a millisecond to the
    // result.
    if (ready < requests.size()) std::this_thread::sleep_for(1ms);
    // Gives up after ten minutes; the count then falls short and the caller gets -1 in place of a
    // time.
    if (seconds_since(start) > 600) break;
  }
  return ready == requests.size() ? seconds_since(start) : -1;
}

// Starts a program found through PATH with its output and errors discarded, and returns without
// waiting. The result is -1 if it could not be started; otherwise the caller has to reap the
// process.
pid_t start_program(const std::vector<std::string>& arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The pointers borrow the strings in `arguments`, which outlive the spawn call. The cast is
  // there only because the interface takes non-const pointers.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // Passing `environ` is what carries the thread limit set in BM_PhotoThumbnails to each convert
  // process.
  if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// ImageMagick on every photo, `parallel` processes at a time.
double theirs_once(const fs::path& folder, std::size_t parallel) {
  fs::create_directories(folder);
  const auto start = std::chrono::steady_clock::now();
  std::size_t next = 0, running = 0, failed = 0;
  while (next < photos().size() || running > 0) {
    // Fills the free slots. With 8 allowed, eight start at once and the ninth starts as soon as
    // any one of them ends.
    while (running < parallel && next < photos().size()) {
      const fs::path out = folder / (photos()[next].stem().string() + ".png");
      if (start_program({"convert", photos()[next].string(), "-thumbnail", "256x256", out.string()}) < 0) return -1;
      ++next, ++running;
    }
    int status = 0;
    // Takes whichever child ends first, so the process must have no other children running
    // meanwhile: one of them would be counted as a convert.
    if (::wait(&status) < 0) break;
    --running;
    // A process killed by a signal has no exit status and counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed == 0 ? seconds_since(start) : -1;
}

// Grey one bit deep: 40 megapixels in a few kilobytes.
std::string huge_png(std::uint32_t width, std::uint32_t height, bool interlaced) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng writes through this callback, with the string as its io pointer, so the file is built
  // in memory.
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Eight pixels to a byte, rounded up: 8000 pixels take 1000 bytes. All rows are the same, which
  // is why they compress so well.
  std::vector<unsigned char> row((width + 7) / 8, 0xAA);
  // An Adam7 image takes seven passes, and the whole image must be given in each; libpng picks out
  // the pixels that belong to the pass.
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

const fs::path& hostile_folder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / "quillmere-thumbnail-bench-hostile-v1";
    // The marker is written after all the images, so a folder left by an interrupted run lacks it
    // and is filled again.
    if (fs::exists(path / "done")) return path;
    fs::create_directories(path);
    const auto write = [&](const std::string& name, const std::string& bytes) {
      std::ofstream(path / name, std::ios::binary) << bytes;
    };
    // Only a header declaring 20000 x 20000 (its CRC left zero).
    std::string header = "\x89PNG\r\n\x1A\n" + std::string("\0\0\0\x0DIHDR\0\0\x4E\x20\0\0\x4E\x20\x08\x06\0\0\0\0\0\0\0", 25);
    // The length is given because the literal holds zero bytes; without it the string would end at
    // the first one.
    header += std::string("\0\0\0\0\0\0\x03\xE8IDAT", 12);
    for (int i = 0; i < 8; ++i) {
      write("declares-" + std::to_string(i) + ".png", header);
      write("flat-" + std::to_string(i) + ".png", huge_png(8000, 5000, i % 2));
    }
    // 31 megapixels of one colour as GIF and BMP, made by ImageMagick.
    for (int i = 0; i < 8; ++i) {
      // Numbers 3 and 7 become BMP, the other six GIF.
      const std::string format = i % 4 == 3 ? "bmp" : "gif";
      const fs::path out = path / ("flat-" + std::to_string(i) + "." + format);
      const pid_t pid =
          start_program({"convert", "-size", "5600x5600", "xc:#3060c0", "-type", "Palette", out.string()});
      int status = 0;
      if (pid > 0) ::waitpid(pid, &status, 0);
    }
    std::ofstream(path / "done") << "";
    return path;
  }();
  return folder;
}

void BM_HostileFolder(benchmark::State& state) {
  const fs::path& folder = hostile_folder();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The marker is not an image and must not reach the service.
    if (entry.path().filename() != "done") files.push_back(entry.path());
  }
  double peak_mb = 0, seconds = 0;
  for (auto _ : state) {
    const fs::path root = fs::temp_directory_path() / ("quillmere-thumbnail-hostile-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    // The service is made on this side of the fork because threads do not survive one, and because
    // its memory then counts towards the child alone. This branch has to end in _exit: falling
    // through would run the rest of the benchmark a second time.
    if (child == 0) {
      NativeThumbnailServiceParts parts;
      parts.root = root;
      NativeThumbnailGenerationTools tools;
      parts.generator = [tools](const NativeThumbnailRequest& request) {
        return generate_thumbnail_color_image(request, tools);
      };
      parts.uploader = [](const NativeColorImage&, const std::string&) -> NativeThumbnailTextureHandle {
        return std::make_shared<NoTexture>();
      };
      NativeThumbnailCache service(std::move(parts));
      BenchFrame frame;
      std::size_t settled = 0;
      while (settled < files.size()) {
        ++frame.pass;
        settled = 0;
        for (const auto& file : files) {
          auto request = native_thumbnail_request_for_source_path_with_resource_and_version(
              file, root, NativeThumbnailMode::Preview, 256, std::nullopt, NativeThumbnailSourceVersion{1, 0});
          service.texture_for_request(frame, *request);
          const auto* entry = service.entry(NativeThumbnailCacheKey::from_request(*request));
          // Anything no longer pending counts as settled, a refused image as much as a finished
          // one, since many of these files are not meant to give a thumbnail.
          settled += entry && !std::holds_alternative<NativeThumbnailPendingEntry>(*entry);
        }
        std::this_thread::sleep_for(1ms);
      }
      ::_exit(0);
    }
    int status = 0;
    // Filled by wait4 for this one child. The usage of all children together would also take in
    // the convert processes that made the fixture.
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double took = seconds_since(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the service's process failed");
    state.SetIterationTime(took);
    seconds += took;
    // Linux gives ru_maxrss in kilobytes, so 1,048,576 becomes 1024 MB. The highest of the
    // iterations is kept.
    peak_mb = std::max(peak_mb, usage.ru_maxrss / 1024.0);
    fs::remove_all(root);
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["seconds"] = seconds / static_cast<double>(state.iterations());
  state.counters["peak_rss_MB"] = peak_mb;
}

void BM_PhotoThumbnails(benchmark::State& state) {
  photos();  // made before timing
  // One thread per convert, as each of our workers is one thread.
  ::setenv("MAGICK_THREAD_LIMIT", "1", 1);
  // Used for the number of convert processes as well, so that both sides work with the same
  // parallelism.
  const std::size_t workers = native_thumbnail_worker_limit(quillmere::platform::usable_processor_count());
  const fs::path scratch = fs::temp_directory_path() / ("quillmere-thumbnail-bench-" + std::to_string(::getpid()));
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    fs::remove_all(scratch);
    const double mine = ours_once(scratch / "cache" / "v2");
    const double magick = theirs_once(scratch / "convert", workers);
    if (mine < 0) state.SkipWithError("a thumbnail was not made");
    if (magick < 0) state.SkipWithError("convert failed (is ImageMagick installed?)");
    // Only our time becomes the benchmark's own; ImageMagick's shows up in the counters alone.
    state.SetIterationTime(mine);
    ours += mine;
    theirs += magick;
  }
  fs::remove_all(scratch);
  const double runs = static_cast<double>(state.iterations());
  state.counters["workers"] = static_cast<double>(workers);
  state.counters["ours_s"] = ours / runs;
  state.counters["convert_s"] = theirs / runs;
  // A ratio of the totals over all iterations: 8 s for ours and 20 s for convert give 2.5.
  state.counters["speedup"] = ours > 0 ? theirs / ours : 0;
  state.counters["photos_per_s"] = ours > 0 ? photo_count * runs / ours : 0;
}

// One 24-megapixel photo on one thread, into a fresh disk cache each time.
void BM_OnePhoto(benchmark::State& state) {
  const fs::path& photo = photos()[static_cast<std::size_t>(state.range(0))];
  const fs::path root = fs::temp_directory_path() / ("quillmere-thumbnail-one-" + std::to_string(::getpid()));
  NativeThumbnailGenerationTools tools;
  for (auto _ : state) {
    // Clearing the cache and making the request are kept out of the time, which leaves the
    // generator alone, called directly on this thread without the service.
    state.PauseTiming();
    fs::remove_all(root);
    auto request = native_thumbnail_request_for_source_path_with_resource_and_version(
        photo, root, NativeThumbnailMode::Preview, 256, std::nullopt, NativeThumbnailSourceVersion{1, 0});
    state.ResumeTiming();
    auto image = generate_thumbnail_color_image(*request, tools);
    if (!image) state.SkipWithError(image.error().message().c_str());
  }
  fs::remove_all(root);
  state.SetLabel(photo.filename().string());
}

void BM_HtmlRendererSmallPage(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("the renderer needs a display (run under xvfb-run)");
    return;
  }
  auto renderer = native_html_renderer_program();
  if (!renderer || !fs::exists(*renderer)) {
    state.SkipWithError("the renderer program is not built");
    return;
  }
  const fs::path folder = fs::temp_directory_path() / ("quillmere-renderer-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "page.html") << "<!doctype html><title>Notes</title><body style='font-family:sans-serif'>"
                                         "<h1>Meeting notes</h1><p>Agenda, decisions and the next steps.</p>"
                                         "<ul><li>one</li><li>two</li><li>three</li></ul></body>";
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = start_program(
        {renderer->string(), (folder / "page.html").string(), (folder / "page.png").string(), "256", folder.string()});
    int status = 0;
    // The order matters: with a pid of -1, waitpid would wait for any child instead of reporting
    // the failed start.
    if (pid < 0 || ::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the renderer failed");
      break;
    }
    const double took = seconds_since(start);
    state.SetIterationTime(took);
    times.push_back(took);
  }
  fs::remove_all(folder);
  // A failure in the first iteration leaves no times, and the lines below need at least one.
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  // With the nine iterations registered below this is index 4, the true median; an even count
  // would give the upper of the middle two.
  state.counters["median_s"] = times[times.size() / 2];
  state.counters["slowest_s"] = times.back();
}

// First, while this process is still small: the child's peak includes what
// it shares with its parent.
BENCHMARK(BM_HostileFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PhotoThumbnails)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
// Photos 198 and 199, the two largest: one baseline and one progressive at nearly the same size,
// so the two times can be compared.
BENCHMARK(BM_OnePhoto)->Arg(photo_count - 2)->Arg(photo_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlRendererSmallPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

// Initialize reads the command line flags, such as the filter, that the run then goes by, so it
// has to come first.
int main(int argc, char** argv) {
  (void)quillmere::bench::process_set_up;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
