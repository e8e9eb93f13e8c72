// Sorting and grouping a folder of 100,000 entries, as the file view does
// every time it draws a grouped view or the sort changes. The entries are
// the full listing of a real folder (so the type labels meet real items),
// shuffled as after another sort. There is no outside tool: each key is
// measured against the aim of 30 ms, the same for a sort as for a grouping
// since a grouping sorts first.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "bench_folder_fixture.h"
#include "bench_process.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/file_groups.h"

namespace {

namespace bench = quillmere::bench;
using quillmere::FileEntry;
using quillmere::native::NativeGroupKey;
using quillmere::native::NativeSortKey;

constexpr std::size_t kEntries = 100'000;
constexpr double kAimMs = 30;

// Empty when the folder could not be listed.
const std::vector<FileEntry>& folder_entries() {
  static const std::vector<FileEntry> entries = [] {
    auto listed = quillmere::native::native_list_directory_entries(bench::mixed_folder_fixture(kEntries));
    if (!listed) return std::vector<FileEntry>();
    std::shuffle(listed->begin(), listed->end(), std::mt19937_64(7));
    return std::move(*listed);
  }();
  return entries;
}

// Times `work` on a fresh copy of the entries each iteration; the copy and
// freeing what the work returns are not part of the time.
template <class Work>
void time_on_copies(benchmark::State& state, Work work) {
  const std::vector<FileEntry>& entries = folder_entries();
  if (entries.size() != kEntries) {
    state.SkipWithError("the folder could not be listed");
    return;
  }
  std::vector<double> milliseconds;
  for (auto _ : state) {
    std::vector<FileEntry> copy = entries;
    const auto start = std::chrono::steady_clock::now();
    auto result = work(std::move(copy));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(result.data());
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    milliseconds.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEntries));
  bench::report_against_aim(state, milliseconds, kAimMs);
}

void BM_SortEntries(benchmark::State& state, NativeSortKey key) {
  time_on_copies(state, [key](std::vector<FileEntry> entries) {
    quillmere::native::sort_file_entries_for_view(entries, false, key);
    return entries;
  });
}

// Grouping sorts by name first, as the window's default sort does.
void BM_GroupEntries(benchmark::State& state, NativeGroupKey key) {
  time_on_copies(state, [key](std::vector<FileEntry> entries) {
    return quillmere::native::grouped_file_entries_for_view(std::move(entries), key, false, NativeSortKey::Name);
  });
}

#define QUILLMERE_TIMED_ON_COPIES(benchmark_function, name, key) \
  BENCHMARK_CAPTURE(benchmark_function, name, key)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond)

QUILLMERE_TIMED_ON_COPIES(BM_SortEntries, Name, NativeSortKey::Name);
QUILLMERE_TIMED_ON_COPIES(BM_SortEntries, DateModified, NativeSortKey::DateModified);
QUILLMERE_TIMED_ON_COPIES(BM_SortEntries, Type, NativeSortKey::Type);
QUILLMERE_TIMED_ON_COPIES(BM_SortEntries, Size, NativeSortKey::Size);
QUILLMERE_TIMED_ON_COPIES(BM_GroupEntries, None, NativeGroupKey::None);
QUILLMERE_TIMED_ON_COPIES(BM_GroupEntries, Name, NativeGroupKey::Name);
QUILLMERE_TIMED_ON_COPIES(BM_GroupEntries, Type, NativeGroupKey::Type);
QUILLMERE_TIMED_ON_COPIES(BM_GroupEntries, DateModified, NativeGroupKey::DateModified);
QUILLMERE_TIMED_ON_COPIES(BM_GroupEntries, Size, NativeGroupKey::Size);

}  // namespace

BENCHMARK_MAIN();
