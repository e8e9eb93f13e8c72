// Copying one 1 GiB file and a tree of 20,000 files of 4 KiB with the copy
// engine, each timed against `cp -a` of the same data in the same run. The
// "ratio" counter is the engine's time over cp's (lower is better).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "operations/execution/copy_with_progress.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace quillmere;

namespace {

fs::path make_root() {
  std::string pattern = (fs::temp_directory_path() / "quillmere-copy-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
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

double run_cp(const fs::path& from, const fs::path& to) {
  const auto start = std::chrono::steady_clock::now();
  std::string a = "cp", b = "-a", c = from.string(), d = to.string();
  char* argv[] = {a.data(), b.data(), c.data(), d.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) return 0;
  int status = 0;
  waitpid(pid, &status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double run_engine(const fs::path& from, const fs::path& to) {
  const CancelFlag cancel{false};
  std::uint64_t reports = 0;
  const auto start = std::chrono::steady_clock::now();
  auto plan = copy_path_with_progress(from, to, cancel, [&](FileOperationProgress) { ++reports; });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(reports);
  return plan ? seconds : 0;
}

void clear(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  ::sync();
}

// Alternates which copy goes first so that neither always meets a warmer
// cache; each iteration's manual time is the engine's.
void compare_with_cp(benchmark::State& state, const fs::path& root, const fs::path& source) {
  double engine_total = 0, cp_total = 0;
  int round = 0;
  for (auto _ : state) {
    double engine = 0, cp = 0;
    if (round++ % 2 == 0) {
      engine = run_engine(source, root / "engine-copy");
      cp = run_cp(source, root / "cp-copy");
    } else {
      cp = run_cp(source, root / "cp-copy");
      engine = run_engine(source, root / "engine-copy");
    }
    if (engine == 0 || cp == 0) state.SkipWithError("a copy failed");
    state.SetIterationTime(engine);
    engine_total += engine;
    cp_total += cp;
    clear(root / "engine-copy");
    clear(root / "cp-copy");
  }
  state.counters["engine_s"] = engine_total / round;
  state.counters["cp_a_s"] = cp_total / round;
  state.counters["ratio"] = cp_total > 0 ? engine_total / cp_total : 0;
}

void BM_CopyOneGibFile(benchmark::State& state) {
  const fs::path root = make_root();
  write_bytes(root / "big.bin", std::size_t{1} << 30);
  ::sync();
  compare_with_cp(state, root, root / "big.bin");
  clear(root);
}

void BM_CopyTreeOf20000SmallFiles(benchmark::State& state) {
  const fs::path root = make_root();
  const std::string content(4096, 'q');
  for (int folder = 0; folder < 20; ++folder) {
    const fs::path dir = root / "tree" / ("folder-" + std::to_string(folder));
    fs::create_directories(dir);
    for (int file = 0; file < 1000; ++file) {
      std::ofstream(dir / ("file-" + std::to_string(file) + ".txt"), std::ios::binary) << content;
    }
  }
  ::sync();
  compare_with_cp(state, root, root / "tree");
  clear(root);
}

}  // namespace

BENCHMARK(BM_CopyOneGibFile)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTreeOf20000SmallFiles)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
