// The window's frames on a folder of 100,000 files in each view mode,
// scrolled by the mouse wheel every frame; the whole window with a folder
// tree of 2,000 rows beside that folder; the first frame and the resident
// memory on a small home folder, and the resident memory through a large
// folder and back; the view mode switched by its keys every few frames on
// that folder, whose new view must be drawn in the frame after the key's.
// Needs a display (run it under Xvfb). Our own work per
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
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_folder_fixture.h"
#include "bench_process.h"
#include "frame_hooks.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/app/app_creation.h"
#include "native/app/startup.h"
#include "native/file_list/file_entry_order.h"
#include "platform/accessibility_bus.h"

#if defined(QUILLMERE_BENCH_CALLGRIND)
#include <valgrind/callgrind.h>
#endif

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

// The resident part of what the graphics driver mapped, in megabytes: its
// libraries (Mesa's drivers, LLVM for the software renderer, the GL
// dispatch) and the shared memory of the window's image. What the driver
// allocates on the heap (the atlas's texture, compiled shaders) is not
// told apart here; a heap profiler shows it.
double driver_mapped_megabytes() {
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool driver = false;
  double kilobytes = 0;
  while (std::getline(maps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
      driver = line.find("/dri/") != std::string::npos || line.find("libLLVM") != std::string::npos ||
               line.find("libGL") != std::string::npos || line.find("libgallium") != std::string::npos ||
               line.find("SYSV") != std::string::npos;
    } else if (driver && line.rfind("Rss:", 0) == 0) {
      kilobytes += std::strtod(line.c_str() + 4, nullptr);
    }
  }
  return kilobytes / 1024;
}

// The heap's blocks in use, in megabytes: ours and the driver's together.
double heap_in_use_megabytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
}

// How long ago the process started, from its start time in /proc/self/stat
// (in clock ticks since boot, often 10 ms) and the boot clock; 0 where
// either cannot be read.
double process_age_ms() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return 0;
  std::istringstream fields(text.substr(end_of_name + 2));
  std::string field;
  // After the name: state is field 3, the start time field 22.
  for (int index = 3; index < 22 && fields >> field; ++index) {
  }
  unsigned long long start_ticks = 0;
  if (!(fields >> start_ticks)) return 0;
  timespec boot{};
  if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return 0;
  const double now_ms = static_cast<double>(boot.tv_sec) * 1e3 + static_cast<double>(boot.tv_nsec) / 1e6;
  return now_ms - 1e3 * static_cast<double>(start_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The interface thread's own processor time, and what the kernel counts of
// it: the times it was made to wait for another thread while it could run
// (an involuntary switch: the machine's load), and its page faults.
struct ThreadReading {
  double cpu_ms = 0;
  long involuntary_switches = 0;
  long page_faults = 0;
};
ThreadReading read_thread() {
  ThreadReading reading;
  timespec cpu{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0) {
    reading.cpu_ms = static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
  }
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) == 0) {
    reading.involuntary_switches = usage.ru_nivcsw;
    reading.page_faults = usage.ru_minflt + usage.ru_majflt;
  }
  return reading;
}

// In a build with QUILLMERE_BENCH_CALLGRIND run under callgrind, the
// instructions of one frame are counted from its start and written out at
// its end under the frame's name; the load of the machine does not change
// them. No-ops otherwise.
void count_instructions_from_here() {
#if defined(QUILLMERE_BENCH_CALLGRIND)
  CALLGRIND_ZERO_STATS;
#endif
}
void write_instructions_of([[maybe_unused]] const std::string& frame_name) {
#if defined(QUILLMERE_BENCH_CALLGRIND)
  CALLGRIND_DUMP_STATS_AT(frame_name.c_str());
#endif
}

double milliseconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct FrameTimes {
  Clock::time_point build_start;    // before the application object is made
  double first_frame_ms = 0;        // build_start to the first frame on screen (its swap done)
  std::vector<double> own_ms;       // toolkit new frame to the end of its render
  std::vector<double> own_cpu_ms;   // the interface thread's processor time in that span
  std::vector<long> own_switches;   // its involuntary switches in that span
  std::vector<long> own_faults;     // its page faults in that span
  std::vector<double> logic_ms;     // the frame logic alone
  std::vector<double> draw_ms;      // drawing the widgets alone
  std::vector<double> driver_ms;    // end of the render to the next new frame
  std::vector<double> interval_ms;  // one new frame to the next
  // Switching views: our own work in the frame that takes the key, and in
  // the next, the first to draw the new view; the switches whose new view
  // was not there by that frame.
  std::vector<double> key_frame_ms;
  std::vector<double> new_view_frame_ms;
  std::size_t switches = 0;
  std::size_t late_switches = 0;
  // The frame that took the folder's full listing (settling or not): our
  // own work in it, its processor time and the view sorts it made.
  double arrival_own_ms = -1;
  double arrival_cpu_ms = -1;
  double arrival_sorts = -1;
  double first_frame_sorts = -1;  // the view sorts of the first frame
  std::size_t entries_shown = 0;
  std::size_t selected = 0;
  std::size_t tree_rows = 0;
  double resident_mb = 0;  // at the last frame, the window still open
  double driver_mapped_mb = 0;
  double heap_in_use_mb = 0;
};

// Wraps the program's window object: scrolls it, times its two steps and,
// through the toolkit's hooks, the frame around them.
class TimedWindow final : public quillmere::shell::WindowApp {
 public:
  TimedWindow(std::unique_ptr<quillmere::shell::WindowApp> app, const quillmere::native::NativeQuillmereApp* state,
              ImGuiContext* context, FrameTimes& times, int frame_count, bool switch_views, bool select_all)
      : times_(times),
        frame_count_(frame_count),
        switch_views_(switch_views),
        select_all_(select_all),
        app_(std::move(app)),
        state_(state),
        hooks_(
            context, [this](Clock::time_point now) { frame_started(now); },
            [this](Clock::time_point now) { render_ended(now); }) {}

  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    const Clock::time_point start = Clock::now();
    const bool awaiting = state_->listing.awaited_listing_path.has_value();
    app_->frame_logic(frame);
    if (measuring()) times_.logic_ms.push_back(milliseconds_between(start, Clock::now()));
    if (awaiting && !state_->listing.awaited_listing_path) arrival_frame_ = frames_;
    SDL_Event event{};
    if (frames_ == 1) {
      event.type = SDL_MOUSEMOTION;
      event.motion.x = 400;
      event.motion.y = 400;
    } else if (select_all_ && (frames_ == 2 || frames_ == 3)) {
      event.type = frames_ == 2 ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.state = frames_ == 2 ? SDL_PRESSED : SDL_RELEASED;
      event.key.keysym.sym = SDLK_a;
      event.key.keysym.scancode = SDL_SCANCODE_A;
      event.key.keysym.mod = KMOD_LCTRL;
    } else if (switch_views_ && measuring()) {
      event = next_switch_event();
    } else {
      event.type = SDL_MOUSEWHEEL;
      event.wheel.y = -3;
      event.wheel.preciseY = -3;
    }
    SDL_PushEvent(&event);
    frame.request_repaint();
    if (frames_ >= frame_count_) {
      times_.entries_shown = state_->state.entries.size();
      times_.selected = state_->state.selected_paths.size();
      if (state_->navigation_tree.snapshot) times_.tree_rows = state_->navigation_tree.snapshot->rows.size();
      times_.resident_mb = resident_megabytes();
      times_.driver_mapped_mb = driver_mapped_megabytes();
      times_.heap_in_use_mb = heap_in_use_megabytes();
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
  // frames_ numbers the current frame from 1, counted at its start. The
  // last frame reads the memory figures (the smaps walk alone takes tens of
  // milliseconds): it is not timed.
  bool measuring() const { return frames_ > kSettlingFrames && frames_ < frame_count_; }
  void frame_started(Clock::time_point now) {
    // The first frame's buffers were swapped just before this second one.
    if (frames_ == 1) times_.first_frame_ms = milliseconds_between(times_.build_start, now);
    if (measuring() && rendered_) {  // the frame that ends here
      times_.driver_ms.push_back(milliseconds_between(render_end_, now));
      times_.interval_ms.push_back(milliseconds_between(frame_start_, now));
    }
    ++frames_;
    count_instructions_from_here();
    frame_start_ = now;
    frame_start_thread_ = read_thread();
    frame_start_sorts_ = quillmere::native::native_view_sorts_on_this_thread();
    rendered_ = false;
  }
  // Every fourth frame presses Control+Shift and the next view's digit (the
  // event reaches the next frame, which takes the key and runs the
  // command), the next lets go of the keys, the third must draw the new
  // view, the fourth scrolls it.
  SDL_Event next_switch_event() {
    SDL_Event event{};
    switch (frames_ % 4) {
      case 0: {
        target_ = (target_ + 1) % 8;
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = static_cast<SDL_Keycode>(SDLK_1 + target_);
        event.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + target_);
        event.key.keysym.mod = KMOD_LCTRL | KMOD_LSHIFT;
        key_frame_ = frames_ + 1;
        break;
      }
      case 1:
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        event.key.keysym.sym = static_cast<SDL_Keycode>(SDLK_1 + target_);
        event.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + target_);
        break;
      case 2: {
        // Control+Shift+1 to 8: Extra large, Large, Medium, Small icons,
        // List, Details, Tiles, Content.
        using M = quillmere::native::NativeFileViewMode;
        constexpr M::Value kByDigit[] = {M::ExtraLargeIcons, M::LargeIcons, M::MediumIcons, M::SmallIcons, M::List,
                                         M::Details,         M::Tiles,      M::Content};
        ++times_.switches;
        if (state_->file_view.view_mode != kByDigit[target_]) ++times_.late_switches;
        [[fallthrough]];
      }
      default:
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = -3;
        event.wheel.preciseY = -3;
        break;
    }
    return event;
  }
  void render_ended(Clock::time_point now) {
    if (frames_ == 1) {
      times_.first_frame_sorts =
          static_cast<double>(quillmere::native::native_view_sorts_on_this_thread() - frame_start_sorts_);
    }
    if (frames_ == arrival_frame_) {
      times_.arrival_own_ms = milliseconds_between(frame_start_, now);
      times_.arrival_cpu_ms = read_thread().cpu_ms - frame_start_thread_.cpu_ms;
      times_.arrival_sorts =
          static_cast<double>(quillmere::native::native_view_sorts_on_this_thread() - frame_start_sorts_);
    }
    if (measuring()) {
      const ThreadReading thread = read_thread();
      times_.own_ms.push_back(milliseconds_between(frame_start_, now));
      times_.own_cpu_ms.push_back(thread.cpu_ms - frame_start_thread_.cpu_ms);
      times_.own_switches.push_back(thread.involuntary_switches - frame_start_thread_.involuntary_switches);
      times_.own_faults.push_back(thread.page_faults - frame_start_thread_.page_faults);
    }
    if (switch_views_ && measuring() && key_frame_ > 0) {
      if (frames_ == key_frame_) times_.key_frame_ms.push_back(milliseconds_between(frame_start_, now));
      if (frames_ == key_frame_ + 1) times_.new_view_frame_ms.push_back(milliseconds_between(frame_start_, now));
    }
    render_end_ = now;
    rendered_ = true;
    write_instructions_of("frame-" + std::to_string(frames_) + (frames_ == arrival_frame_ ? "-arrival" : ""));
  }

  FrameTimes& times_;
  int frame_count_;
  bool switch_views_ = false;
  bool select_all_ = false;
  int target_ = 7;     // the digit's index, 0 for Control+Shift+1
  int key_frame_ = 0;  // the frame that takes the latest key
  std::unique_ptr<quillmere::shell::WindowApp> app_;
  const quillmere::native::NativeQuillmereApp* state_;
  quillmere::bench::FrameHooks hooks_;
  int frames_ = 0;
  int arrival_frame_ = -1;
  bool rendered_ = false;
  Clock::time_point frame_start_;
  ThreadReading frame_start_thread_;
  std::uint64_t frame_start_sorts_ = 0;
  Clock::time_point render_end_;
};

// What a run shows: the folder, the view mode, a folder-tree root above the
// folder, and how many frames it draws.
struct WindowRun {
  std::filesystem::path folder;
  quillmere::native::NativeFileViewMode mode = quillmere::native::NativeFileViewMode::Details;
  std::optional<std::filesystem::path> tree_root;
  int frames = kFrames;
  bool switch_views = false;
  bool select_all = false;  // Ctrl+A before the measured frames
  // The window joins the session's accessibility status after its first
  // frame, as the program does (the bridge-less window otherwise).
  bool accessibility_bus = false;
};

// The application object on `folder`, as the program makes it for a folder
// given on its command line.
std::unique_ptr<quillmere::native::NativeQuillmereApp> app_on(
    const std::filesystem::path& folder,
    quillmere::native::NativeFileViewMode mode = quillmere::native::NativeFileViewMode::Details) {
  quillmere::native::NativeRunOptions options;
  options.initial_path = folder;
  options.initial_path_is_default = false;
  options.initial_view_mode = mode;
  return quillmere::native::native_build_app(options);
}

// The program's window (1280 x 800) on `app` until it closes, as the program
// starts it: the fonts are built beside the window being made. `wrap` gets
// the program's window and the creation context and gives the window that
// measures it.
template <class Wrap>
quillmere::Status run_program_window(const char* title, std::unique_ptr<quillmere::native::NativeQuillmereApp> app,
                                     Wrap wrap) {
  quillmere::native::NativeAppCreatorOptions creator_options;
  creator_options.initial_path_is_default = false;
  quillmere::shell::WindowOptions window_options = quillmere::native::native_window_options(std::pair(1280.0f, 800.0f));
  window_options.prepare_fonts = quillmere::native::native_font_preparation(creator_options);
  return quillmere::shell::run_window(
      title, window_options,
      [&](quillmere::shell::WindowCreationContext& context) -> std::unique_ptr<quillmere::shell::WindowApp> {
        return wrap(quillmere::native::native_create_app(std::move(app), creator_options, context), context);
      });
}

// One window on the run's folder until it has drawn its frames.
FrameTimes run_window_once(benchmark::State& state, const WindowRun& run) {
  FrameTimes times;
  times.build_start = Clock::now();
  auto app = app_on(run.folder, run.mode);
  if (run.tree_root) {
    if (quillmere::Status rooted = app->state.set_tree_root_path(*run.tree_root); !rooted) {
      state.SkipWithError(rooted.error().display_text().c_str());
      return times;
    }
  }
  if (run.accessibility_bus) {
    app->accessibility_bridge.start_bus = [] { return quillmere::platform::AccessibilityBus::start({}); };
  }
  const quillmere::native::NativeQuillmereApp* shown = app.get();
  const quillmere::Status result = run_program_window(
      "frame benchmark", std::move(app), [&](auto window, quillmere::shell::WindowCreationContext& context) {
        return std::make_unique<TimedWindow>(std::move(window), shown, context.interface_context, times, run.frames,
                                             run.switch_views, run.select_all);
      });
  if (!result) state.SkipWithError(result.error().display_text().c_str());
  return times;
}

bool has_display(benchmark::State& state) {
  if (std::getenv("DISPLAY") != nullptr) return true;
  state.SkipWithError("needs a display (run under xvfb-run)");
  return false;
}

void use_own_config() {
  const std::filesystem::path config = std::filesystem::temp_directory_path() / "quillmere-bench-config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

void report_memory(benchmark::State& state, const FrameTimes& times) {
  state.counters["resident_mb"] = times.resident_mb;
  state.counters["driver_mapped_mb"] = times.driver_mapped_mb;
  state.counters["heap_in_use_mb"] = times.heap_in_use_mb;
}

// Our own work told apart from the machine's load: the interface thread's
// processor time per frame (what our code cost, whoever else ran), the
// frames in which the kernel made it wait for another thread, and the
// slowest frame in which it did not. With QUILLMERE_FRAME_LOG set, every
// frame over the 4 ms aim is listed on the standard error.
void report_own_work_apart_from_load(benchmark::State& state, const FrameTimes& times) {
  constexpr double kFrameAimMs = 4;
  std::size_t waited = 0;
  std::size_t over_aim = 0;
  std::size_t over_aim_waited = 0;
  double max_unwaited_ms = 0;
  const bool log = std::getenv("QUILLMERE_FRAME_LOG") != nullptr;
  for (std::size_t i = 0; i < times.own_ms.size(); ++i) {
    const bool was_made_to_wait = times.own_switches[i] > 0;
    if (was_made_to_wait) ++waited;
    if (!was_made_to_wait) max_unwaited_ms = std::max(max_unwaited_ms, times.own_ms[i]);
    if (times.own_ms[i] <= kFrameAimMs) continue;
    ++over_aim;
    if (was_made_to_wait) ++over_aim_waited;
    if (log) {
      std::fprintf(stderr,
                   "slow frame %zu (toolkit frame %zu): %.2f ms (logic %.2f, drawing %.2f), processor %.2f ms, %ld involuntary switches, "
                   "%ld page faults\n",
                   i, i + kSettlingFrames + 1, times.own_ms[i], times.logic_ms[i], times.draw_ms[i], times.own_cpu_ms[i],
                   times.own_switches[i], times.own_faults[i]);
    }
  }
  state.counters["own_cpu_median_ms"] = bench::percentile(times.own_cpu_ms, 0.5);
  state.counters["own_cpu_max_ms"] = bench::percentile(times.own_cpu_ms, 1.0);
  state.counters["frames_made_to_wait"] = static_cast<double>(waited);
  state.counters["frames_over_4ms"] = static_cast<double>(over_aim);
  state.counters["frames_over_4ms_made_to_wait"] = static_cast<double>(over_aim_waited);
  state.counters["own_max_unwaited_ms"] = max_unwaited_ms;
}

// The frames of one run, scrolled, against the aims.
void run_frames(benchmark::State& state, const WindowRun& run) {
  FrameTimes times;
  for (auto _ : state) {
    times = run_window_once(state, run);
    if (times.own_ms.empty()) {
      state.SkipWithError("no frames");
      return;
    }
  }
  bench::report_against_aim(state, times.own_ms, kAimMs, 0.95);
  // Each view's aims: our own work under 1 ms at the median and never over
  // 4 ms; the whole frame under 8 ms at the median.
  state.counters["own_median_ms"] = bench::percentile(times.own_ms, 0.5);
  state.counters["own_max_ms"] = bench::percentile(times.own_ms, 1.0);
  report_own_work_apart_from_load(state, times);
  report_memory(state, times);
  state.counters["logic_median_ms"] = bench::percentile(times.logic_ms, 0.5);
  state.counters["draw_median_ms"] = bench::percentile(times.draw_ms, 0.5);
  state.counters["driver_median_ms"] = bench::percentile(times.driver_ms, 0.5);
  state.counters["frame_median_ms"] = bench::percentile(times.interval_ms, 0.5);
  state.counters["frame_p95_ms"] = bench::percentile(times.interval_ms, 0.95);
  state.counters["first_frame_ms"] = times.first_frame_ms;
  state.counters["frames"] = static_cast<double>(times.own_ms.size());
  state.counters["entries_shown"] = static_cast<double>(times.entries_shown);
  if (run.select_all) state.counters["selected"] = static_cast<double>(times.selected);
  if (run.tree_root) state.counters["tree_rows"] = static_cast<double>(times.tree_rows);
  state.counters["arrival_own_ms"] = times.arrival_own_ms;
  state.counters["arrival_cpu_ms"] = times.arrival_cpu_ms;
  state.counters["arrival_sorts"] = times.arrival_sorts;
  state.counters["first_frame_sorts"] = times.first_frame_sorts;
}

// The frames of one view mode on the folder.
void run_view_frames(benchmark::State& state, quillmere::native::NativeFileViewMode mode) {
  state.SetLabel(std::string(mode.token()));
  if (!has_display(state)) return;
  const std::filesystem::path folder = bench::large_folder_fixture(100'000);
  use_own_config();
  run_frames(state, {.folder = folder, .mode = mode, .tree_root = std::nullopt, .frames = kFrames});
}

// The view switched by its keys every fourth frame on the folder, through
// all eight modes in turn: each new view is drawn in the frame after the
// key's (late_switches counts those that were not), and our own work in the
// key's frame and in that first frame of the new view is reported.
void BM_ViewSwitchOn100kFolder(benchmark::State& state) {
  if (!has_display(state)) return;
  const std::filesystem::path folder = bench::large_folder_fixture(100'000);
  use_own_config();
  FrameTimes times;
  for (auto _ : state) {
    times = run_window_once(state, {.folder = folder,
                                    .mode = quillmere::native::NativeFileViewMode::Details,
                                    .tree_root = std::nullopt,
                                    .frames = kFrames,
                                    .switch_views = true});
    if (times.new_view_frame_ms.empty()) {
      state.SkipWithError("no view switched");
      return;
    }
  }
  bench::report_against_aim(state, times.new_view_frame_ms, kAimMs, 0.95);
  state.counters["switches"] = static_cast<double>(times.switches);
  state.counters["late_switches"] = static_cast<double>(times.late_switches);
  state.counters["key_frame_median_ms"] = bench::percentile(times.key_frame_ms, 0.5);
  state.counters["key_frame_max_ms"] = bench::percentile(times.key_frame_ms, 1.0);
  state.counters["new_view_median_ms"] = bench::percentile(times.new_view_frame_ms, 0.5);
  state.counters["new_view_max_ms"] = bench::percentile(times.new_view_frame_ms, 1.0);
  state.counters["own_median_ms"] = bench::percentile(times.own_ms, 0.5);
}

void BM_WindowFrameOn100kFolder(benchmark::State& state) {
  run_view_frames(state, quillmere::native::NativeFileViewMode::Details);
}

// The same Details frames with the window on the session's accessibility
// status, as the program starts. Run in a session whose accessibility bus
// marks assistive technology off, the frames must cost what the bridge-less
// ones above do and keep no node; marked on, they show the bridge's price.
// Reports whether the status was on and how many nodes the last frame kept.
void BM_WindowFrameOnAccessibilityStatusOn100kFolder(benchmark::State& state) {
  if (!has_display(state)) return;
  const std::filesystem::path folder = bench::large_folder_fixture(100'000);
  use_own_config();
  run_frames(state, {.folder = folder,
                     .mode = quillmere::native::NativeFileViewMode::Details,
                     .tree_root = std::nullopt,
                     .frames = kFrames,
                     .accessibility_bus = true});
  quillmere::native::NativeAccessibilityTree& tree = quillmere::native::native_accessibility_tree();
  state.counters["assistive_technology_on"] = tree.active() ? 1 : 0;
  state.counters["nodes_kept"] = static_cast<double>(tree.nodes().size());
  // The window and its bus are gone: the benchmarks after this one run bridge-less.
  tree.set_active(false);
}

// The Details view scrolled with every entry selected (Ctrl+A): the rows,
// the status bar's count and size of the selection are drawn every frame.
void BM_WindowFrameWithAllSelectedOn100kFolder(benchmark::State& state) {
  if (!has_display(state)) return;
  const std::filesystem::path folder = bench::large_folder_fixture(100'000);
  use_own_config();
  run_frames(state, {.folder = folder,
                     .mode = quillmere::native::NativeFileViewMode::Details,
                     .tree_root = std::nullopt,
                     .frames = kFrames,
                     .select_all = true});
}

// The Details view scrolled through 5,000 names of many scripts: emoji
// sequences, marks, Indic, Arabic and other shaped text among them.
void BM_WindowFrameOnMixedScriptNames(benchmark::State& state) {
  if (!has_display(state)) return;
  const std::filesystem::path folder = bench::mixed_script_folder_fixture(5'000);
  use_own_config();
  run_frames(state, {.folder = folder,
                     .mode = quillmere::native::NativeFileViewMode::Details,
                     .tree_root = std::nullopt,
                     .frames = kFrames});
}

// The other seven views, by their mode's value.
void BM_ViewFrameOn100kFolder(benchmark::State& state) {
  run_view_frames(state, static_cast<quillmere::native::NativeFileViewMode::Value>(state.range(0)));
}

// The whole window: the navigation pane's folder tree with 2,000 sibling
// rows (its root, the 100,000-file folder among them), the Details view of
// that folder and the status bar. Aims: our own work under 1.5 ms at the
// median, the whole frame under 8 ms.
void BM_WholeWindowWithTreeOn100kFolder(benchmark::State& state) {
  if (!has_display(state)) return;
  const std::filesystem::path files = bench::large_folder_fixture(100'000);
  const std::filesystem::path root = bench::tree_fixture(1999, files);
  use_own_config();
  run_frames(state, {.folder = root / "shown",
                     .mode = quillmere::native::NativeFileViewMode::Details,
                     .tree_root = root,
                     .frames = kFrames});
}

// From making the application object to the first frame on screen, on a
// small home folder, and the resident memory once the window has settled
// (the aims: the first frame within 300 ms of the program's start, under
// 100 MB resident). The first run also gives the time from the process's
// start, as the kernel counts it (in its clock ticks): meaningful when this
// benchmark runs alone.
void BM_FirstFrameOnHomeFolder(benchmark::State& state) {
  if (!has_display(state)) return;
  const std::filesystem::path home = bench::home_folder_fixture();
  use_own_config();
  const double process_started_ms = process_age_ms();
  std::vector<double> first_ms;
  FrameTimes times;
  for (auto _ : state) {
    times = run_window_once(state, {.folder = home,
                                    .mode = quillmere::native::NativeFileViewMode::Details,
                                    .tree_root = std::nullopt,
                                    .frames = 30});
    if (times.first_frame_ms <= 0) {
      state.SkipWithError("no frames");
      return;
    }
    if (first_ms.empty()) state.counters["process_to_first_frame_ms"] = process_started_ms + times.first_frame_ms;
    first_ms.push_back(times.first_frame_ms);
  }
  bench::report_against_aim(state, first_ms, 300);
  report_memory(state, times);
}

// Resident memory as the window goes from a small home folder into a large
// one and back: at the start, once the large folder's full listing is shown,
// and after going back (the aims at 100,000 entries: under 200 MB in the
// folder, back within 20 % of the start; at 1,000,000: under 400 MB).
class FolderWalkWindow final : public quillmere::shell::WindowApp {
 public:
  struct Figures {
    double start_mb = 0;
    double in_folder_mb = 0;
    double after_leaving_mb = 0;
    double start_heap_mb = 0;  // the heap in use, freed memory kept for reuse left out
    double in_folder_heap_mb = 0;
    std::size_t entries_shown = 0;
    bool finished = false;
  };

  FolderWalkWindow(std::unique_ptr<quillmere::shell::WindowApp> app, quillmere::native::NativeQuillmereApp* state,
                   std::filesystem::path home, std::filesystem::path large, std::size_t large_entries, Figures& figures)
      : app_(std::move(app)),
        state_(state),
        home_(std::move(home)),
        large_(std::move(large)),
        large_entries_(large_entries),
        figures_(figures) {}

  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    app_->frame_logic(frame);
    frame.request_repaint();
    ++frames_;
    const bool listing_done = !state_->listing.awaited_listing_path.has_value();
    switch (step_) {
      case Step::Settling:
        if (frames_ < kSettlingFrames || !listing_done) return;
        figures_.start_mb = resident_megabytes();
        figures_.start_heap_mb = heap_in_use_megabytes();
        (void)state_->navigate_to_with_history(large_);
        step_ = Step::InLarge;
        return;
      case Step::InLarge:
        if (!listing_done || state_->state.entries.size() < large_entries_) return;
        if (++quiet_frames_ < kSettlingFrames) return;
        figures_.entries_shown = state_->state.entries.size();
        figures_.in_folder_mb = resident_megabytes();
        figures_.in_folder_heap_mb = heap_in_use_megabytes();
        (void)state_->navigate_to_with_history(home_);
        quiet_frames_ = 0;
        step_ = Step::BackHome;
        return;
      case Step::BackHome:
        if (!listing_done || ++quiet_frames_ < 3 * kSettlingFrames) return;
        figures_.after_leaving_mb = resident_megabytes();
        figures_.finished = true;
        frame.close();
        return;
    }
  }
  void draw(quillmere::shell::WindowFrame& frame) override { app_->draw(frame); }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  enum class Step { Settling, InLarge, BackHome };
  std::unique_ptr<quillmere::shell::WindowApp> app_;
  quillmere::native::NativeQuillmereApp* state_;
  std::filesystem::path home_;
  std::filesystem::path large_;
  std::size_t large_entries_;
  Figures& figures_;
  Step step_ = Step::Settling;
  int frames_ = 0;
  int quiet_frames_ = 0;
};

void BM_MemoryThroughLargeFolder(benchmark::State& state) {
  if (!has_display(state)) return;
  const auto files = static_cast<int>(state.range(0));
  const std::filesystem::path home = bench::home_folder_fixture();
  const std::filesystem::path large = bench::large_folder_fixture(files);
  use_own_config();
  FolderWalkWindow::Figures figures;
  for (auto _ : state) {
    auto app = app_on(home);
    quillmere::native::NativeQuillmereApp* walked = app.get();
    const quillmere::Status result = run_program_window(
        "memory benchmark", std::move(app), [&](auto window, quillmere::shell::WindowCreationContext&) {
          return std::make_unique<FolderWalkWindow>(std::move(window), walked, home, large,
                                                    static_cast<std::size_t>(files), figures);
        });
    if (!result) state.SkipWithError(result.error().display_text().c_str());
  }
  if (!figures.finished) {
    state.SkipWithError("the walk did not finish");
    return;
  }
  state.counters["start_mb"] = figures.start_mb;
  state.counters["in_folder_mb"] = figures.in_folder_mb;
  state.counters["after_leaving_mb"] = figures.after_leaving_mb;
  state.counters["after_over_start"] = figures.after_leaving_mb / figures.start_mb;
  state.counters["entries_shown"] = static_cast<double>(figures.entries_shown);
  // What the folder's entries hold in the heap, per entry, names included:
  // the entries, their view orders, the displayed list and what the window
  // keeps of them besides.
  state.counters["heap_per_entry"] =
      (figures.in_folder_heap_mb - figures.start_heap_mb) * 1024 * 1024 / static_cast<double>(figures.entries_shown);
  state.counters["in_folder_heap_mb"] = figures.in_folder_heap_mb;
}

// Into the 100,000-file folder from a small home folder, as a double click
// on it does: the time from the navigation to the end of the first frame
// that shows its rows (aim 150 ms) and our own work in that frame; the frame
// that takes the full listing with the details (its own work, processor
// time and view sorts; aim 4 ms, no sort); every other frame after it,
// scrolled; then sorts by the Details header's columns, one every eighth
// frame (our own work in the frame of the click, which sorts and draws the
// rows in the new order; aim 30 ms). The frames after the listing run for
// 6.5 seconds, past the first periodic rescan.
class NavigateWindow final : public quillmere::shell::WindowApp {
 public:
  struct Figures {
    double navigate_to_rows_ms = -1;  // the navigation to the end of the first frame with rows
    double navigation_frame_own_ms = -1;
    double navigation_frame_cpu_ms = -1;
    double navigation_command_cpu_ms = -1;  // the command alone (its quick listing)
    double navigation_frame_page_faults = -1;
    double navigation_frame_sorts = -1;
    // A folder larger than the navigation's first part: the frame that takes
    // the rest of its names, and the time from the navigation to its end.
    double navigate_to_all_names_ms = -1;
    double names_arrival_own_ms = -1;
    double names_arrival_cpu_ms = -1;
    double names_arrival_page_faults = -1;
    double arrival_own_ms = -1;
    double arrival_page_faults = -1;
    double arrival_cpu_ms = -1;
    double arrival_sorts = -1;
    double arrival_builds = -1;  // the displayed list worked out
    double arrival_switches = 0;
    std::vector<double> other_own_ms;  // the frames after the navigation's but the arrival's and the sorts'
    std::vector<double> other_cpu_ms;
    std::vector<long> other_switches;
    std::vector<double> sort_own_ms;
    std::vector<double> sort_cpu_ms;
    std::size_t entries_shown = 0;
    bool finished = false;
  };

  NavigateWindow(std::unique_ptr<quillmere::shell::WindowApp> app, quillmere::native::NativeQuillmereApp* state,
                 ImGuiContext* context, std::filesystem::path large, std::size_t large_entries, Figures& figures)
      : app_(std::move(app)),
        state_(state),
        large_(std::move(large)),
        large_entries_(large_entries),
        figures_(figures),
        hooks_(
            context, [this](Clock::time_point now) { frame_started(now); },
            [this](Clock::time_point now) { render_ended(now); }) {}

  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    const bool awaiting = state_->listing.awaited_listing_path.has_value();
    const std::size_t entries_before = state_->state.entries.size();
    app_->frame_logic(frame);
    frame.request_repaint();
    kind_ = Kind::Other;
    switch (step_) {
      case Step::Settling: {
        kind_ = Kind::Untimed;
        if (frames_ < kSettlingFrames || awaiting) break;
        navigated_at_ = Clock::now();
        const double before_cpu_ms = read_thread().cpu_ms;
        if (quillmere::Status moved = state_->navigate_to_with_history(large_); !moved) {
          frame.close();
          return;
        }
        figures_.navigation_command_cpu_ms = read_thread().cpu_ms - before_cpu_ms;
        kind_ = Kind::Navigation;
        step_ = Step::Waiting;
        break;
      }
      case Step::Waiting:
        if (awaiting && !state_->listing.awaited_listing_path) {
          kind_ = Kind::Arrival;
          step_ = Step::Scrolling;
          arrived_at_ = Clock::now();
        } else if (state_->state.entries.size() > entries_before) {
          kind_ = Kind::Names;
        }
        break;
      case Step::Scrolling:
        // Past the first periodic rescan, 5 seconds after the listing.
        if (Clock::now() - arrived_at_ < std::chrono::milliseconds(6500)) break;
        step_ = Step::Sorting;
        step_frames_ = 0;
        [[fallthrough]];
      case Step::Sorting: {
        using K = quillmere::native::NativeSortKey;
        // Each key twice (ascending, then descending), back to the name.
        constexpr K kClicks[] = {K::Size, K::Size, K::DateModified, K::DateModified, K::Type, K::Type, K::Name, K::Name};
        const int click = step_frames_ / 8;
        if (click >= static_cast<int>(std::size(kClicks))) {
          figures_.entries_shown = state_->state.entries.size();
          figures_.finished = state_->state.entries.size() >= large_entries_;
          frame.close();
          return;
        }
        if (step_frames_++ % 8 == 0) {
          state_->set_sort_key(kClicks[click]);
          kind_ = Kind::Sort;
        }
        break;
      }
    }
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -3;
    event.wheel.preciseY = -3;
    SDL_PushEvent(&event);
  }
  void draw(quillmere::shell::WindowFrame& frame) override { app_->draw(frame); }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  enum class Step { Settling, Waiting, Scrolling, Sorting };
  enum class Kind { Untimed, Navigation, Names, Arrival, Sort, Other };
  std::string frame_name(double cpu_ms) const {
    const char* kinds[] = {"untimed", "navigation", "names", "arrival", "sort", "other"};
    return std::string(kinds[static_cast<int>(kind_)]) + "-frame-" + std::to_string(frames_) + "-cpu-" +
           std::to_string(static_cast<int>(cpu_ms * 1000)) + "us";
  }
  void frame_started(Clock::time_point now) {
    ++frames_;
    count_instructions_from_here();
    frame_start_ = now;
    start_thread_ = read_thread();
    start_sorts_ = quillmere::native::native_view_sorts_on_this_thread();
    start_builds_ = state_->displayed.builds();
  }
  void render_ended(Clock::time_point now) {
    const ThreadReading thread = read_thread();
    const double own_ms = milliseconds_between(frame_start_, now);
    const double cpu_ms = thread.cpu_ms - start_thread_.cpu_ms;
    if (kind_ != Kind::Untimed) write_instructions_of(frame_name(cpu_ms));
    switch (kind_) {
      case Kind::Untimed: return;
      case Kind::Navigation:
        figures_.navigation_frame_own_ms = own_ms;
        figures_.navigation_frame_cpu_ms = cpu_ms;
        figures_.navigation_frame_page_faults = static_cast<double>(thread.page_faults - start_thread_.page_faults);
        figures_.navigation_frame_sorts =
            static_cast<double>(quillmere::native::native_view_sorts_on_this_thread() - start_sorts_);
        if (state_->displayed.size() > 0) figures_.navigate_to_rows_ms = milliseconds_between(navigated_at_, now);
        return;
      case Kind::Names:
        figures_.names_arrival_own_ms = own_ms;
        figures_.names_arrival_cpu_ms = cpu_ms;
        figures_.names_arrival_page_faults = static_cast<double>(thread.page_faults - start_thread_.page_faults);
        figures_.navigate_to_all_names_ms = milliseconds_between(navigated_at_, now);
        break;
      case Kind::Arrival:
        figures_.arrival_own_ms = own_ms;
        figures_.arrival_cpu_ms = cpu_ms;
        figures_.arrival_page_faults = static_cast<double>(thread.page_faults - start_thread_.page_faults);
        figures_.arrival_switches = static_cast<double>(thread.involuntary_switches - start_thread_.involuntary_switches);
        figures_.arrival_sorts =
            static_cast<double>(quillmere::native::native_view_sorts_on_this_thread() - start_sorts_);
        figures_.arrival_builds = static_cast<double>(state_->displayed.builds() - start_builds_);
        break;
      case Kind::Sort:
        figures_.sort_own_ms.push_back(own_ms);
        figures_.sort_cpu_ms.push_back(cpu_ms);
        return;
      case Kind::Other:
        figures_.other_own_ms.push_back(own_ms);
        figures_.other_cpu_ms.push_back(cpu_ms);
        figures_.other_switches.push_back(thread.involuntary_switches - start_thread_.involuntary_switches);
        // With QUILLMERE_FRAME_LOG set, every other frame over 4 ms of
        // processor time is listed on the standard error.
        if (cpu_ms > 4 && std::getenv("QUILLMERE_FRAME_LOG") != nullptr) {
          std::fprintf(stderr, "slow frame %d (%.0f ms after the listing): %.2f ms, processor %.2f ms, %ld involuntary "
                       "switches, %ld page faults\n", frames_,
                       step_ == Step::Waiting ? -1.0 : milliseconds_between(arrived_at_, now), own_ms, cpu_ms,
                       thread.involuntary_switches - start_thread_.involuntary_switches,
                       thread.page_faults - start_thread_.page_faults);
        }
        break;
    }
    // Rows not shown in the navigation's frame: the first frame that shows them.
    if (figures_.navigate_to_rows_ms < 0 && state_->displayed.size() > 0) {
      figures_.navigate_to_rows_ms = milliseconds_between(navigated_at_, now);
    }
  }

  std::unique_ptr<quillmere::shell::WindowApp> app_;
  quillmere::native::NativeQuillmereApp* state_;
  std::filesystem::path large_;
  std::size_t large_entries_;
  Figures& figures_;
  quillmere::bench::FrameHooks hooks_;
  Step step_ = Step::Settling;
  Kind kind_ = Kind::Untimed;
  int frames_ = 0;
  int step_frames_ = 0;
  Clock::time_point navigated_at_;
  Clock::time_point arrived_at_;
  Clock::time_point frame_start_;
  ThreadReading start_thread_;
  std::uint64_t start_sorts_ = 0;
  std::uint64_t start_builds_ = 0;
};

// The navigation above into a folder of `files` files.
void navigate_into_large_folder(benchmark::State& state, int files) {
  if (!has_display(state)) return;
  const std::filesystem::path home = bench::home_folder_fixture();
  const std::filesystem::path large = bench::large_folder_fixture(files);
  use_own_config();
  NavigateWindow::Figures figures;
  for (auto _ : state) {
    figures = {};
    auto app = app_on(home);
    quillmere::native::NativeQuillmereApp* driven = app.get();
    const quillmere::Status result = run_program_window(
        "navigation benchmark", std::move(app), [&](auto window, quillmere::shell::WindowCreationContext& context) {
          return std::make_unique<NavigateWindow>(std::move(window), driven, context.interface_context, large,
                                                  static_cast<std::size_t>(files), figures);
        });
    if (!result) state.SkipWithError(result.error().display_text().c_str());
  }
  if (!figures.finished || figures.other_own_ms.empty() || figures.sort_own_ms.empty()) {
    state.SkipWithError("the navigation did not finish");
    return;
  }
  std::size_t other_over_4ms_cpu = 0;
  double other_max_unwaited_ms = 0;
  for (std::size_t i = 0; i < figures.other_own_ms.size(); ++i) {
    if (figures.other_cpu_ms[i] > 4) ++other_over_4ms_cpu;
    if (figures.other_switches[i] == 0) other_max_unwaited_ms = std::max(other_max_unwaited_ms, figures.other_own_ms[i]);
  }
  state.counters["navigate_to_rows_ms"] = figures.navigate_to_rows_ms;
  state.counters["navigation_frame_own_ms"] = figures.navigation_frame_own_ms;
  state.counters["navigation_frame_cpu_ms"] = figures.navigation_frame_cpu_ms;
  state.counters["navigation_command_cpu_ms"] = figures.navigation_command_cpu_ms;
  state.counters["navigation_frame_page_faults"] = figures.navigation_frame_page_faults;
  state.counters["navigation_frame_sorts"] = figures.navigation_frame_sorts;
  state.counters["navigate_to_all_names_ms"] = figures.navigate_to_all_names_ms;
  state.counters["names_arrival_own_ms"] = figures.names_arrival_own_ms;
  state.counters["names_arrival_cpu_ms"] = figures.names_arrival_cpu_ms;
  state.counters["names_arrival_page_faults"] = figures.names_arrival_page_faults;
  state.counters["arrival_page_faults"] = figures.arrival_page_faults;
  state.counters["arrival_own_ms"] = figures.arrival_own_ms;
  state.counters["arrival_cpu_ms"] = figures.arrival_cpu_ms;
  state.counters["arrival_switches"] = figures.arrival_switches;
  state.counters["arrival_sorts"] = figures.arrival_sorts;
  state.counters["arrival_builds"] = figures.arrival_builds;
  state.counters["other_own_median_ms"] = bench::percentile(figures.other_own_ms, 0.5);
  state.counters["other_own_max_ms"] = bench::percentile(figures.other_own_ms, 1.0);
  state.counters["other_cpu_max_ms"] = bench::percentile(figures.other_cpu_ms, 1.0);
  state.counters["other_max_unwaited_ms"] = other_max_unwaited_ms;
  state.counters["other_over_4ms_cpu"] = static_cast<double>(other_over_4ms_cpu);
  state.counters["sort_own_median_ms"] = bench::percentile(figures.sort_own_ms, 0.5);
  state.counters["sort_own_max_ms"] = bench::percentile(figures.sort_own_ms, 1.0);
  state.counters["sort_cpu_max_ms"] = bench::percentile(figures.sort_cpu_ms, 1.0);
  state.counters["entries_shown"] = static_cast<double>(figures.entries_shown);
}

void BM_NavigateInto100kFolder(benchmark::State& state) { navigate_into_large_folder(state, 100'000); }
// The same into a folder of 1,000,000 files (its fixture takes minutes to
// make the first time).
void BM_NavigateInto1MFolder(benchmark::State& state) { navigate_into_large_folder(state, 1'000'000); }


// Keys on the 1,000,000-file folder once its listing is in, each frame's own
// work recorded under the key that came last: type-ahead (a word typed a
// key every other frame, longer than the names' first eight bytes; after a
// pause three times the same letter in one frame, which must step three
// times), End, Home, Page Up and Page Down, then F5 and the frames while the
// folder is read again. Aim: no frame over 50 ms. `word_landed` and
// `repeats_landed` (1 or 0) say whether type-ahead lost no key.
class KeysWindow final : public quillmere::shell::WindowApp {
 public:
  enum class Kind { Untimed, Typeahead, Edge, Refresh };
  struct Figures {
    std::vector<double> typeahead_ms;
    std::vector<double> edge_ms;
    std::vector<double> refresh_ms;
    double word_landed = -1;
    double repeats_landed = -1;
    std::size_t entries_shown = 0;
    bool finished = false;
  };

  KeysWindow(std::unique_ptr<quillmere::shell::WindowApp> app, quillmere::native::NativeQuillmereApp* state,
             ImGuiContext* context, std::size_t entries, Figures& figures)
      : app_(std::move(app)),
        state_(state),
        entries_(entries),
        figures_(figures),
        hooks_(
            context, [this](Clock::time_point now) { frame_start_ = now; },
            [this](Clock::time_point now) { render_ended(now); }) {}

  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    app_->frame_logic(frame);
    frame.request_repaint();
    ++frames_;
    const Clock::time_point now = Clock::now();
    switch (step_) {
      case Step::Settling:
        if (state_->listing.awaited_listing_path || state_->state.entries.size() < entries_) return;
        if (++quiet_frames_ < kSettlingFrames) return;
        state_->keyboard_focus.focus_region = quillmere::native::NativeFocusRegion::ItemsView;
        step_ = Step::Word;
        step_frames_ = 0;
        return;
      case Step::Word: {
        static constexpr std::string_view kWord = "report-500000";
        kind_ = Kind::Typeahead;
        if (step_frames_ % 2 == 0 && step_frames_ / 2 < static_cast<int>(kWord.size())) {
          push_text(std::string(1, kWord[static_cast<std::size_t>(step_frames_ / 2)]));
        }
        ++step_frames_;
        if (step_frames_ == 1) step_started_ = now;
        // Its answers in, and a pause past the type-ahead's reset.
        if (now - step_started_ < std::chrono::milliseconds(2500)) return;
        figures_.word_landed = focused_name().starts_with(kWord) ? 1 : 0;
        step_ = Step::Repeats;
        step_frames_ = 0;
        return;
      }
      case Step::Repeats:
        kind_ = Kind::Typeahead;
        if (step_frames_++ == 0) {
          step_started_ = now;
          first_folder_ = first_index_from("folder", 0);
          for (int i = 0; i < 3; ++i) push_text("f");
        }
        if (now - step_started_ < std::chrono::milliseconds(2500)) return;
        figures_.repeats_landed = first_folder_ && focused_index() == *first_folder_ + 2 ? 1 : 0;
        step_ = Step::Edges;
        step_frames_ = 0;
        return;
      case Step::Edges: {
        kind_ = Kind::Edge;
        static constexpr SDL_Keycode kKeys[] = {SDLK_END, SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_HOME};
        static constexpr SDL_Scancode kCodes[] = {SDL_SCANCODE_END,    SDL_SCANCODE_HOME,     SDL_SCANCODE_END,
                                                  SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_HOME};
        const int key = step_frames_ / 8;
        if (key >= static_cast<int>(std::size(kKeys))) {
          step_ = Step::Refresh;
          step_frames_ = 0;
          return;
        }
        if (step_frames_ % 8 == 0) push_key(kKeys[key], kCodes[key], true);
        if (step_frames_ % 8 == 1) push_key(kKeys[key], kCodes[key], false);
        ++step_frames_;
        return;
      }
      case Step::Refresh:
        kind_ = Kind::Refresh;
        if (step_frames_ == 0) {
          step_started_ = now;
          push_key(SDLK_F5, SDL_SCANCODE_F5, true);
        }
        if (step_frames_ == 1) push_key(SDLK_F5, SDL_SCANCODE_F5, false);
        ++step_frames_;
        if (now - step_started_ < std::chrono::milliseconds(5000)) return;
        figures_.entries_shown = state_->state.entries.size();
        figures_.finished = true;
        frame.close();
        return;
    }
  }
  void draw(quillmere::shell::WindowFrame& frame) override { app_->draw(frame); }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  enum class Step { Settling, Word, Repeats, Edges, Refresh };

  static void push_text(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", text.c_str());
    SDL_PushEvent(&event);
  }
  static void push_key(SDL_Keycode key, SDL_Scancode code, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = code;
    SDL_PushEvent(&event);
  }
  // The displayed list, as the window shows it.
  std::optional<std::size_t> first_index_from(std::string_view lowered_prefix, std::size_t from) const {
    auto shown = state_->displayed_entries_view();
    if (!shown) return std::nullopt;
    for (std::size_t i = from; i < shown->entries.size(); ++i) {
      std::string name(shown->entries[i].name.view());
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      if (name.starts_with(lowered_prefix)) return i;
    }
    return std::nullopt;
  }
  std::optional<std::size_t> focused_index() const {
    auto shown = state_->displayed_entries_view();
    if (!shown || !state_->state.focus_path) return std::nullopt;
    for (std::size_t i = 0; i < shown->entries.size(); ++i) {
      if (shown->entries[i].path_is(*state_->state.focus_path)) return i;
    }
    return std::nullopt;
  }
  std::string focused_name() const {
    return state_->state.focus_path ? state_->state.focus_path->filename().string() : std::string();
  }
  void render_ended(Clock::time_point now) {
    const double own_ms = milliseconds_between(frame_start_, now);
    switch (kind_) {
      case Kind::Untimed: break;
      case Kind::Typeahead: figures_.typeahead_ms.push_back(own_ms); break;
      case Kind::Edge: figures_.edge_ms.push_back(own_ms); break;
      case Kind::Refresh: figures_.refresh_ms.push_back(own_ms); break;
    }
  }

  std::unique_ptr<quillmere::shell::WindowApp> app_;
  quillmere::native::NativeQuillmereApp* state_;
  std::size_t entries_;
  Figures& figures_;
  quillmere::bench::FrameHooks hooks_;
  Step step_ = Step::Settling;
  Kind kind_ = Kind::Untimed;
  int frames_ = 0;
  int quiet_frames_ = 0;
  int step_frames_ = 0;
  std::optional<std::size_t> first_folder_;
  Clock::time_point step_started_;
  Clock::time_point frame_start_;
};

void BM_KeysOn1MFolder(benchmark::State& state) {
  if (!has_display(state)) return;
  constexpr int kFiles = 1'000'000;
  const std::filesystem::path large = bench::large_folder_fixture(kFiles);
  use_own_config();
  KeysWindow::Figures figures;
  for (auto _ : state) {
    figures = {};
    auto app = app_on(large);
    quillmere::native::NativeQuillmereApp* driven = app.get();
    const quillmere::Status result = run_program_window(
        "keys benchmark", std::move(app), [&](auto window, quillmere::shell::WindowCreationContext& context) {
          return std::make_unique<KeysWindow>(std::move(window), driven, context.interface_context,
                                              static_cast<std::size_t>(kFiles), figures);
        });
    if (!result) state.SkipWithError(result.error().display_text().c_str());
  }
  if (!figures.finished || figures.typeahead_ms.empty() || figures.edge_ms.empty() || figures.refresh_ms.empty()) {
    state.SkipWithError("the keys did not finish");
    return;
  }
  const double typeahead_max = bench::percentile(figures.typeahead_ms, 1.0);
  const double edge_max = bench::percentile(figures.edge_ms, 1.0);
  const double refresh_max = bench::percentile(figures.refresh_ms, 1.0);
  const double slowest = std::max({typeahead_max, edge_max, refresh_max});
  state.counters["typeahead_max_ms"] = typeahead_max;
  state.counters["edge_keys_max_ms"] = edge_max;
  state.counters["refresh_max_ms"] = refresh_max;
  state.counters["slowest_frame_ms"] = slowest;
  state.counters["ratio_aim"] = slowest / 50;
  state.counters["word_landed"] = figures.word_landed;
  state.counters["repeats_landed"] = figures.repeats_landed;
  state.counters["entries_shown"] = static_cast<double>(figures.entries_shown);
}

// A folder of N files with every entry selected (Ctrl+A), then changed by
// another program: a file made in it every half second for four seconds,
// each taken by the folder's watch. Our own work in every frame from the
// first change on (`change_max_ms`, aim 50 ms: the selection kept and its
// count and size worked out again in the frame that takes the change);
// `selected` at the end (every entry but the new ones).
class ChangeWithSelectionWindow final : public quillmere::shell::WindowApp {
 public:
  struct Figures {
    std::vector<double> change_ms;
    std::size_t selected = 0;
    std::size_t entries_shown = 0;
    bool finished = false;
  };

  ChangeWithSelectionWindow(std::unique_ptr<quillmere::shell::WindowApp> app,
                            quillmere::native::NativeQuillmereApp* state, ImGuiContext* context,
                            std::filesystem::path folder, std::size_t entries, Figures& figures)
      : app_(std::move(app)),
        state_(state),
        folder_(std::move(folder)),
        entries_(entries),
        figures_(figures),
        hooks_(
            context, [this](Clock::time_point now) { frame_start_ = now; },
            [this](Clock::time_point now) {
              if (changing_) figures_.change_ms.push_back(milliseconds_between(frame_start_, now));
            }) {}

  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    app_->frame_logic(frame);
    frame.request_repaint();
    const Clock::time_point now = Clock::now();
    switch (step_) {
      case Step::Settling:
        if (state_->listing.awaited_listing_path || state_->state.entries.size() < entries_) return;
        if (++quiet_frames_ < kSettlingFrames) return;
        state_->keyboard_focus.focus_region = quillmere::native::NativeFocusRegion::ItemsView;
        push_select_all(true);
        step_ = Step::Selecting;
        quiet_frames_ = 0;
        return;
      case Step::Selecting:
        if (quiet_frames_ == 0) push_select_all(false);
        if (++quiet_frames_ < 2 * kSettlingFrames || state_->state.selected_paths.size() < entries_) return;
        step_ = Step::Changing;
        started_ = now;
        return;
      case Step::Changing: {
        changing_ = true;
        const auto since = now - started_;
        if (since >= std::chrono::milliseconds(500) * (made_ + 1) && made_ < 8) {
          bench::write_small_file(folder_ / ("added-" + std::to_string(made_) + ".txt"), 1);
          ++made_;
        }
        if (since < std::chrono::milliseconds(5000)) return;
        figures_.selected = state_->state.selected_paths.size();
        figures_.entries_shown = state_->state.entries.size();
        figures_.finished = true;
        frame.close();
        return;
      }
    }
  }
  void draw(quillmere::shell::WindowFrame& frame) override { app_->draw(frame); }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  enum class Step { Settling, Selecting, Changing };
  static void push_select_all(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDLK_a;
    event.key.keysym.scancode = SDL_SCANCODE_A;
    event.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&event);
  }

  std::unique_ptr<quillmere::shell::WindowApp> app_;
  quillmere::native::NativeQuillmereApp* state_;
  std::filesystem::path folder_;
  std::size_t entries_;
  Figures& figures_;
  quillmere::bench::FrameHooks hooks_;
  Step step_ = Step::Settling;
  bool changing_ = false;
  int quiet_frames_ = 0;
  int made_ = 0;
  Clock::time_point started_;
  Clock::time_point frame_start_;
};

void BM_ChangeWithAllSelected(benchmark::State& state) {
  if (!has_display(state)) return;
  const auto files = static_cast<int>(state.range(0));
  const std::filesystem::path fixture = bench::large_folder_fixture(files);
  use_own_config();
  // A copy of the fixture's folder would take minutes: the files made are
  // taken away again after the run.
  ChangeWithSelectionWindow::Figures figures;
  for (auto _ : state) {
    figures = {};
    auto app = app_on(fixture);
    quillmere::native::NativeQuillmereApp* driven = app.get();
    const quillmere::Status result = run_program_window(
        "change benchmark", std::move(app), [&](auto window, quillmere::shell::WindowCreationContext& context) {
          return std::make_unique<ChangeWithSelectionWindow>(std::move(window), driven, context.interface_context,
                                                             fixture, static_cast<std::size_t>(files) + 100, figures);
        });
    for (int i = 0; i < 8; ++i) std::filesystem::remove(fixture / ("added-" + std::to_string(i) + ".txt"));
    if (!result) state.SkipWithError(result.error().display_text().c_str());
  }
  if (!figures.finished || figures.change_ms.empty()) {
    state.SkipWithError("the changes did not finish");
    return;
  }
  state.counters["change_max_ms"] = bench::percentile(figures.change_ms, 1.0);
  state.counters["change_median_ms"] = bench::percentile(figures.change_ms, 0.5);
  state.counters["ratio_aim"] = bench::percentile(figures.change_ms, 1.0) / 50;
  state.counters["selected"] = static_cast<double>(figures.selected);
  state.counters["entries_shown"] = static_cast<double>(figures.entries_shown);
}

}  // namespace

BENCHMARK(BM_MemoryThroughLargeFolder)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameOnHomeFolder)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameOn100kFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameOnAccessibilityStatusOn100kFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameWithAllSelectedOn100kFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameOnMixedScriptNames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeWindowWithTreeOn100kFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFrameOn100kFolder)->DenseRange(1, 7)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewSwitchOn100kFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigateInto100kFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigateInto1MFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysOn1MFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeWithAllSelected)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
