// Deep paths: the address-bar segments of a path of 10,000 components, and
// the folder-tree rows of a chain of 2,000 nested folders beside `find -type
// d` over the same chain in the same run (ratio: the rows' median time over
// find's). Both must grow linearly with the depth. The chain is made before
// timing starts; find is timed as wall time, a fixed number of times, by the
// shared harness (bench_process.h).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_process.h"
#include "directory/folder_tree.h"
#include "shell/breadcrumbs.h"

namespace fs = std::filesystem;
using namespace quillmere;

namespace {

constexpr int chain_depth = 2000;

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

// ratio: the rows' median time over that of `find -type d` on the chain.
void BM_FolderTreeRowsOfAChainOf2000(benchmark::State& state) {
  static FolderChain chain;
  bench::compare_with_tools(state,
                            [&] {
                              return bench::time_of([&] {
                                auto rows =
                                    folder_tree_rows(chain.root, chain.deepest, {}, chain_depth + 10, false, true);
                                benchmark::DoNotOptimize(rows);
                                return rows && rows->size() == chain_depth + 1;
                              });
                            },
                            {{"find", [&] {
                                return bench::run_program({"find", chain.root.string(), "-type", "d"});
                              }}});
}
BENCHMARK(BM_FolderTreeRowsOfAChainOf2000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
