// The frame loop's own work (everything but drawing) on a folder of 100,000
// files: with nothing pending, and while another program changes 1,000 files
// a second in it. Each frame is timed alone; the median goes beside its budget
// (0.5 ms idle, 3 ms under the changes) as a ratio. Then the window itself,
// left alone for 30 seconds on that folder: the processor time it uses
// (needs a display: run it under Xvfb), and how soon 1,000 files made at once
// in that folder appear in a window left alone.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "bench_process.h"
#include "native/app/app_creation.h"
#include "native/app/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kFiles = 100'000;

// A folder of its own, as its files are changed while the benchmark runs.
fs::path frame_loop_fixture() {
  const fs::path folder = fs::temp_directory_path() / "quillmere-bench-frame-loop-100000-files";
  const fs::path done = folder.string() + ".ready";
  if (fs::exists(done)) return folder;
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = (folder / ("report-" + std::to_string(i) + ".txt")).string();
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  ::close(::open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  return folder;
}

// A window shell that asks nothing of a display.
class HeadlessFrame final : public quillmere::shell::WindowFrame {
 public:
  quillmere::shell::InputEventList& events() override { return events_; }
  void request_repaint() override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
  void set_title(const std::string&) override {}
  void set_fullscreen(bool) override {}
  void set_maximized(bool) override {}
  void close() override {}
  std::optional<std::string> clipboard_text() override { return std::nullopt; }
  bool set_clipboard_text(const std::string&) override { return true; }
  float inner_width() const override { return 1680; }
  float inner_height() const override { return 1000; }
  float scale_factor() const override { return 1; }

 private:
  quillmere::shell::InputEventList events_;
};

// The window's object on the folder with its details in, as after start-up.
std::unique_ptr<quillmere::native::NativeQuillmereApp> app_on_fixture(const fs::path& folder, HeadlessFrame& frame) {
  quillmere::native::NativeRunOptions options;
  options.initial_path = folder;
  options.initial_path_is_default = false;
  auto app = quillmere::native::native_build_app(options);
  const auto deadline = Clock::now() + 60s;
  while (app->listing.awaited_listing_path && Clock::now() < deadline) {
    app->run_frame_logic(frame);
    std::this_thread::sleep_for(5ms);
  }
  return app;
}

double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Frames at 60 a second for `duration`; each frame's logic timed alone.
std::vector<double> run_frames(quillmere::native::NativeQuillmereApp& app, HeadlessFrame& frame,
                               std::chrono::milliseconds duration) {
  std::vector<double> frame_ms;
  const auto end = Clock::now() + duration;
  while (Clock::now() < end) {
    const auto start = Clock::now();
    app.run_frame_logic(frame);
    frame_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    std::this_thread::sleep_until(start + 16ms);
  }
  return frame_ms;
}

void report(benchmark::State& state, const std::vector<double>& frame_ms, double budget_ms) {
  std::vector<double> sorted = frame_ms;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_ms"] = median_of(frame_ms);
  state.counters["p95_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 95 / 100];
  state.counters["budget_ms"] = budget_ms;
  state.counters["median_over_budget"] = median_of(frame_ms) / budget_ms;
  state.counters["frames"] = static_cast<double>(frame_ms.size());
}

void BM_FrameLogicOn100kFolderWithNothingPending(benchmark::State& state) {
  const fs::path folder = frame_loop_fixture();
  ImGuiContext* context = ImGui::CreateContext();  // the theme step writes the style
  HeadlessFrame frame;
  auto app = app_on_fixture(folder, frame);
  for (auto _ : state) {
    // Long enough for a 5-second rescan to run once in the background.
    report(state, run_frames(*app, frame, 6s), 0.5);
    state.counters["entries"] = static_cast<double>(app->state.entries.size());
  }
  ImGui::DestroyContext(context);
}

void BM_FrameLogicOn100kFolderWith1000ChangesASecond(benchmark::State& state) {
  const fs::path folder = frame_loop_fixture();
  ImGuiContext* context = ImGui::CreateContext();
  HeadlessFrame frame;
  auto app = app_on_fixture(folder, frame);
  for (auto _ : state) {
    // Another program rewrites one file every millisecond (its size changes,
    // so every change is a real one), and the window follows.
    std::atomic<bool> stop{false};
    std::atomic<long> written{0};
    std::thread writer([&] {
      auto next = Clock::now();
      for (long i = 0; !stop.load(); ++i) {
        const std::string name = (folder / ("report-" + std::to_string(i * 7919 % kFiles) + ".txt")).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0) {
          if (::write(fd, "changed", static_cast<std::size_t>(1 + i % 6)) < 0) { /* counted anyway */
          }
          ::close(fd);
        }
        ++written;
        next += 1ms;
        std::this_thread::sleep_until(next);
      }
    });
    const std::vector<double> frame_ms = run_frames(*app, frame, 4s);
    stop = true;
    writer.join();
    report(state, frame_ms, 3.0);
    state.counters["changes_per_s"] = static_cast<double>(written.load()) / 4.0;
  }
  ImGui::DestroyContext(context);
  // The files go back to empty, for the next run.
  for (int i = 0; i < kFiles; ++i) ::truncate((folder / ("report-" + std::to_string(i) + ".txt")).c_str(), 0);
}

// The window itself, counting its frames; it closes when told from outside.
class CountingWindow final : public quillmere::shell::WindowApp {
 public:
  CountingWindow(std::unique_ptr<quillmere::shell::WindowApp> app, std::atomic<int>& frames)
      : app_(std::move(app)), frames_(frames) {}
  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    ++frames_;
    app_->frame_logic(frame);
  }
  void draw(quillmere::shell::WindowFrame& frame) override { app_->draw(frame); }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  std::unique_ptr<quillmere::shell::WindowApp> app_;
  std::atomic<int>& frames_;
};

// User and system time of a /proc stat file, in seconds.
double stat_cpu_seconds(const char* file) {
  std::FILE* stat = std::fopen(file, "r");
  if (stat == nullptr) return 0;
  char text[1024] = {};
  const std::size_t read = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  text[read] = '\0';
  // The fields after the command name in parentheses; utime and stime are 14 and 15.
  const char* at = std::strrchr(text, ')');
  if (at == nullptr) return 0;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  if (std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The process's processor time but the calling thread's own: the sampler
// must not count (time is charged a tick at a time to whoever runs then).
double window_cpu_seconds() { return stat_cpu_seconds("/proc/self/stat") - stat_cpu_seconds("/proc/thread-self/stat"); }

void BM_IdleWindowOn100kFolderFor30Seconds(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const fs::path folder = frame_loop_fixture();
  setenv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "quillmere-bench-config").c_str(), 1);
  for (auto _ : state) {
    quillmere::native::NativeRunOptions options;
    options.initial_path = folder;
    options.initial_path_is_default = false;
    auto app = quillmere::native::native_build_app(options);
    std::atomic<int> frames{0};
    // Settles for 8 seconds (the details listing, the first rescan), then
    // samples the processor time every 50 ms for 30 idle seconds, then
    // closes the window.
    struct Sample {
      double cpu_s;
      int frames;
    };
    std::vector<Sample> samples;
    std::thread clock([&] {
      std::this_thread::sleep_for(8s);
      auto next = Clock::now();
      for (int i = 0; i <= 600; ++i) {
        samples.push_back({window_cpu_seconds(), frames.load()});
        next += 50ms;
        std::this_thread::sleep_until(next);
      }
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
    quillmere::Status result = quillmere::shell::run_window(
        "idle benchmark", quillmere::native::native_window_options(std::pair(1280.0f, 800.0f)),
        [&](quillmere::shell::WindowCreationContext& context) -> std::unique_ptr<quillmere::shell::WindowApp> {
          return std::make_unique<CountingWindow>(quillmere::native::native_create_app(std::move(app), {}, context),
                                                  frames);
        });
    clock.join();
    if (!result) {
      state.SkipWithError(result.error().display_text().c_str());
      return;
    }
    // A slice lies between the ticks when no frame ran within 750 ms of it:
    // the 5-second tick, its background rescan and the frame its result
    // wakes are the window's only work.
    double between_ticks = 0;
    constexpr std::size_t kQuiet = 15;  // slices of 50 ms
    for (std::size_t i = 1; i < samples.size(); ++i) {
      const std::size_t before = i > kQuiet ? i - kQuiet : 0;
      const std::size_t after = std::min(samples.size() - 1, i + kQuiet);
      if (samples[before].frames == samples[after].frames) between_ticks += samples[i].cpu_s - samples[i - 1].cpu_s;
    }
    state.counters["cpu_s_in_30_idle_s"] = samples.back().cpu_s - samples.front().cpu_s;
    state.counters["cpu_s_between_ticks"] = std::max(between_ticks, 0.0);  // no rounding below zero
    state.counters["frames_in_30_idle_s"] = samples.back().frames - samples.front().frames;
  }
}

// The window, watching for the moment its entries reach a count.
class CountWatchingWindow final : public quillmere::shell::WindowApp {
 public:
  CountWatchingWindow(std::unique_ptr<quillmere::shell::WindowApp> app, std::size_t wanted, std::atomic<bool>& reached)
      : app_(std::move(app)), wanted_(wanted), reached_(reached) {}
  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    app_->frame_logic(frame);
    auto* window = dynamic_cast<quillmere::native::NativeQuillmereApp*>(app_.get());
    if (window != nullptr && window->state.entries.size() >= wanted_ && !reached_.exchange(true)) frame.close();
  }
  void draw(quillmere::shell::WindowFrame& frame) override { app_->draw(frame); }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  std::unique_ptr<quillmere::shell::WindowApp> app_;
  std::size_t wanted_;
  std::atomic<bool>& reached_;
};

void BM_ThousandNewFilesAppearInAnIdleWindow(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const fs::path folder = frame_loop_fixture();
  setenv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "quillmere-bench-config").c_str(), 1);
  for (auto _ : state) {
    quillmere::native::NativeRunOptions options;
    options.initial_path = folder;
    options.initial_path_is_default = false;
    auto app = quillmere::native::native_build_app(options);
    std::atomic<bool> reached{false};
    Clock::time_point created{};
    std::thread writer([&] {
      std::this_thread::sleep_for(8s);  // the details are in, the window idles
      for (int i = 0; i < 1000; ++i) {
        const int fd =
            ::open((folder / ("new-" + std::to_string(i) + ".txt")).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
      }
      created = Clock::now();
      // Ends the run if the files never show.
      for (int waited = 0; waited < 600 && !reached.load(); ++waited) std::this_thread::sleep_for(100ms);
      if (!reached.exchange(true)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    });
    Clock::time_point shown{};
    quillmere::Status result = quillmere::shell::run_window(
        "burst benchmark", quillmere::native::native_window_options(std::pair(1280.0f, 800.0f)),
        [&](quillmere::shell::WindowCreationContext& context) -> std::unique_ptr<quillmere::shell::WindowApp> {
          return std::make_unique<CountWatchingWindow>(
              quillmere::native::native_create_app(std::move(app), {}, context), kFiles + 1000, reached);
        });
    shown = Clock::now();
    writer.join();
    for (int i = 0; i < 1000; ++i) fs::remove(folder / ("new-" + std::to_string(i) + ".txt"));
    if (!result) {
      state.SkipWithError(result.error().display_text().c_str());
      return;
    }
    state.counters["seconds_until_shown"] = std::chrono::duration<double>(shown - created).count();
  }
}

}  // namespace

BENCHMARK(BM_ThousandNewFilesAppearInAnIdleWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameLogicOn100kFolderWithNothingPending)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameLogicOn100kFolderWith1000ChangesASecond)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleWindowOn100kFolderFor30Seconds)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
