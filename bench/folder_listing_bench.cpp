// Listing a folder of 100,000 files: the full and the quick listing, each
// beside the command-line tool that does the same work, in the same run.
//   full listing  vs  find DIR -maxdepth 1 -printf '%y %s %T@ %f\n'
//   quick listing vs  ls -f DIR
// Our time covers the listing and freeing its entries, as the tool's covers
// its start and exit.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_folder_fixture.h"
#include "bench_process.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"

namespace {

namespace bench = quillmere::bench;

constexpr int kFiles = 100'000;

template <class Listing>
bench::TimedRun time_listing(Listing listing, const std::filesystem::path& folder) {
  return bench::time_of([&] {
    auto entries = listing(folder);
    benchmark::DoNotOptimize(entries);
    return entries && entries->size() >= static_cast<std::size_t>(kFiles);
  });
}

void BM_FullListingBesideFind(benchmark::State& state) {
  const std::filesystem::path folder = bench::large_folder_fixture(kFiles);
  bench::compare_with_tools(
      state, [&] { return time_listing(quillmere::native::native_list_directory_entries, folder); },
      {{"find_printf", [&] {
          return bench::run_program({"find", folder.string(), "-maxdepth", "1", "-printf", "%y %s %T@ %f\n"});
        }}});
}

void BM_QuickListingBesideLs(benchmark::State& state) {
  const std::filesystem::path folder = bench::large_folder_fixture(kFiles);
  bench::compare_with_tools(state,
                            [&] { return time_listing(quillmere::native::native_fast_directory_entries, folder); },
                            {{"ls_f", [&] {
                                return bench::run_program({"ls", "-f", folder.string()});
                              }}});
}

BENCHMARK(BM_FullListingBesideFind)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickListingBesideLs)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
