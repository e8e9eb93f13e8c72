// Deep paths: the address-bar segments of a path of 10,000 components, and
// the folder-tree rows of a chain of 2,000 nested folders beside `find -type
// d` over the same chain in the same run (ratio_find: the rows' time over
// find's). Both must grow linearly with the depth. The chain is made before
// timing starts; find is timed as wall time, a fixed number of times.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "directory/folder_tree.h"
#include "shell/breadcrumbs.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace quillmere;

namespace {

constexpr int chain_depth = 2000;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// root/d/d/…/d, made one level at a time through the folder above, so that
// no path longer than the system allows is ever used.
struct FolderChain {
  fs::path root;
  fs::path deepest;

  FolderChain() {
    std::string pattern = (fs::temp_directory_path() / "quillmere-deep-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    std::string relative;
    for (int level = 0; level < chain_depth && folder >= 0; ++level) {
      ::mkdirat(folder, "d", 0755);
      const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY);
      ::close(folder);
      folder = next;
      relative += level ? "/d" : "d";
    }
    if (folder >= 0) ::close(folder);
    deepest = root / relative;
  }
  ~FolderChain() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

double time_find(const fs::path& root) {
  std::string program = "find", folder = root.string(), type = "-type", d = "d";
  char* argv[] = {program.data(), folder.data(), type.data(), d.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "find", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds_since(start) : -1;
}

void BM_BreadcrumbsOf10000Components(benchmark::State& state) {
  std::string path;
  for (int k = 0; k < 10000; ++k) path += "/folder-" + std::to_string(k);
  for (auto _ : state) {
    auto segments = breadcrumb_segments(path);
    if (segments.size() != 10001) state.SkipWithError("unexpected segments");
    benchmark::DoNotOptimize(segments);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BreadcrumbsOf10000Components)->Unit(benchmark::kMillisecond);

void BM_FolderTreeRowsOfAChainOf2000(benchmark::State& state) {
  static FolderChain chain;
  double rows_total = 0, find_total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto rows = folder_tree_rows(chain.root, chain.deepest, {}, chain_depth + 10, false, true);
    const double seconds = seconds_since(start);
    if (!rows || rows->size() != chain_depth + 1) state.SkipWithError("unexpected rows");
    benchmark::DoNotOptimize(rows);
    const double find = time_find(chain.root);
    if (find < 0) state.SkipWithError("find failed");
    state.SetIterationTime(seconds);
    rows_total += seconds;
    find_total += find;
  }
  state.counters["rows_s"] = rows_total / static_cast<double>(state.iterations());
  state.counters["find_s"] = find_total / static_cast<double>(state.iterations());
  state.counters["ratio_find"] = find_total > 0 ? rows_total / find_total : 0;
}
BENCHMARK(BM_FolderTreeRowsOfAChainOf2000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
