// The top of the window at scale (needs a display: run it under Xvfb).
//
// BM_TabSwitchBetween100kFolders: two tabs, each on a folder of 100,000
// entries, switched back and forth. Judged: the frame of each switch, from
// the toolkit's new frame to the end of its render, by which time the new
// tab's rows are drawn; aim 150 ms, 95th percentile. The first switch back
// to a tab, which reads its folder's quick listing and sorts it, is reported
// apart (`cold_switch_ms`), as is the slowest frame that later takes a tab's
// full listing (`settle_max_ms`) and the switch itself without the frame
// around it (`activation_median_ms`).
//
// BM_SearchBoxTypingOn100kFolder: typing into the search box (one character
// or Backspace a frame) over a folder of 100,000 entries. Judged: our own
// work per frame, 95th percentile against 8 ms, the frame time above which
// the program's frame timer reports a slow frame.
//
// There is no outside tool that does the same: both are judged against aims.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "bench_folder_fixture.h"
#include "bench_process.h"
#include "native/app/app_creation.h"
#include "native/app/startup.h"

namespace {

namespace bench = quillmere::bench;
namespace native = quillmere::native;
using Clock = std::chrono::steady_clock;

double milliseconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// What a script does in one frame, before the window's own frame logic:
// drive the window, and tag the frame to have it timed (0: not timed).
// Returns false to close the window.
using FrameScript = std::function<bool(int frame, native::NativeQuillmereApp& app, int& tag)>;

struct TimedFrame {
  int tag = 0;
  double ms = 0;
};

// Wraps the program's window object: runs the script each frame and times
// the frames it marks, from the toolkit's new frame to the end of its render.
class ScriptedWindow final : public quillmere::shell::WindowApp {
 public:
  ScriptedWindow(std::unique_ptr<quillmere::shell::WindowApp> app, native::NativeQuillmereApp* state,
                 ImGuiContext* context, FrameScript script, std::vector<TimedFrame>& timed_ms)
      : app_(std::move(app)), state_(state), context_(context), script_(std::move(script)), timed_ms_(timed_ms) {
    ImGuiContextHook hook;
    hook.UserData = this;
    hook.Type = ImGuiContextHookType_NewFramePre;
    hook.Callback = [](ImGuiContext*, ImGuiContextHook* self) {
      static_cast<ScriptedWindow*>(self->UserData)->frame_start_ = Clock::now();
    };
    new_frame_hook_ = ImGui::AddContextHook(context_, &hook);
    hook.Type = ImGuiContextHookType_RenderPost;
    hook.Callback = [](ImGuiContext*, ImGuiContextHook* self) {
      auto* window = static_cast<ScriptedWindow*>(self->UserData);
      if (window->tag_ != 0) {
        window->timed_ms_.push_back({window->tag_, milliseconds_between(window->frame_start_, Clock::now())});
      }
    };
    render_hook_ = ImGui::AddContextHook(context_, &hook);
  }
  ~ScriptedWindow() override {
    ImGui::RemoveContextHook(context_, new_frame_hook_);
    ImGui::RemoveContextHook(context_, render_hook_);
  }

  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    ++frames_;
    tag_ = 0;
    if (!script_(frames_, *state_, tag_)) frame.close();
    app_->frame_logic(frame);
    frame.request_repaint();
  }
  void draw(quillmere::shell::WindowFrame& frame) override { app_->draw(frame); }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  std::unique_ptr<quillmere::shell::WindowApp> app_;
  native::NativeQuillmereApp* state_;
  ImGuiContext* context_;
  FrameScript script_;
  std::vector<TimedFrame>& timed_ms_;
  ImGuiID new_frame_hook_ = 0;
  ImGuiID render_hook_ = 0;
  int frames_ = 0;
  int tag_ = 0;
  Clock::time_point frame_start_;
};

// Runs a window on `folder` with the script; false (and an error set) when
// the window could not run.
bool run_scripted_window(benchmark::State& state, const std::filesystem::path& folder, FrameScript script,
                         std::vector<TimedFrame>& timed_ms) {
  const std::filesystem::path config = std::filesystem::temp_directory_path() / "quillmere-bench-config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  native::NativeRunOptions options;
  options.initial_path = folder;
  options.initial_path_is_default = false;
  auto app = native::native_build_app(options);
  native::NativeQuillmereApp* shown = app.get();
  const quillmere::Status result = quillmere::shell::run_window(
      "top panel benchmark", native::native_window_options(std::pair(1280.0f, 800.0f)),
      [&](quillmere::shell::WindowCreationContext& context) -> std::unique_ptr<quillmere::shell::WindowApp> {
        native::NativeAppCreatorOptions creator_options;
        creator_options.initial_path_is_default = false;
        auto window = native::native_create_app(std::move(app), creator_options, context);
        return std::make_unique<ScriptedWindow>(std::move(window), shown, context.interface_context, script, timed_ms);
      });
  if (!result) {
    state.SkipWithError(result.error().display_text().c_str());
    return false;
  }
  return true;
}

void push_text(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

void push_key(SDL_Keycode key, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&event);
}

void BM_TabSwitchBetween100kFolders(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const std::filesystem::path first = bench::large_folder_fixture(100'000);
  const std::filesystem::path second = bench::mixed_folder_fixture(100'000);
  constexpr int kSwitches = 20;
  std::vector<double> switch_ms;
  std::vector<double> settle_ms;
  std::vector<double> activation_ms;
  std::vector<double> unused;
  double cold_ms = 0;
  std::size_t rows_after_switch = 0;
  for (auto _ : state) {
    switch_ms.clear();
    settle_ms.clear();
    activation_ms.clear();
    int switches = 0;
    int quiet_frames = 0;
    bool switched_last_frame = false;
    constexpr int kSwitch = 1, kSettling = 2, kColdSwitch = 3;
    const FrameScript script = [&](int frame, native::NativeQuillmereApp& app, int& tag) {
      if (frame == 3) {
        // The second tab, on the other folder (not timed).
        app.open_new_tab();
        (void)app.navigate_to_with_history(second);
        return true;
      }
      if (frame < 3) return true;
      if (switched_last_frame) {
        switched_last_frame = false;
        rows_after_switch = app.state.entries.size();
      }
      // Until the tab's full listing is in, each frame may be the one that
      // takes it: timed as settling.
      if (app.listing.awaited_listing_path.has_value()) {
        quiet_frames = 0;
        if (switches > 0) tag = kSettling;
        return true;
      }
      if (++quiet_frames < 3) {
        if (quiet_frames == 1 && switches > 0) tag = kSettling;  // the frame that took it
        return true;
      }
      if (switches == kSwitches) return false;
      ++switches;
      quiet_frames = 0;
      tag = switches == 1 ? kColdSwitch : kSwitch;
      switched_last_frame = true;
      const Clock::time_point start = Clock::now();
      (void)app.activate_next_tab();
      activation_ms.push_back(milliseconds_between(start, Clock::now()));
      return true;
    };
    std::vector<TimedFrame> timed;
    if (!run_scripted_window(state, first, script, timed)) return;
    for (const TimedFrame& frame : timed) {
      if (frame.tag == kColdSwitch) cold_ms = frame.ms;
      (frame.tag == kSwitch ? switch_ms : frame.tag == kSettling ? settle_ms : unused).push_back(frame.ms);
    }
    if (static_cast<int>(switch_ms.size()) != kSwitches - 1) {
      state.SkipWithError("the switches did not all run");
      return;
    }
  }
  bench::report_against_aim(state, switch_ms, 150, 0.95);
  state.counters["switch_max_ms"] = bench::percentile(switch_ms, 1.0);
  state.counters["cold_switch_ms"] = cold_ms;
  state.counters["activation_median_ms"] = bench::percentile(activation_ms, 0.5);
  state.counters["settle_max_ms"] = settle_ms.empty() ? 0 : bench::percentile(settle_ms, 1.0);
  state.counters["entries_after_switch"] = static_cast<double>(rows_after_switch);
}

void BM_SearchBoxTypingOn100kFolder(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const std::filesystem::path folder = bench::large_folder_fixture(100'000);
  constexpr int kStart = 12;  // fonts built, details listing in, the field focused
  constexpr int kTypedFrames = 400;
  std::vector<double> frame_ms;
  std::size_t longest_text = 0;
  for (auto _ : state) {
    frame_ms.clear();
    std::vector<TimedFrame> timed;
    longest_text = 0;
    bool key_down = false;
    const FrameScript script = [&](int frame, native::NativeQuillmereApp& app, int& tag) {
      if (frame == 4) app.search_box.search_focus_requested = true;
      if (frame < kStart) return true;
      if (frame >= kStart + kTypedFrames) return false;
      longest_text = std::max(longest_text, app.search_box.search_text.size());
      tag = 1;
      if (key_down) {
        push_key(SDLK_BACKSPACE, false);
        key_down = false;
        return true;
      }
      // Thirty characters, then thirty Backspaces, and again.
      const int step = (frame - kStart) % 120;
      if (step < 60) {
        static constexpr char kText[] = "quarterly report 2026 budget ";
        const char typed[2] = {kText[(frame / 2) % (sizeof kText - 1)], '\0'};
        if (step % 2 == 0) push_text(typed);
      } else if (step % 2 == 0) {
        push_key(SDLK_BACKSPACE, true);
        key_down = true;
      }
      return true;
    };
    if (!run_scripted_window(state, folder, script, timed)) return;
    for (const TimedFrame& frame : timed) frame_ms.push_back(frame.ms);
  }
  if (longest_text == 0) {
    state.SkipWithError("nothing reached the search box");
    return;
  }
  bench::report_against_aim(state, frame_ms, 8, 0.95);
  state.counters["frames"] = static_cast<double>(frame_ms.size());
  state.counters["longest_text"] = static_cast<double>(longest_text);
}

}  // namespace

BENCHMARK(BM_TabSwitchBetween100kFolders)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBoxTypingOn100kFolder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
