#pragma once
// What every benchmark here shares.
//
// - The process is set up as the program sets up its own at start
//   (app/src/native/main.cpp): freed memory is kept for reuse. Setting
//   QUILLMERE_BENCH_PLAIN_HEAP (any value) leaves the C library's defaults,
//   to see what the setting is worth.
// - An outside program is timed as wall time from its start to its exit: the
//   benchmark library's CPU clock would not see the child's work, and would
//   keep iterating for hundreds of runs.
// - A comparison runs our work and the outside tools in turn, a fixed number
//   of times (the benchmark's Iterations), the order alternating so that
//   neither always meets a warmer cache, after one untimed run of each. Each
//   iteration's manual time is ours; the counters are the medians in
//   milliseconds and the ratio of ours to each tool.
// - A benchmark without an outside tool reports its median and 95th
//   percentile and their ratio to its aim.
//
//   void BM_X(benchmark::State& state) {
//     const auto folder = make_fixture();  // before the first timed run
//     bench::compare_with_tools(state, [&] { return bench::time_of([&] { return work(folder); }); },
//                               {{"ls_f", [&] { return bench::run_program({"ls", "-f", folder.string()}); }}});
//   }
//   BENCHMARK(BM_X)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory_reuse.h"

extern char** environ;

namespace quillmere::bench {

inline const bool process_set_up =
    std::getenv("QUILLMERE_BENCH_PLAIN_HEAP") != nullptr || quillmere::platform::keep_freed_memory_for_reuse();

// Seconds of one timed run, or nothing when the run failed.
using TimedRun = std::optional<double>;

// Wall time of `work`, which returns false when it failed.
template <class Work>
TimedRun time_of(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  const bool succeeded = std::forward<Work>(work)();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!succeeded) return std::nullopt;
  return seconds;
}

struct ProgramOptions {
  std::filesystem::path working_folder;  // empty: the benchmark's own
  bool discard_output = true;            // standard output to /dev/null
};

// Runs a program found on PATH and waits for it: the wall time from the
// spawn to its exit, or nothing when it could not start or did not exit 0.
inline TimedRun run_program(std::vector<std::string> arguments, const ProgramOptions& options = {}) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.discard_output) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!options.working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.working_folder.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  const bool started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  if (started) ::waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return seconds;
}

// `cp -a` of `source` to `destination` followed by `sync -f` on the copy: what
// a copy that is on the disk when it reports takes with the outside tools.
inline TimedRun cp_a_then_sync(const std::filesystem::path& source, const std::filesystem::path& destination) {
  const auto start = std::chrono::steady_clock::now();
  if (!run_program({"cp", "-a", source.string(), destination.string()})) return std::nullopt;
  if (!run_program({"sync", "-f", destination.string()})) return std::nullopt;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value below which the given share of the values lie (0.5: the median).
inline double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

// An outside tool doing the same job as ours; `name` labels its counters
// ("<name>_ms", and "ratio_<name>" for every tool after the first).
struct OutsideTool {
  std::string name;
  std::function<TimedRun()> run;
};

struct ComparisonSteps {
  std::function<void()> before_each;  // untimed, before every run of ours and of each tool
  std::function<void()> after_each;   // untimed, after every run of ours and of each tool
  // The untimed first run of each: off where one run takes minutes of
  // processor work that no cache shortens.
  bool warm_up = true;
};

// Runs ours and the tools in turn once per iteration and reports them. Our
// work and each tool must leave things as they found them, or clean up in
// `after_each`. "ratio" is ours over the first tool.
inline void compare_with_tools(benchmark::State& state, const std::function<TimedRun()>& ours,
                               const std::vector<OutsideTool>& tools, const ComparisonSteps& steps = {}) {
  auto run_step = [&](const std::function<TimedRun()>& run) {
    if (steps.before_each) steps.before_each();
    TimedRun seconds = run();
    if (steps.after_each) steps.after_each();
    return seconds;
  };
  // The untimed first runs fill the caches and the heap the same way for both.
  if (steps.warm_up && !run_step(ours)) {
    state.SkipWithError("our run failed");
    return;
  }
  for (const OutsideTool& tool : tools) {
    if (steps.warm_up && !run_step(tool.run)) {
      state.SkipWithError((tool.name + " failed").c_str());
      return;
    }
  }
  std::vector<double> our_seconds;
  std::vector<std::vector<double>> tool_seconds(tools.size());
  std::size_t round = 0;
  for (auto _ : state) {
    const bool ours_first = round++ % 2 == 0;
    TimedRun mine;
    if (ours_first) mine = run_step(ours);
    bool tools_ran = true;
    for (std::size_t t = 0; t < tools.size(); ++t) {
      TimedRun theirs = run_step(tools[t].run);
      if (!theirs) {
        state.SkipWithError((tools[t].name + " failed").c_str());
        tools_ran = false;
        break;
      }
      tool_seconds[t].push_back(*theirs);
    }
    if (!tools_ran) break;
    if (!ours_first) mine = run_step(ours);
    if (!mine) {
      state.SkipWithError("our run failed");
      break;
    }
    state.SetIterationTime(*mine);
    our_seconds.push_back(*mine);
  }
  if (our_seconds.empty()) return;
  const double ours_ms = 1e3 * percentile(our_seconds, 0.5);
  state.counters["ours_ms"] = ours_ms;
  for (std::size_t t = 0; t < tools.size(); ++t) {
    const double theirs_ms = 1e3 * percentile(tool_seconds[t], 0.5);
    state.counters[tools[t].name + "_ms"] = theirs_ms;
    state.counters[t == 0 ? std::string("ratio") : "ratio_" + tools[t].name] = theirs_ms > 0 ? ours_ms / theirs_ms : 0;
  }
}

// Reports times measured against an aim: "median_ms", "p95_ms", "aim_ms" and
// "ratio" (the chosen percentile over the aim; at most 1 meets it).
inline void report_against_aim(benchmark::State& state, const std::vector<double>& milliseconds, double aim_ms,
                               double judged_share = 0.5) {
  if (milliseconds.empty()) return;
  state.counters["median_ms"] = percentile(milliseconds, 0.5);
  state.counters["p95_ms"] = percentile(milliseconds, 0.95);
  state.counters["aim_ms"] = aim_ms;
  state.counters["ratio"] = percentile(milliseconds, judged_share) / aim_ms;
}

}  // namespace quillmere::bench
