// Copying one 1 GiB file and a tree of 20,000 files of 4 KiB with the copy
// engine, beside `cp -a` and `cp -a` followed by `sync -f` on the
// destination, in the same run. The engine's copy is durable when it
// returns (every file flushed, the copy under its temporary name until then);
// plain `cp -a` is not, which is why both ratios are printed (lower is
// better): ratio_cp_a is the engine's time over cp's, ratio_cp_a_sync over
// cp's and sync's together.
//
// The crash-safety benchmark prices the temporary name alone: the same
// durable copy of the 20,000 files with the temporary name (and its journal
// record) against one made under its real name from the start.
//
// Every fixture is made and flushed before timing starts. Each iteration
// times every contender once, as wall time (child processes included), in
// an order that alternates between iterations; copies are removed and the
// disk flushed between runs, outside the timing.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "operations/execution/copy_with_progress.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace quillmere;

namespace {

constexpr int repetitions = 4;

// The folder of the fixtures and copies; the journal of the engine's
// operations goes below it too, not into the home folder of whoever runs
// the benchmark.
const fs::path& bench_root() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "quillmere-copy-bench-XXXXXX").string();
    fs::path made = mkdtemp(pattern.data());
    ::setenv("XDG_STATE_HOME", (made / "state").c_str(), 1);
    return made;
  }();
  return root;
}

void write_bytes(const fs::path& path, std::size_t size) {
  std::vector<char> block(1 << 20);
  for (std::size_t k = 0; k < block.size(); ++k) block[k] = static_cast<char>((k * 2654435761u) >> 13);
  std::ofstream out(path, std::ios::binary);
  for (std::size_t written = 0; written < size; written += block.size()) {
    block[0] = static_cast<char>(written >> 20);  // no two blocks alike
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
  }
}

const fs::path& one_gib_file() {
  static const fs::path file = [] {
    fs::path path = bench_root() / "big.bin";
    write_bytes(path, std::size_t{1} << 30);
    ::sync();
    return path;
  }();
  return file;
}

const fs::path& small_files_tree() {
  static const fs::path tree = [] {
    fs::path root = bench_root() / "tree";
    const std::string content(4096, 'q');
    for (int folder = 0; folder < 20; ++folder) {
      const fs::path dir = root / ("folder-" + std::to_string(folder));
      fs::create_directories(dir);
      for (int file = 0; file < 1000; ++file) {
        std::ofstream(dir / ("file-" + std::to_string(file) + ".txt"), std::ios::binary) << content;
      }
    }
    ::sync();
    return root;
  }();
  return tree;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a program with an argument list and waits for it; false when it
// could not start or failed.
bool run_program(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each contender copies `source` to its own destination and answers its
// wall time, or a negative time when it failed.
using Contender = std::function<double(const fs::path& source, const fs::path& destination)>;

double engine_copy(const fs::path& source, const fs::path& destination, bool hidden_until_complete) {
  const CancelFlag cancel{false};
  std::uint64_t reports = 0;
  CopyOptions options;
  options.hidden_until_complete = hidden_until_complete;
  const auto start = std::chrono::steady_clock::now();
  auto plan = copy_path_with_options(
      source, destination, cancel, [&](FileOperationProgress) { ++reports; }, options);
  const double seconds = seconds_since(start);
  benchmark::DoNotOptimize(reports);
  return plan ? seconds : -1;
}

double cp_a(const fs::path& source, const fs::path& destination) {
  const auto start = std::chrono::steady_clock::now();
  const bool copied = run_program({"cp", "-a", source.string(), destination.string()});
  return copied ? seconds_since(start) : -1;
}

double cp_a_then_sync(const fs::path& source, const fs::path& destination) {
  const auto start = std::chrono::steady_clock::now();
  const bool copied = run_program({"cp", "-a", source.string(), destination.string()}) &&
                      run_program({"sync", "-f", destination.string()});
  return copied ? seconds_since(start) : -1;
}

void clear(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  ::sync();
}

// Runs every contender once per iteration, rotating who goes first, and
// reports each one's mean and the first one's ratio to each other one. The
// iteration's manual time is the first contender's.
void compare(benchmark::State& state, const fs::path& source, const std::vector<std::string>& names,
             const std::vector<Contender>& contenders) {
  std::vector<double> totals(contenders.size(), 0);
  int round = 0;
  for (auto _ : state) {
    std::vector<double> times(contenders.size(), 0);
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      const std::size_t index = (k + static_cast<std::size_t>(round)) % contenders.size();
      const fs::path destination = bench_root() / ("copy-" + names[index]);
      times[index] = contenders[index](source, destination);
      clear(destination);
      if (times[index] < 0) state.SkipWithError(("the copy by " + names[index] + " failed").c_str());
    }
    ++round;
    state.SetIterationTime(times[0]);
    for (std::size_t k = 0; k < times.size(); ++k) totals[k] += times[k];
  }
  for (std::size_t k = 0; k < totals.size(); ++k) state.counters[names[k] + "_s"] = totals[k] / round;
  for (std::size_t k = 1; k < totals.size(); ++k) {
    state.counters["ratio_" + names[k]] = totals[k] > 0 ? totals[0] / totals[k] : 0;
  }
}

const std::vector<std::string> engine_and_cp = {"engine", "cp_a", "cp_a_sync"};
const std::vector<Contender> engine_and_cp_runs = {
    [](const fs::path& from, const fs::path& to) { return engine_copy(from, to, true); }, cp_a, cp_a_then_sync};

void BM_CopyOneGibFile(benchmark::State& state) {
  const fs::path& source = one_gib_file();
  compare(state, source, engine_and_cp, engine_and_cp_runs);
}

void BM_CopyTreeOf20000SmallFiles(benchmark::State& state) {
  const fs::path& source = small_files_tree();
  compare(state, source, engine_and_cp, engine_and_cp_runs);
}

// ratio_real_name: the copy with its temporary name over the same copy made
// under its real name; the aim is below 1.03.
void BM_CrashSafetyCostOn20000SmallFiles(benchmark::State& state) {
  const fs::path& source = small_files_tree();
  compare(state, source, {"temporary_name", "real_name"},
          {[](const fs::path& from, const fs::path& to) { return engine_copy(from, to, true); },
           [](const fs::path& from, const fs::path& to) { return engine_copy(from, to, false); }});
}

}  // namespace

BENCHMARK(BM_CopyOneGibFile)->UseManualTime()->Iterations(repetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTreeOf20000SmallFiles)->UseManualTime()->Iterations(repetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrashSafetyCostOn20000SmallFiles)
    ->UseManualTime()
    ->Iterations(2 * repetitions)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(bench_root(), ec);
  return 0;
}
