// The folder details of a tree of 1,000,000 files in 10,100 folders:
//   BM_FolderContentsScanBesideDu     the contents scan beside
//                                     `du -s --apparent-size` on the same tree,
//                                     warm cache ("ratio": ours over du's; the
//                                     aim is at most 0.4, also with
//                                     QUILLMERE_BENCH_TREE_FILES=200000 and
//                                     under `taskset -c 0,1`; "ratio_cpu"
//                                     compares processor times)
//   BM_FrameTimeWhileTheTreeIsCounted the window's frames while the preview's
//                                     information area shows that folder and
//                                     its totals grow (needs a display: run it
//                                     under Xvfb; the aim is a frame median
//                                     under 8 ms)
//   BM_FolderContentsScanOfOneLargeFolderBesideDu
//                                     the same beside du on one folder of
//                                     200,000 files, whose names the scan's
//                                     threads share
// QUILLMERE_BENCH_TREE_FILES=100000 makes and measures a tree of that many
// files instead (100 in each folder), for a quick run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <imgui.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench_process.h"
#include "frame_hooks.h"
#include "native/preview_details/details_pane_view.h"
#include "native/preview_details/folder_info/folder_contents_scan.h"
#include "native/preview_details/folder_info/folder_details_loader.h"
#include "shell/window_fonts.h"
#include "shell/window_shell.h"

namespace {

namespace bench = quillmere::bench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFilesEach = 100;
constexpr int kTopFolders = 100;

// The tree's shape: `top` folders of `parts` folders of 100 files each.
struct TreeShape {
  int top = kTopFolders;
  int parts = 100;
  std::uint64_t files() const { return std::uint64_t(top) * std::uint64_t(parts) * kFilesEach; }
  std::uint64_t folders() const { return std::uint64_t(top) * std::uint64_t(parts + 1); }
};

TreeShape tree_shape() {
  long files = 1'000'000;
  if (const char* asked = std::getenv("QUILLMERE_BENCH_TREE_FILES")) files = std::max(std::atol(asked), 100L);
  const long folders = std::max(files / kFilesEach, 1L);
  TreeShape shape;
  shape.top = static_cast<int>(std::min<long>(folders, kTopFolders));
  shape.parts = static_cast<int>(std::max(folders / shape.top, 1L));
  return shape;
}

fs::path part_folder(const fs::path& root, int top, int part) {
  return root / ("project-" + std::to_string(top)) / ("part-" + std::to_string(part));
}

std::size_t items_in(const fs::path& folder) {
  std::error_code error;
  std::size_t count = 0;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
  return error ? 0 : count;
}

// Whether a tree made by tree_fixture is there whole: its ready mark names
// the shape, it is written after the last file, and the first and last
// folders hold what the recipe puts in them.
bool tree_is_complete(const fs::path& root, const fs::path& ready, const std::string& recipe) {
  std::ifstream mark(ready);
  std::string written;
  if (!std::getline(mark, written) || written != recipe) return false;
  const TreeShape shape = tree_shape();
  return items_in(root) == static_cast<std::size_t>(shape.top) &&
         items_in(root / "project-0") == static_cast<std::size_t>(shape.parts) &&
         items_in(part_folder(root, 0, 0)) == kFilesEach &&
         items_in(part_folder(root, shape.top - 1, shape.parts - 1)) == kFilesEach;
}

// Made once under the temporary directory and reused while it is complete.
// Most files are empty; one in ten holds up to a thousand bytes, so the tree
// takes little disk.
fs::path tree_fixture() {
  const TreeShape shape = tree_shape();
  const fs::path root =
      fs::temp_directory_path() / ("quillmere-bench-tree-" + std::to_string(shape.files()) + "-files");
  const fs::path ready = root.string() + ".ready";
  const std::string recipe =
      std::to_string(shape.top) + " x " + std::to_string(shape.parts) + " x " + std::to_string(kFilesEach);
  if (tree_is_complete(root, ready, recipe)) return root;
  std::error_code error;
  fs::remove(ready, error);
  fs::remove_all(root, error);
  const std::string bytes(1000, 'x');
  for (int top = 0; top < shape.top; ++top) {
    for (int part = 0; part < shape.parts; ++part) {
      const fs::path folder = part_folder(root, top, part);
      fs::create_directories(folder);
      const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      for (int i = 0; i < kFilesEach; ++i) {
        const std::string name = "file-" + std::to_string(i) + (i % 3 == 0 ? ".txt" : ".dat");
        const int fd = ::openat(dir, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        const auto size = static_cast<std::size_t>((top * 7 + part * 3 + i) % 1000);
        if (i % 10 == 0 && ::write(fd, bytes.data(), size) < 0) { /* the size does not matter */
        }
        ::close(fd);
      }
      ::close(dir);
    }
  }
  std::ofstream(ready) << recipe << '\n';
  return root;
}

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Processor time, user and system together, of this process or of the
// children waited for so far, in seconds.
double processor_seconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

quillmere::native::NativeFolderContentsSummary scan(const fs::path& folder) {
  std::atomic<bool> cancel = false;
  auto timer = quillmere::native::NativeFolderScanClock::now();
  return quillmere::native::native_scan_folder_contents(folder, cancel, timer, {});
}

// One folder of 200,000 files (made once, as the tree is), for the scan of a
// folder too large for one thread.
constexpr int kFilesInTheFlatFolder = 200'000;

fs::path flat_fixture() {
  const fs::path root = fs::temp_directory_path() / "quillmere-bench-flat-200000-files";
  const fs::path ready = root.string() + ".ready";
  if (fs::exists(ready) && items_in(root) == static_cast<std::size_t>(kFilesInTheFlatFolder)) return root;
  std::error_code error;
  fs::remove(ready, error);
  fs::remove_all(root, error);
  fs::create_directories(root);
  const int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < kFilesInTheFlatFolder; ++i) {
    const std::string name = "photo-" + std::to_string(i) + ".jpg";
    const int fd = ::openat(dir, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    if (::ftruncate(fd, i % 4096) != 0) { /* the size does not matter */
    }
    ::close(fd);
  }
  ::close(dir);
  std::ofstream(ready) << kFilesInTheFlatFolder << '\n';
  return root;
}

// Our scan of `folder` beside `du -s --apparent-size` of it, with the
// processor time of both besides the wall time the ratio compares: on a
// loaded machine it still says which of the two does more work.
void compare_scan_with_du(benchmark::State& state, const fs::path& folder, std::uint64_t files, std::uint64_t folders) {
  std::vector<double> our_processor, du_processor;
  bench::compare_with_tools(
      state,
      [&] {
        // The whole process: the scan's helper threads count too.
        const double before = processor_seconds(RUSAGE_SELF);
        bench::TimedRun run = bench::time_of([&] {
          const auto totals = scan(folder);
          return totals.complete && totals.file_count == files && totals.folder_count == folders;
        });
        our_processor.push_back(processor_seconds(RUSAGE_SELF) - before);
        return run;
      },
      {{"du", [&] {
          const double before = processor_seconds(RUSAGE_CHILDREN);
          bench::TimedRun run = bench::run_program({"du", "-s", "--apparent-size", folder.string()});
          du_processor.push_back(processor_seconds(RUSAGE_CHILDREN) - before);
          return run;
        }}});
  state.counters["files"] = static_cast<double>(files);
  const double ours_cpu = 1e3 * bench::percentile(our_processor, 0.5);
  const double du_cpu = 1e3 * bench::percentile(du_processor, 0.5);
  state.counters["ours_cpu_ms"] = ours_cpu;
  state.counters["du_cpu_ms"] = du_cpu;
  state.counters["ratio_cpu"] = du_cpu > 0 ? ours_cpu / du_cpu : 0;
}

void BM_FolderContentsScanBesideDu(benchmark::State& state) {
  const fs::path tree = tree_fixture();
  const TreeShape shape = tree_shape();
  compare_scan_with_du(state, tree, shape.files(), shape.folders());
}

void BM_FolderContentsScanOfOneLargeFolderBesideDu(benchmark::State& state) {
  compare_scan_with_du(state, flat_fixture(), kFilesInTheFlatFolder, 0);
}

// What the frames of a run took, in milliseconds, while the scan ran.
struct FrameTimes {
  std::vector<double> own_ms;       // the toolkit's new frame to the end of its render
  std::vector<double> interval_ms;  // one new frame to the next
  int frames_after_scan = 0;
  bool completed = false;
};

// A window whose whole content is the preview's information area of the
// tree, as the side pane draws it while the loader counts. Our own work per
// frame is timed through the toolkit's hooks, apart from the driver's.
class InformationAreaWindow final : public quillmere::shell::WindowApp {
 public:
  InformationAreaWindow(const fs::path& folder, ImFont* bold_font, ImGuiContext* context, FrameTimes& times)
      : times_(times),
        hooks_(
            context, [this](Clock::time_point now) { frame_started(now); },
            [this](Clock::time_point now) { render_ended(now); }) {
    entry_.set_path(folder);
    entry_.name = folder.filename().string();
    entry_.is_dir = true;
    entry_.kind = quillmere::FileKind::Folder;
    view_.loader = &loader_;
    view_.bold_font = bold_font;
    view_.repaint = quillmere::shell::request_window_repaint_from_any_thread;
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    frame.request_repaint();
    if (loader_.details.contents.complete) times_.completed = true;
    if (times_.completed) ++times_.frames_after_scan;
    // A few frames past the end show the final totals; a scan that never
    // ends is cut off.
    if (times_.frames_after_scan > 30 || frames_ > 100'000) frame.close();
  }
  void draw(quillmere::shell::WindowFrame&) override {
    loader_.begin_frame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("information", nullptr, ImGuiWindowFlags_NoDecoration);
    quillmere::native::show_preview_file_information(view_, entry_);
    ImGui::End();
    loader_.end_frame();
  }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  static double milliseconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  }
  // Only frames drawn while the scan runs count, after a few settling ones.
  bool measuring() const { return frames_ > 10 && !times_.completed; }
  void frame_started(Clock::time_point now) {
    if (measuring() && rendered_) times_.interval_ms.push_back(milliseconds_between(frame_start_, now));
    ++frames_;
    frame_start_ = now;
    rendered_ = false;
  }
  void render_ended(Clock::time_point now) {
    if (measuring()) times_.own_ms.push_back(milliseconds_between(frame_start_, now));
    rendered_ = true;
  }

  FrameTimes& times_;
  quillmere::FileEntry entry_;
  quillmere::native::NativeFolderDetailsLoader loader_;
  quillmere::native::NativeDetailsPaneView view_;
  bench::FrameHooks hooks_;
  int frames_ = 0;
  bool rendered_ = false;
  Clock::time_point frame_start_;
};

void BM_FrameTimeWhileTheTreeIsCounted(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const fs::path tree = tree_fixture();
  scan(tree);  // a warm cache, as beside du
  setenv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "quillmere-bench-config").c_str(), 1);
  FrameTimes times;
  for (auto _ : state) {
    times = FrameTimes{};
    quillmere::shell::WindowOptions options;
    options.inner_width = 420;
    options.inner_height = 700;
    const auto result = quillmere::shell::run_window(
        "details benchmark", options,
        [&](quillmere::shell::WindowCreationContext& context) -> std::unique_ptr<quillmere::shell::WindowApp> {
          const auto fonts = quillmere::shell::load_interface_fonts_with_bold(*ImGui::GetIO().Fonts, 13,
                                                                              quillmere::shell::CjkFace::Japanese);
          return std::make_unique<InformationAreaWindow>(tree, fonts.bold, context.interface_context, times);
        });
    if (!result) {
      state.SkipWithError(result.error().display_text().c_str());
      return;
    }
  }
  if (times.interval_ms.empty() || !times.completed) {
    state.SkipWithError(times.completed ? "no frames while the scan ran" : "the scan did not end");
    return;
  }
  bench::report_against_aim(state, times.interval_ms, 8.0);
  state.counters["own_median_ms"] = bench::percentile(times.own_ms, 0.5);
  state.counters["own_p95_ms"] = bench::percentile(times.own_ms, 0.95);
  state.counters["frames"] = static_cast<double>(times.interval_ms.size());
}

}  // namespace

BENCHMARK(BM_FolderContentsScanBesideDu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderContentsScanOfOneLargeFolderBesideDu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTimeWhileTheTreeIsCounted)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
