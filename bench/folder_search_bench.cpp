// The folder search over a tree of 1,000,000 empty files (made once, untimed):
// the whole walk with its limits raised past the tree, a plain name query and
// system folders included, beside fd (fdfind -HI -i -F QUERY DIR) and find
// (find DIR -iname '*QUERY*') in the same run, warm, with both ratios; then
// the bounded search as the window runs it (512 results, 4,096 entries).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_process.h"
#include "native/folder_options/folder_search.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 10 x 10 x 10 leaf folders of 1,000 files each; every 1,000th file is a match.
constexpr int kFanOut = 10;
constexpr int kFilesPerLeaf = 1000;
constexpr int kTotalFiles = kFanOut * kFanOut * kFanOut * kFilesPerLeaf;
constexpr const char* kQuery = "needle";

const fs::path& tree() {
  static const fs::path root = [] {
    const fs::path folder = fs::temp_directory_path() / "quillmere-bench-search-1000000-files";
    const fs::path done = folder.string() + ".ready";
    if (fs::exists(done)) return folder;
    fs::remove_all(folder);
    int made = 0;
    for (int a = 0; a < kFanOut; ++a) {
      for (int b = 0; b < kFanOut; ++b) {
        for (int c = 0; c < kFanOut; ++c) {
          const fs::path leaf = folder / ("part-" + std::to_string(a)) / ("section " + std::to_string(b)) /
                                ("Chapter-" + std::to_string(c));
          fs::create_directories(leaf);
          for (int i = 0; i < kFilesPerLeaf; ++i, ++made) {
            const std::string name = made % 1000 == 999 ? "Needle-" + std::to_string(made) + ".txt"
                                                        : "report-" + std::to_string(made) + ".txt";
            const int fd = ::open((leaf / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
          }
        }
      }
    }
    ::close(::open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    return folder;
  }();
  return root;
}

int run_quietly(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

quillmere::native::NativeFolderOptionsSearchOptions system_folders_included() { return {.system_directories = true}; }

void BM_WholeTreeSearchBesideFdAndFind(benchmark::State& state) {
  const quillmere::native::NativeFolderSearchLimits unlimited{.results = 10'000'000, .examined_entries = 100'000'000};
  // Warm: the tree's folders in the cache for all three.
  (void)quillmere::native::native_search_directory_entries(tree(), kQuery, system_folders_included(), nullptr,
                                                           unlimited);
  run_quietly({"fdfind", "-HI", "-i", "-F", kQuery, tree().string()});
  double ours = 0, fd = 0, find = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto found = quillmere::native::native_search_directory_entries(tree(), kQuery, system_folders_included(), nullptr,
                                                                    unlimited);
    const double mine = milliseconds_since(start);
    if (!found || found->size() != kTotalFiles / 1000) state.SkipWithError("unexpected result");
    benchmark::DoNotOptimize(found);
    start = Clock::now();
    if (run_quietly({"fdfind", "-HI", "-i", "-F", kQuery, tree().string()}) != 0) state.SkipWithError("fd failed");
    const double fd_ms = milliseconds_since(start);
    start = Clock::now();
    if (run_quietly({"find", tree().string(), "-iname", std::string("*") + kQuery + "*"}) != 0) {
      state.SkipWithError("find failed");
    }
    const double find_ms = milliseconds_since(start);
    state.SetIterationTime(mine / 1000);
    ours += mine;
    fd += fd_ms;
    find += find_ms;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / runs;
  state.counters["fd_ms"] = fd / runs;
  state.counters["find_ms"] = find / runs;
  state.counters["ratio_to_fd"] = fd > 0 ? ours / fd : 0;
  state.counters["ratio_to_find"] = find > 0 ? ours / find : 0;
}

// The window's search: the default limits and settings, over the same tree.
void BM_BoundedSearchAsTheWindowRunsIt(benchmark::State& state) {
  for (auto _ : state) {
    auto found = quillmere::native::native_search_directory_entries(tree(), kQuery, {});
    if (!found) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(BM_WholeTreeSearchBesideFdAndFind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BoundedSearchAsTheWindowRunsIt)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
