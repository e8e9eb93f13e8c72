// The window at rest. Once its folder is listed and 5 more seconds have
// passed with nothing changing, the processor time the whole process uses
// over 30 seconds (QUILLMERE_BENCH_IDLE_SECONDS=N for another span), in each
// of the eight views, with the side panes (the navigation pane and the
// preview pane, a file selected) shown and hidden, on a small folder (a
// picture, a text file, a Markdown file, a folder) and on a folder of
// 100,000 files. Beside it, in the same run, the toolkit's own floor: a
// window of the same shell that draws one line of text and asks for no
// frame. Needs a display: run it under Xvfb.
//
// Counters: `cpu_percent` of one core over the span, `floor_percent`, their
// ratio `over_floor` (the floor taken as at least one clock tick),
// `over_aim` (the aim is 0.5 % of one core) and the frames drawn.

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
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "bench_folder_fixture.h"
#include "bench_process.h"
#include "native/app/app_creation.h"
#include "native/app/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kLargeFiles = 100'000;
constexpr double kAimPercent = 0.5;

std::chrono::seconds idle_span() {
  const char* text = std::getenv("QUILLMERE_BENCH_IDLE_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 30);
}

// A 2 x 2 RGB picture, so that the picture views and the preview make
// thumbnails of it.
constexpr unsigned char kPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00,
    0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0xd0, 0xf0, 0x9f, 0x01, 0x42, 0x01,
    0x00, 0x21, 0x72, 0x04, 0xfd, 0xa9, 0x27, 0x74, 0x8b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae,
    0x42, 0x60, 0x82};

fs::path small_fixture() {
  const fs::path folder = fs::temp_directory_path() / "quillmere-bench-idle-small";
  fs::create_directories(folder / "Projects");
  std::ofstream(folder / "holiday.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(kPicture), sizeof kPicture);
  std::ofstream(folder / "notes.txt") << "shopping\n\tmilk\n\tbread\n";
  std::ofstream(folder / "readme.md") << "# Readme\n\nSome *words*.\n";
  return folder;
}

fs::path large_fixture() {
  return quillmere::bench::prepared_folder("quillmere-bench-idle-100000-files", kLargeFiles, [](const fs::path& folder) {
    for (int i = 0; i < kLargeFiles; ++i) {
      quillmere::bench::write_small_file(folder / ("report-" + std::to_string(i) + ".txt"), 0);
    }
  });
}


// User and system time of a /proc stat file, in clock ticks.
long long stat_ticks(const char* file) {
  std::FILE* stat = std::fopen(file, "r");
  if (stat == nullptr) return 0;
  char text[1024] = {};
  const std::size_t read = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  text[read] = '\0';
  // The fields after the command name in parentheses; utime and stime are 14 and 15.
  const char* at = std::strrchr(text, ')');
  if (at == nullptr) return 0;
  long long utime = 0;
  long long stime = 0;
  if (std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &utime, &stime) != 2) return 0;
  return utime + stime;
}

// The process's ticks but the calling thread's own (the sampler's).
long long window_ticks() { return stat_ticks("/proc/self/stat") - stat_ticks("/proc/thread-self/stat"); }

double ticks_per_second() { return static_cast<double>(sysconf(_SC_CLK_TCK)); }

struct IdleReading {
  long long ticks = 0;
  int frames = 0;
  bool failed = false;
};

// Counts frames and says when the window's listing is in.
class WatchedWindow final : public quillmere::shell::WindowApp {
 public:
  WatchedWindow(std::unique_ptr<quillmere::shell::WindowApp> app, const quillmere::native::NativeQuillmereApp* state,
                std::atomic<int>& frames, std::atomic<bool>& listed)
      : app_(std::move(app)), state_(state), frames_(frames), listed_(listed) {}
  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    ++frames_;
    app_->frame_logic(frame);
    if (state_ == nullptr || !state_->listing.awaited_listing_path) listed_ = true;
  }
  void draw(quillmere::shell::WindowFrame& frame) override { app_->draw(frame); }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  std::unique_ptr<quillmere::shell::WindowApp> app_;
  const quillmere::native::NativeQuillmereApp* state_;
  std::atomic<int>& frames_;
  std::atomic<bool>& listed_;
};

// The toolkit's floor: the same shell and fonts, one line of text, no
// repaint asked for.
class FloorWindow final : public quillmere::shell::WindowApp {
 public:
  FloorWindow(std::atomic<int>& frames, std::atomic<bool>& listed) : frames_(frames) { listed = true; }
  void frame_logic(quillmere::shell::WindowFrame&) override { ++frames_; }
  void draw(quillmere::shell::WindowFrame&) override {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("floor", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::TextUnformatted("At rest.");
    ImGui::End();
  }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  std::atomic<int>& frames_;
};

// Runs a window (made by `make`) until it is listed, 5 s more, and the idle
// span; the processor time and frames of that span.
template <class Make>
IdleReading run_idle(Make make) {
  std::atomic<int> frames{0};
  std::atomic<bool> listed{false};
  std::atomic<bool> done{false};
  IdleReading reading;
  std::thread clock([&] {
    const auto give_up = Clock::now() + 120s;
    while (!listed.load() && !done.load() && Clock::now() < give_up) std::this_thread::sleep_for(50ms);
    if (!done.load()) {
      std::this_thread::sleep_for(5s);
      const long long ticks = window_ticks();
      const int frames_before = frames.load();
      std::this_thread::sleep_for(idle_span());
      reading.ticks = window_ticks() - ticks;
      reading.frames = frames.load() - frames_before;
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  quillmere::native::NativeAppCreatorOptions creator_options;
  creator_options.initial_path_is_default = false;
  quillmere::shell::WindowOptions window_options = quillmere::native::native_window_options(std::pair(1280.0f, 800.0f));
  window_options.prepare_fonts = quillmere::native::native_font_preparation(creator_options);
  const quillmere::Status result = quillmere::shell::run_window(
      "idle benchmark", window_options,
      [&](quillmere::shell::WindowCreationContext& context) -> std::unique_ptr<quillmere::shell::WindowApp> {
        return make(context, creator_options, frames, listed);
      });
  done = true;
  clock.join();
  reading.failed = !result;
  return reading;
}

// The floor, measured once per run, before the first window that needs it.
const IdleReading& toolkit_floor() {
  static const IdleReading floor = run_idle([](quillmere::shell::WindowCreationContext&,
                                               const quillmere::native::NativeAppCreatorOptions&,
                                               std::atomic<int>& frames, std::atomic<bool>& listed) {
    return std::make_unique<FloorWindow>(frames, listed);
  });
  return floor;
}

double percent_of_span(long long ticks) {
  const double seconds = std::chrono::duration<double>(idle_span()).count();
  return 100.0 * static_cast<double>(ticks) / ticks_per_second() / seconds;
}

void report(benchmark::State& state, const IdleReading& reading, const IdleReading& floor) {
  state.counters["cpu_percent"] = percent_of_span(reading.ticks);
  state.counters["floor_percent"] = percent_of_span(floor.ticks);
  state.counters["over_floor"] = static_cast<double>(reading.ticks) / static_cast<double>(std::max(floor.ticks, 1LL));
  state.counters["over_aim"] = percent_of_span(reading.ticks) / kAimPercent;
  state.counters["frames"] = reading.frames;
}

bool has_display(benchmark::State& state) {
  if (std::getenv("DISPLAY") != nullptr) return true;
  state.SkipWithError("needs a display (run under xvfb-run)");
  return false;
}

void BM_ToolkitFloorAtRest(benchmark::State& state) {
  if (!has_display(state)) return;
  for (auto _ : state) {
    const IdleReading& floor = toolkit_floor();
    if (floor.failed) {
      state.SkipWithError("the window could not be made");
      return;
    }
    report(state, floor, floor);
  }
}

// Arguments: the view (0 to 7, as the view modes number them), whether the
// side panes show, and whether the folder is the 100,000-file one.
void BM_WindowAtRest(benchmark::State& state) {
  if (!has_display(state)) return;
  const auto mode = static_cast<quillmere::native::NativeFileViewMode::Value>(state.range(0));
  const bool panes = state.range(1) != 0;
  const bool large = state.range(2) != 0;
  const fs::path folder = large ? large_fixture() : small_fixture();
  setenv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "quillmere-bench-idle-config").c_str(), 1);
  const IdleReading& floor = toolkit_floor();
  for (auto _ : state) {
    const IdleReading reading = run_idle([&](quillmere::shell::WindowCreationContext& context,
                                             const quillmere::native::NativeAppCreatorOptions& creator_options,
                                             std::atomic<int>& frames, std::atomic<bool>& listed) {
      quillmere::native::NativeRunOptions options;
      options.initial_path = folder;
      options.initial_path_is_default = false;
      options.initial_view_mode = mode;
      auto app = quillmere::native::native_build_app(options);
      app->navigation_pane.navigation_pane_visible = panes;
      app->right_pane.right_pane_visible = panes;
      app->right_pane.right_pane_shows_details = false;
      if (panes) app->state.selected_paths = {folder / (large ? "report-0.txt" : "holiday.png")};
      const quillmere::native::NativeQuillmereApp* shown = app.get();
      return std::make_unique<WatchedWindow>(quillmere::native::native_create_app(std::move(app), creator_options, context),
                                             shown, frames, listed);
    });
    if (reading.failed || floor.failed) {
      state.SkipWithError("the window could not be made");
      return;
    }
    report(state, reading, floor);
  }
}

void window_cases(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"view", "panes", "files100k"});
  for (int large = 0; large <= 1; ++large) {
    for (int panes = 0; panes <= 1; ++panes) {
      for (int view = 0; view < 8; ++view) benchmark->Args({view, panes, large});
    }
  }
}

}  // namespace

BENCHMARK(BM_ToolkitFloorAtRest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowAtRest)->Apply(window_cases)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
