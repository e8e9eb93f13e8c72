// Listing a folder of 100,000 files: the full and the quick listing, each
// beside the command-line tool that does the same work, in the same run.
//   full listing  vs  find DIR -maxdepth 1 -printf '%y %s %T@ %f\n'
//   quick listing vs  ls -f DIR

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "bench_folder_fixture.h"
#include "bench_process.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"

extern char** environ;

namespace {

constexpr int kFiles = 100'000;

const std::filesystem::path& folder() {
  static const std::filesystem::path path = quillmere::bench::large_folder_fixture(kFiles);
  return path;
}

// Runs a program with its output thrown away and waits for it.
void run_quietly(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void BM_FullListing(benchmark::State& state) {
  for (auto _ : state) {
    auto entries = quillmere::native::native_list_directory_entries(folder());
    benchmark::DoNotOptimize(entries);
    if (!entries || entries->size() < kFiles) state.SkipWithError("listing failed");
  }
}

void BM_FindPrintf(benchmark::State& state) {
  for (auto _ : state) run_quietly({"find", folder().string(), "-maxdepth", "1", "-printf", "%y %s %T@ %f\n"});
}

void BM_QuickListing(benchmark::State& state) {
  for (auto _ : state) {
    auto entries = quillmere::native::native_fast_directory_entries(folder());
    benchmark::DoNotOptimize(entries);
    if (!entries || entries->size() < kFiles) state.SkipWithError("listing failed");
  }
}

void BM_LsUnsorted(benchmark::State& state) {
  for (auto _ : state) run_quietly({"ls", "-f", folder().string()});
}

BENCHMARK(BM_FullListing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FindPrintf)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QuickListing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LsUnsorted)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
