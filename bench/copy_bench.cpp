// Copying one 1 GiB file and a tree of 20,000 files of 4 KiB with the copy
// engine, beside `cp -a` and `cp -a` followed by `sync -f` on the
// destination, in the same run. The engine's copy is durable when it
// returns (every file flushed, the copy under its temporary name until then);
// plain `cp -a` is not, which is why both ratios are printed (lower is
// better): ratio is the engine's median time over cp's, ratio_cp_a_sync over
// that of cp and sync together.
//
// The crash-safety benchmark prices the temporary name alone: the same
// durable copy of the 20,000 files with the temporary name (and its journal
// record) against one made under its real name from the start.
//
// Every fixture is made and flushed before timing starts. The harness runs
// each contender once untimed, then once per iteration as wall time (child
// processes included), the order alternating; copies are removed and the
// disk flushed after every run, outside the timing.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_process.h"
#include "operations/execution/copy_with_progress.h"
#include "platform/background_job.h"

namespace fs = std::filesystem;
using namespace quillmere;

namespace {

constexpr int repetitions = 5;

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

// The copies go to folders of their own, removed (and the disk flushed)
// after every run, outside the timing.
fs::path copy_destination(const std::string& contender) { return bench_root() / ("copy-" + contender); }

bench::TimedRun engine_copy(const fs::path& source, const fs::path& destination, bool hidden_until_complete) {
  const CancelFlag cancel{false};
  std::uint64_t reports = 0;
  CopyOptions options;
  options.hidden_until_complete = hidden_until_complete;
  // As the window's file operations do.
  options.helpers = platform::run_on_helper_threads;
  return bench::time_of([&] {
    auto plan = copy_path_with_options(
        source, destination, cancel, [&](FileOperationProgress) { ++reports; }, options);
    benchmark::DoNotOptimize(reports);
    return plan.has_value();
  });
}

const bench::ComparisonSteps clear_copies{.before_each = {}, .after_each = [] {
                                            std::error_code ec;
                                            for (const char* contender : {"engine", "cp_a", "cp_a_sync", "real_name"}) {
                                              fs::remove_all(copy_destination(contender), ec);
                                            }
                                            ::sync();
                                          }};

// ratio: the engine over cp -a; ratio_cp_a_sync: over cp -a and sync -f.
void compare_with_cp(benchmark::State& state, const fs::path& source) {
  bench::compare_with_tools(
      state, [&] { return engine_copy(source, copy_destination("engine"), true); },
      {{"cp_a",
        [&] {
          return bench::run_program({"cp", "-a", source.string(), copy_destination("cp_a").string()});
        }},
       {"cp_a_sync", [&] { return bench::cp_a_then_sync(source, copy_destination("cp_a_sync")); }}},
      clear_copies);
}

void BM_CopyOneGibFile(benchmark::State& state) { compare_with_cp(state, one_gib_file()); }

void BM_CopyTreeOf20000SmallFiles(benchmark::State& state) { compare_with_cp(state, small_files_tree()); }

// ratio: the copy with its temporary name (and its journal record) over the
// same copy made under its real name from the start; the aim is below 1.03.
void BM_CrashSafetyCostOn20000SmallFiles(benchmark::State& state) {
  const fs::path& source = small_files_tree();
  bench::compare_with_tools(
      state, [&] { return engine_copy(source, copy_destination("engine"), true); },
      {{"real_name", [&] { return engine_copy(source, copy_destination("real_name"), false); }}}, clear_copies);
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
