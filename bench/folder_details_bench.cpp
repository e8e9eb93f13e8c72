// The folder details of a tree of 1,000,000 files in 10,100 folders: the
// contents scan beside `du -s --apparent-size` on the same tree in the same
// run, with a warm cache (the "ratio" counter is our time over du's; the aim
// is at most 1.0), and the window's frame time while the information area
// shows that folder and its totals grow (needs a display: run it under
// Xvfb; the aim is a median under 8 ms).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <imgui.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_process.h"
#include "native/preview_details/details_pane_view.h"
#include "native/preview_details/folder_info/folder_contents_scan.h"
#include "native/preview_details/folder_info/folder_details_loader.h"
#include "shell/window_fonts.h"
#include "shell/window_shell.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTopFolders = 100;
constexpr int kFoldersEach = 100;
constexpr int kFilesEach = 100;  // 100 × 100 × 100 = 1,000,000 files

// Made once under the temporary directory and reused while its marker is
// there. Most files are empty; one in ten holds a few hundred bytes, so the
// tree takes little disk.
fs::path tree_fixture() {
  const fs::path root = fs::temp_directory_path() / "quillmere-bench-tree-1000000-files";
  const fs::path done = root.string() + ".ready";
  if (fs::exists(done)) return root;
  fs::remove_all(root);
  fs::create_directories(root);
  std::string bytes(1000, 'x');
  for (int top = 0; top < kTopFolders; ++top) {
    for (int sub = 0; sub < kFoldersEach; ++sub) {
      const fs::path folder = root / ("project-" + std::to_string(top)) / ("part-" + std::to_string(sub));
      fs::create_directories(folder);
      const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      for (int i = 0; i < kFilesEach; ++i) {
        const std::string name = "file-" + std::to_string(i) + (i % 3 == 0 ? ".txt" : ".dat");
        const int fd = ::openat(dir, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        if (i % 10 == 0 && ::write(fd, bytes.data(), static_cast<std::size_t>((top * 7 + sub * 3 + i) % 1000)) < 0) {
        }
        ::close(fd);
      }
      ::close(dir);
    }
  }
  ::close(::open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  return root;
}

// Processor time of this thread, user and system, in seconds.
std::pair<double, double> thread_times() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double run_du(const fs::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments{"du", "-s", "--apparent-size", folder.string()};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  int status = -1;
  if (::posix_spawnp(&pid, "du", &actions, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status == 0 ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

quillmere::native::NativeFolderContentsSummary scan(const fs::path& folder) {
  std::atomic<bool> cancel = false;
  auto timer = quillmere::native::NativeFolderScanClock::now();
  return quillmere::native::native_scan_folder_contents(folder, cancel, timer, {});
}

void BM_FolderContentsScanBesideDu(benchmark::State& state) {
  const fs::path tree = tree_fixture();
  // Both walk a warm cache.
  run_du(tree);
  scan(tree);
  double ours = 0, theirs = 0, user = 0, system = 0;
  for (auto _ : state) {
    const auto [user_before, system_before] = thread_times();
    const auto start = Clock::now();
    const auto totals = scan(tree);
    const double mine = std::chrono::duration<double>(Clock::now() - start).count();
    const auto [user_after, system_after] = thread_times();
    user += user_after - user_before;
    system += system_after - system_before;
    state.SetIterationTime(mine);
    ours += mine;
    if (totals.file_count != 1'000'000u || !totals.complete) state.SkipWithError("the scan missed files");
    const double du = run_du(tree);
    if (du < 0) state.SkipWithError("du failed");
    theirs += du;
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["ours_s"] = ours / rounds;
  state.counters["du_s"] = theirs / rounds;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["ours_user_s"] = user / rounds;
  state.counters["ours_sys_s"] = system / rounds;
}

// A window whose whole content is the preview's information area of the
// tree, as the side pane draws it while the loader counts.
class InformationAreaWindow final : public quillmere::shell::WindowApp {
 public:
  InformationAreaWindow(const fs::path& folder, ImFont* bold_font, std::vector<double>& intervals, bool& completed)
      : intervals_(intervals), completed_(completed) {
    entry_.set_path(folder);
    entry_.name = folder.filename().string();
    entry_.is_dir = true;
    entry_.kind = quillmere::FileKind::Folder;
    view_.loader = &loader_;
    view_.bold_font = bold_font;
    view_.repaint = quillmere::shell::request_window_repaint_from_any_thread;
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    const auto now = Clock::now();
    if (frames_ > 10) intervals_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
    frame.request_repaint();
    if (loader_.details.contents.complete) completed_ = true;
    if (++frames_ >= 2000 || (completed_ && frames_ > 300)) frame.close();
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
  std::vector<double>& intervals_;
  bool& completed_;
  quillmere::FileEntry entry_;
  quillmere::native::NativeFolderDetailsLoader loader_;
  quillmere::native::NativeDetailsPaneView view_;
  int frames_ = 0;
  Clock::time_point last_;
};

void BM_FrameTimeWhileTheTreeIsCounted(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const fs::path tree = tree_fixture();
  setenv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "quillmere-bench-config").c_str(), 1);
  for (auto _ : state) {
    std::vector<double> intervals;
    bool completed = false;
    quillmere::shell::WindowOptions options;
    options.inner_width = 420;
    options.inner_height = 700;
    const auto result = quillmere::shell::run_window(
        "details benchmark", options,
        [&](quillmere::shell::WindowCreationContext&) -> std::unique_ptr<quillmere::shell::WindowApp> {
          const auto fonts = quillmere::shell::load_interface_fonts_with_bold(
              *ImGui::GetIO().Fonts, 13, quillmere::shell::CjkFace::Japanese);
          return std::make_unique<InformationAreaWindow>(tree, fonts.bold, intervals, completed);
        });
    if (!result || intervals.empty()) {
      state.SkipWithError(result ? "no frames" : result.error().display_text().c_str());
      return;
    }
    std::sort(intervals.begin(), intervals.end());
    state.counters["median_ms"] = intervals[intervals.size() / 2];
    state.counters["p95_ms"] = intervals[intervals.size() * 95 / 100];
    state.counters["frames"] = static_cast<double>(intervals.size());
    state.counters["scan_completed"] = completed ? 1 : 0;
  }
}

}  // namespace

BENCHMARK(BM_FolderContentsScanBesideDu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTimeWhileTheTreeIsCounted)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
