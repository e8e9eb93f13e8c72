// The start's cost as a person meets it: from the process's start to its
// first frame on screen, and the resident memory at that moment, for the
// program on a small home folder beside the smallest OpenGL programs of the
// same stack on the same display, in the same run:
//   - glxgears (Debian's mesa-utils), the outside program;
//   - sdl_gl_first_frame: an SDL2 window with an OpenGL 3.3 core context,
//     one clear and one swap;
//   - sdl_gl_first_frame --toolkit: the same with the toolkit's SDL and GL3
//     back ends drawing one small window of text.
// Each runs in a process of its own with the first-swap probe loaded
// (first_frame/first_swap_probe.c): at the first swap, once the X server has
// taken the image, it notes the time and the process's memory by mapping and
// ends the process. The same window size for all. Needs a display (run it
// under Xvfb). With QUILLMERE_BENCH_MAPS set, the largest mappings of our
// process and of the toolkit's floor are listed on the standard error;
// QUILLMERE_BENCH_PROGRAM names another build of the program to measure
// (an earlier one, for a before and after on the same machine).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench_folder_fixture.h"
#include "bench_process.h"

extern char** environ;

namespace {

namespace bench = quillmere::bench;
using Clock = std::chrono::steady_clock;

constexpr double kFirstFrameAimMs = 300;
constexpr double kResidentAimMb = 100;
// Against the toolkit's own smallest window, in the same run: what is ours.
constexpr double kToolkitRatioAim = 1.25;
constexpr double kAboveToolkitAimMb = 25;
constexpr auto kRunLimit = std::chrono::seconds(60);

// What the probe wrote at the first swap.
struct FirstFrame {
  double ms = 0;  // from just before the spawn to the first swap taken by the server
  double rss_mb = 0;
  double driver_mb = 0;     // the driver's libraries (Mesa, LLVM, the GL dispatch)
  double files_mb = 0;      // every other file mapped: the program and its libraries
  double fonts_mb = 0;      // font files mapped
  double anonymous_mb = 0;  // the heap (ours and the driver's), stacks, other private memory
  double shared_mb = 0;     // shared memory: the window's image
  double cpu_ms = 0;        // the process's processor time to the first swap, all threads
  std::map<std::string, double> steps_ms;                // the probe's marks, from the spawn
  std::vector<std::pair<double, std::string>> mappings;  // resident megabytes by path, largest first
};

struct ProgramRun {
  std::vector<std::string> arguments;
  std::filesystem::path working_folder;
  std::vector<std::string> environment;  // NAME=VALUE, added to ours
};

std::filesystem::path report_file() {
  return std::filesystem::temp_directory_path() / ("quillmere-bench-first-swap-" + std::to_string(getpid()));
}

std::optional<FirstFrame> read_report(const std::filesystem::path& file, Clock::time_point spawned) {
  std::ifstream in(file);
  std::string key;
  FirstFrame frame;
  bool timed = false;
  std::map<std::string, double> by_path;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    long long value = 0;
    if (!(fields >> key >> value)) continue;
    const double mb = static_cast<double>(value) / 1024;
    if (key == "map") {
      std::string path;
      std::getline(fields >> std::ws, path);
      by_path[path] += mb;
    } else if (key == "first_swap_ns") {
      const auto spawned_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(spawned.time_since_epoch()).count();
      frame.ms = static_cast<double>(value - spawned_ns) / 1e6;
      timed = true;
    } else if (key == "rss_kb") {
      frame.rss_mb = mb;
    } else if (key == "driver_libraries_kb") {
      frame.driver_mb = mb;
    } else if (key == "other_files_kb") {
      frame.files_mb = mb;
    } else if (key == "fonts_kb") {
      frame.fonts_mb = mb;
    } else if (key == "anonymous_kb") {
      frame.anonymous_mb = mb;
    } else if (key == "shared_kb") {
      frame.shared_mb = mb;
    } else if (key == "process_cpu_us") {
      frame.cpu_ms = static_cast<double>(value) / 1e3;
    } else if (key.starts_with("mark_") && key.ends_with("_ns")) {
      const auto spawned_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(spawned.time_since_epoch()).count();
      frame.steps_ms[key.substr(5, key.size() - 8)] = static_cast<double>(value - spawned_ns) / 1e6;
    }
  }
  if (!timed) return std::nullopt;
  for (const auto& [path, mb] : by_path) frame.mappings.emplace_back(mb, path);
  std::sort(frame.mappings.rbegin(), frame.mappings.rend());
  return frame;
}

// Runs the program with the probe until its first swap; nothing when it
// did not start, ended without a frame, or drew none within the limit.
std::optional<FirstFrame> run_to_first_frame(const ProgramRun& run) {
  const std::filesystem::path report = report_file();
  std::filesystem::remove(report);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  environment.push_back(std::string("LD_PRELOAD=") + QUILLMERE_FIRST_SWAP_PROBE);
  // SDL looks the GL functions up in the library it opens: the probe, which
  // hands on to the system's.
  environment.push_back(std::string("SDL_OPENGL_LIBRARY=") + QUILLMERE_FIRST_SWAP_PROBE);
  environment.push_back("QUILLMERE_FIRST_SWAP_REPORT=" + report.string());
  environment.insert(environment.end(), run.environment.begin(), run.environment.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = run.arguments;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!run.working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.working_folder.c_str());
  const Clock::time_point spawned = Clock::now();
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return std::nullopt;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() - spawned > kRunLimit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::optional<FirstFrame> frame = read_report(report, spawned);
  std::filesystem::remove(report);
  return frame;
}

struct Contender {
  std::string name;
  ProgramRun run;
  std::vector<FirstFrame> frames;
};

double median_of(const std::vector<FirstFrame>& frames, double FirstFrame::*field) {
  std::vector<double> values;
  for (const FirstFrame& frame : frames) values.push_back(frame.*field);
  return bench::percentile(values, 0.5);
}

// The median time of each of the probe's marks, on the standard error.
void list_steps(const Contender& contender) {
  if (contender.frames.empty()) return;
  std::fprintf(stderr, "\nsteps of %s (median ms from the spawn):", contender.name.c_str());
  for (const char* step : {"loaded", "main", "sdl_init", "window", "context", "swap_called"}) {
    std::vector<double> values;
    for (const FirstFrame& frame : contender.frames) {
      if (auto found = frame.steps_ms.find(step); found != frame.steps_ms.end()) values.push_back(found->second);
    }
    if (!values.empty()) std::fprintf(stderr, "  %s %.0f", step, bench::percentile(values, 0.5));
  }
  std::fprintf(stderr, "  first_frame %.0f\n", median_of(contender.frames, &FirstFrame::ms));
}

void list_mappings(const Contender& contender) {
  if (contender.frames.empty()) return;
  std::fprintf(stderr, "\nlargest mappings of %s at its first frame (resident MB):\n", contender.name.c_str());
  const FirstFrame& last = contender.frames.back();
  for (std::size_t i = 0; i < last.mappings.size() && i < 40; ++i) {
    std::fprintf(stderr, "  %7.2f  %s\n", last.mappings[i].first, last.mappings[i].second.c_str());
  }
}

// The program on the home folder fixture (its start folder and HOME), with
// a settings folder of its own, beside the three floors. "ratio" is our time
// over glxgears', "ratio_<floor>" over each other floor's; "rss_ratio*" the
// same for resident memory. "above_floor_ms" and "above_floor_mb" are what
// we add to the toolkit's floor.
void BM_StartToFirstFrameBesideFloor(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const std::filesystem::path home = bench::home_folder_fixture();
  const std::filesystem::path config = std::filesystem::temp_directory_path() / "quillmere-bench-start-config";
  std::filesystem::create_directories(config);
  const char* other_build = std::getenv("QUILLMERE_BENCH_PROGRAM");
  Contender ours{"ours",
                 {{other_build != nullptr ? other_build : QUILLMERE_NATIVE_PROGRAM},
                  home,
                  {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + config.string()}},
                 {}};
  std::vector<Contender> floors{
      {"glxgears", {{"glxgears", "-geometry", "1680x1000"}, {}, {}}, {}},
      {"sdl_gl", {{QUILLMERE_SDL_GL_FIRST_FRAME}, {}, {}}, {}},
      {"sdl_gl_toolkit", {{QUILLMERE_SDL_GL_FIRST_FRAME, "--toolkit"}, {}, {}}, {}},
  };

  auto timed = [](Contender& contender) -> bench::TimedRun {
    std::optional<FirstFrame> frame = run_to_first_frame(contender.run);
    if (!frame) return std::nullopt;
    contender.frames.push_back(std::move(*frame));
    return contender.frames.back().ms / 1e3;
  };
  std::vector<bench::OutsideTool> tools;
  for (Contender& floor : floors) tools.push_back({floor.name, [&] { return timed(floor); }});
  bench::compare_with_tools(state, [&] { return timed(ours); }, tools);
  if (ours.frames.size() < 2) return;
  // The untimed first runs loaded the caches; they are left out.
  ours.frames.erase(ours.frames.begin());
  for (Contender& floor : floors) floor.frames.erase(floor.frames.begin());

  const double ours_rss = median_of(ours.frames, &FirstFrame::rss_mb);
  state.counters["rss_mb"] = ours_rss;
  state.counters["driver_mb"] = median_of(ours.frames, &FirstFrame::driver_mb);
  state.counters["files_mb"] = median_of(ours.frames, &FirstFrame::files_mb);
  state.counters["fonts_mb"] = median_of(ours.frames, &FirstFrame::fonts_mb);
  state.counters["anon_mb"] = median_of(ours.frames, &FirstFrame::anonymous_mb);
  state.counters["shm_mb"] = median_of(ours.frames, &FirstFrame::shared_mb);
  for (std::size_t i = 0; i < floors.size(); ++i) {
    const Contender& floor = floors[i];
    const double floor_rss = median_of(floor.frames, &FirstFrame::rss_mb);
    state.counters[floor.name + "_rss_mb"] = floor_rss;
    state.counters[floor.name + "_driver_mb"] = median_of(floor.frames, &FirstFrame::driver_mb);
    state.counters[floor.name + "_anon_mb"] = median_of(floor.frames, &FirstFrame::anonymous_mb);
    state.counters[i == 0 ? std::string("rss_ratio") : "rss_ratio_" + floor.name] = ours_rss / floor_rss;
  }
  const Contender& toolkit = floors.back();
  state.counters["above_floor_ms"] = median_of(ours.frames, &FirstFrame::ms) - median_of(toolkit.frames, &FirstFrame::ms);
  const double above_floor_mb = ours_rss - median_of(toolkit.frames, &FirstFrame::rss_mb);
  state.counters["above_floor_mb"] = above_floor_mb;
  // The processor time of the whole process to its first frame, ours over
  // the toolkit's floor: less disturbed by a loaded machine than the wall time.
  state.counters["cpu_ms"] = median_of(ours.frames, &FirstFrame::cpu_ms);
  state.counters["cpu_ratio_sdl_gl_toolkit"] =
      median_of(ours.frames, &FirstFrame::cpu_ms) / median_of(toolkit.frames, &FirstFrame::cpu_ms);
  state.counters["aim_ms"] = kFirstFrameAimMs;
  state.counters["aim_mb"] = kResidentAimMb;
  state.counters["aim_ratio_sdl_gl_toolkit"] = kToolkitRatioAim;
  state.counters["aim_above_floor_mb"] = kAboveToolkitAimMb;
  list_steps(ours);
  list_steps(toolkit);
  if (std::getenv("QUILLMERE_BENCH_MAPS") != nullptr) {
    list_mappings(ours);
    list_mappings(toolkit);
  }
}

// The program started on the 1,000,000-file folder (its path on the command
// line) beside the same program started on the small home folder, run after
// run: the start shows the large folder as entering it does, its first part
// of rows in the first frame and the rest of the names after it, so the
// first frame on screen comes at most 150 ms after the small folder's
// (`above_home_ms`, aim `aim_above_home_ms`); `rss_mb` against `home_rss_mb`
// at that frame. Its fixture takes minutes to make the first time.
void BM_StartOnMillionEntryFolderBesideHomeFolder(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const std::filesystem::path home = bench::home_folder_fixture();
  const std::filesystem::path large = bench::large_folder_fixture(1'000'000);
  const std::filesystem::path config = std::filesystem::temp_directory_path() / "quillmere-bench-start-config";
  std::filesystem::create_directories(config);
  const char* other_build = std::getenv("QUILLMERE_BENCH_PROGRAM");
  const std::string program = other_build != nullptr ? other_build : QUILLMERE_NATIVE_PROGRAM;
  const std::vector<std::string> environment{"HOME=" + home.string(), "XDG_CONFIG_HOME=" + config.string()};
  Contender on_large{"ours_on_1m_folder", {{program, large.string()}, home, environment}, {}};
  Contender on_home{"ours_on_home", {{program}, home, environment}, {}};
  auto timed = [](Contender& contender) -> bench::TimedRun {
    std::optional<FirstFrame> frame = run_to_first_frame(contender.run);
    if (!frame) return std::nullopt;
    contender.frames.push_back(std::move(*frame));
    return contender.frames.back().ms / 1e3;
  };
  bench::compare_with_tools(state, [&] { return timed(on_large); }, {{on_home.name, [&] { return timed(on_home); }}});
  if (on_large.frames.size() < 2 || on_home.frames.size() < 2) return;
  // The untimed first runs loaded the caches; they are left out.
  on_large.frames.erase(on_large.frames.begin());
  on_home.frames.erase(on_home.frames.begin());
  constexpr double kAboveHomeAimMs = 150;
  const double large_ms = median_of(on_large.frames, &FirstFrame::ms);
  const double home_ms = median_of(on_home.frames, &FirstFrame::ms);
  state.counters["first_frame_ms"] = large_ms;
  state.counters["home_first_frame_ms"] = home_ms;
  state.counters["above_home_ms"] = large_ms - home_ms;
  state.counters["aim_above_home_ms"] = kAboveHomeAimMs;
  state.counters["cpu_ms"] = median_of(on_large.frames, &FirstFrame::cpu_ms);
  state.counters["home_cpu_ms"] = median_of(on_home.frames, &FirstFrame::cpu_ms);
  state.counters["rss_mb"] = median_of(on_large.frames, &FirstFrame::rss_mb);
  state.counters["home_rss_mb"] = median_of(on_home.frames, &FirstFrame::rss_mb);
  list_steps(on_large);
  list_steps(on_home);
}

}  // namespace

BENCHMARK(BM_StartToFirstFrameBesideFloor)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartOnMillionEntryFolderBesideHomeFolder)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
