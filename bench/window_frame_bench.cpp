// The window's frames on a folder of 100,000 files in each view mode,
// scrolled by the mouse wheel every frame. Needs a display (run it under Xvfb). Our own work per
// frame (the frame logic, drawing the widgets and building the draw lists,
// from the toolkit's new frame to the end of its render) is measured apart
// from what the graphics driver does with them (drawing, the buffer swap and
// the shell's event poll up to the next frame), since the driver's share
// depends on the machine and, under Xvfb, is software rendering. There is no
// outside tool: our work is judged by its 95th percentile against 8 ms, the
// frame time above which the program's frame timer reports a slow frame.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder_fixture.h"
#include "frame_hooks.h"
#include "bench_process.h"
#include "native/app/app_creation.h"
#include "native/app/startup.h"

namespace {

namespace bench = quillmere::bench;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 400;
constexpr int kSettlingFrames = 10;  // the first frames build fonts and the details listing arrives
constexpr double kAimMs = 8;

// VmRSS of /proc/self/status, in megabytes; 0 where it cannot be read.
double resident_megabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;
  }
  return 0;
}

double milliseconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct FrameTimes {
  std::vector<double> own_ms;       // toolkit new frame to the end of its render
  std::vector<double> logic_ms;     // the frame logic alone
  std::vector<double> draw_ms;      // drawing the widgets alone
  std::vector<double> driver_ms;    // end of the render to the next new frame
  std::vector<double> interval_ms;  // one new frame to the next
  std::size_t entries_shown = 0;
};

// Wraps the program's window object: scrolls it, times its two steps and,
// through the toolkit's hooks, the frame around them.
class TimedWindow final : public quillmere::shell::WindowApp {
 public:
  TimedWindow(std::unique_ptr<quillmere::shell::WindowApp> app, const quillmere::native::NativeQuillmereApp* state,
              ImGuiContext* context, FrameTimes& times)
      : times_(times),
        app_(std::move(app)),
        state_(state),
        hooks_(context, [this](Clock::time_point now) { frame_started(now); },
               [this](Clock::time_point now) { render_ended(now); }) {}

  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    const Clock::time_point start = Clock::now();
    app_->frame_logic(frame);
    if (measuring()) times_.logic_ms.push_back(milliseconds_between(start, Clock::now()));
    SDL_Event event{};
    if (frames_ == 1) {
      event.type = SDL_MOUSEMOTION;
      event.motion.x = 400;
      event.motion.y = 400;
    } else {
      event.type = SDL_MOUSEWHEEL;
      event.wheel.y = -3;
      event.wheel.preciseY = -3;
    }
    SDL_PushEvent(&event);
    frame.request_repaint();
    if (frames_ >= kFrames) {
      times_.entries_shown = state_->state.entries.size();
      frame.close();
    }
  }
  void draw(quillmere::shell::WindowFrame& frame) override {
    const Clock::time_point start = Clock::now();
    app_->draw(frame);
    if (measuring()) times_.draw_ms.push_back(milliseconds_between(start, Clock::now()));
  }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  // frames_ numbers the current frame from 1, counted at its start.
  bool measuring() const { return frames_ > kSettlingFrames; }
  void frame_started(Clock::time_point now) {
    if (measuring() && rendered_) {  // the frame that ends here
      times_.driver_ms.push_back(milliseconds_between(render_end_, now));
      times_.interval_ms.push_back(milliseconds_between(frame_start_, now));
    }
    ++frames_;
    frame_start_ = now;
    rendered_ = false;
  }
  void render_ended(Clock::time_point now) {
    if (measuring()) times_.own_ms.push_back(milliseconds_between(frame_start_, now));
    render_end_ = now;
    rendered_ = true;
  }

  FrameTimes& times_;
  std::unique_ptr<quillmere::shell::WindowApp> app_;
  const quillmere::native::NativeQuillmereApp* state_;
  quillmere::bench::FrameHooks hooks_;
  int frames_ = 0;
  bool rendered_ = false;
  Clock::time_point frame_start_;
  Clock::time_point render_end_;
};

// The frames of one view mode on the folder.
void run_view_frames(benchmark::State& state, quillmere::native::NativeFileViewMode mode) {
  state.SetLabel(std::string(mode.token()));
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const std::filesystem::path folder = bench::large_folder_fixture(100'000);
  const std::filesystem::path config = std::filesystem::temp_directory_path() / "quillmere-bench-config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  FrameTimes times;
  for (auto _ : state) {
    times = {};
    quillmere::native::NativeRunOptions options;
    options.initial_path = folder;
    options.initial_path_is_default = false;
    options.initial_view_mode = mode;
    auto app = quillmere::native::native_build_app(options);
    const quillmere::native::NativeQuillmereApp* shown = app.get();
    const quillmere::Status result = quillmere::shell::run_window(
        "frame benchmark", quillmere::native::native_window_options(std::pair(1280.0f, 800.0f)),
        [&](quillmere::shell::WindowCreationContext& context) -> std::unique_ptr<quillmere::shell::WindowApp> {
          quillmere::native::NativeAppCreatorOptions creator_options;
          creator_options.initial_path_is_default = false;
          auto window = quillmere::native::native_create_app(std::move(app), creator_options, context);
          return std::make_unique<TimedWindow>(std::move(window), shown, context.interface_context, times);
        });
    if (!result || times.own_ms.empty()) {
      state.SkipWithError(result ? "no frames" : result.error().display_text().c_str());
      return;
    }
  }
  bench::report_against_aim(state, times.own_ms, kAimMs, 0.95);
  // Each view's aims: our own work under 1 ms at the median and never over
  // 4 ms; the whole frame under 8 ms at the median.
  state.counters["own_median_ms"] = bench::percentile(times.own_ms, 0.5);
  state.counters["own_max_ms"] = bench::percentile(times.own_ms, 1.0);
  state.counters["resident_mb"] = resident_megabytes();
  state.counters["logic_median_ms"] = bench::percentile(times.logic_ms, 0.5);
  state.counters["draw_median_ms"] = bench::percentile(times.draw_ms, 0.5);
  state.counters["driver_median_ms"] = bench::percentile(times.driver_ms, 0.5);
  state.counters["frame_median_ms"] = bench::percentile(times.interval_ms, 0.5);
  state.counters["frame_p95_ms"] = bench::percentile(times.interval_ms, 0.95);
  state.counters["frames"] = static_cast<double>(times.own_ms.size());
  state.counters["entries_shown"] = static_cast<double>(times.entries_shown);
}

void BM_WindowFrameOn100kFolder(benchmark::State& state) {
  run_view_frames(state, quillmere::native::NativeFileViewMode::Details);
}

// The other seven views, by their mode's value.
void BM_ViewFrameOn100kFolder(benchmark::State& state) {
  run_view_frames(state, static_cast<quillmere::native::NativeFileViewMode::Value>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_WindowFrameOn100kFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFrameOn100kFolder)->DenseRange(1, 7)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
