// The window's frame time on a folder of 100,000 files, scrolled by the
// mouse wheel every frame. Needs a display (run it under Xvfb); reports the
// median and 95th percentile of the time between two frames.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "bench_folder_fixture.h"
#include "native/app/app_creation.h"
#include "native/app/startup.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 400;

class TimedWindow final : public quillmere::shell::WindowApp {
 public:
  TimedWindow(std::unique_ptr<quillmere::shell::WindowApp> app, std::vector<double>& intervals_ms,
              std::vector<double>& draw_ms)
      : intervals_ms(intervals_ms), draw_ms(draw_ms), app_(std::move(app)) {}

  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    Clock::time_point now = Clock::now();
    if (frames_ > 10) intervals_ms.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
    app_->frame_logic(frame);
    SDL_Event event{};
    if (frames_ == 0) {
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
    if (++frames_ >= kFrames) frame.close();
  }
  void draw(quillmere::shell::WindowFrame& frame) override {
    Clock::time_point start = Clock::now();
    app_->draw(frame);
    if (frames_ > 10) draw_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  void save(quillmere::platform::SettingsStore&) override {}

  std::vector<double>& intervals_ms;
  std::vector<double>& draw_ms;

 private:
  std::unique_ptr<quillmere::shell::WindowApp> app_;
  int frames_ = 0;
  Clock::time_point last_;
};

void BM_WindowFrameOn100kFolder(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  std::filesystem::path folder = quillmere::bench::large_folder_fixture(100'000);
  setenv("XDG_CONFIG_HOME", (std::filesystem::temp_directory_path() / "quillmere-bench-config").c_str(), 1);
  for (auto _ : state) {
    quillmere::native::NativeRunOptions options;
    options.initial_path = folder;
    options.initial_path_is_default = false;
    auto app = quillmere::native::native_build_app(options);
    std::vector<double> intervals;
    std::vector<double> draws;
    quillmere::Status result = quillmere::shell::run_window(
        "frame benchmark", quillmere::native::native_window_options(std::pair(1280.0f, 800.0f)),
        [&](quillmere::shell::WindowCreationContext& context) -> std::unique_ptr<quillmere::shell::WindowApp> {
          return std::make_unique<TimedWindow>(quillmere::native::native_create_app(std::move(app), {}, context),
                                               intervals, draws);
        });
    if (!result || intervals.empty()) {
      state.SkipWithError(result ? "no frames" : result.error().display_text().c_str());
      return;
    }
    std::sort(intervals.begin(), intervals.end());
    state.counters["median_ms"] = intervals[intervals.size() / 2];
    state.counters["p95_ms"] = intervals[intervals.size() * 95 / 100];
    std::sort(draws.begin(), draws.end());
    if (!draws.empty()) state.counters["draw_median_ms"] = draws[draws.size() / 2];
    state.counters["frames"] = static_cast<double>(intervals.size());
  }
}

}  // namespace

BENCHMARK(BM_WindowFrameOn100kFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
