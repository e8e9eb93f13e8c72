// The displayed entries of a folder of 100,000 entries, one in ten hidden,
// with a content filter, the hidden rule and the view sort: what the file
// view works out when the folder, the filter or the sort changed (aim 30 ms).
// Then the same call with nothing changed, as every frame makes it several
// times: the cache answers without work per entry. There is no outside tool
// doing the same.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench_folder_fixture.h"
#include "bench_process.h"
#include "native/file_list/displayed_entries.h"
#include "native/file_list/listing/directory_listing.h"

namespace {

namespace bench = quillmere::bench;
using quillmere::FileEntry;
using namespace quillmere::native;

constexpr std::size_t kEntries = 100'000;
constexpr double kAimMs = 30;

// The listing of a real folder with every tenth name made hidden; made once,
// before any timing. Empty when the folder could not be listed.
const NativeFolderEntries& folder_entries() {
  static const NativeFolderEntries entries = [] {
    auto listed = native_list_directory_entries(bench::mixed_folder_fixture(kEntries));
    if (!listed || listed->size() != kEntries) return NativeFolderEntries();
    for (std::size_t i = 0; i < listed->size(); i += 10) (*listed)[i].name = "." + (*listed)[i].name;
    return NativeFolderEntries(std::move(*listed));
  }();
  return entries;
}

struct Inputs {
  NativeDisplayedEntriesSource source;
  NativeFileViewSettings settings;
  NativeViewOptions options;
};

Inputs filtered_inputs() {
  Inputs inputs;
  inputs.source.location_kind = NativeLocationKind::Folder;
  inputs.source.entries = &folder_entries();
  inputs.settings.content_filter = NativeContentFilter::Pictures;
  inputs.settings.sort_key = NativeSortKey::DateModified;
  inputs.options.show_hidden = false;
  inputs.options.hide_protected_os_files = true;
  return inputs;
}

void BM_DisplayedEntriesWorkedOut(benchmark::State& state) {
  if (folder_entries().size() != kEntries) {
    state.SkipWithError("the folder could not be listed");
    return;
  }
  const Inputs inputs = filtered_inputs();
  NativeDisplayedEntries displayed;
  std::vector<double> milliseconds;
  std::size_t shown = 0;
  for (auto _ : state) {
    displayed.invalidate();
    const auto start = std::chrono::steady_clock::now();
    NativeDisplayedEntries::View view = displayed.view(inputs.source, inputs.settings, inputs.options);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    shown = view.entries.size();
    if (!view.entries.empty()) benchmark::DoNotOptimize(&view.entries.front());
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    milliseconds.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
  }
  state.counters["shown"] = static_cast<double>(shown);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEntries));
  bench::report_against_aim(state, milliseconds, kAimMs);
}

void BM_DisplayedEntriesUnchanged(benchmark::State& state) {
  if (folder_entries().size() != kEntries) {
    state.SkipWithError("the folder could not be listed");
    return;
  }
  const Inputs inputs = filtered_inputs();
  NativeDisplayedEntries displayed;
  (void)displayed.view(inputs.source, inputs.settings, inputs.options);
  const std::uint64_t builds = displayed.builds();
  std::vector<double> milliseconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    NativeDisplayedEntries::View view = displayed.view(inputs.source, inputs.settings, inputs.options);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!view.entries.empty()) benchmark::DoNotOptimize(&view.entries.front());
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    milliseconds.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
  }
  if (displayed.builds() != builds) state.SkipWithError("an unchanged call worked the list out again");
  // A frame makes a few of these calls: far below a millisecond each.
  bench::report_against_aim(state, milliseconds, 0.05);
}

BENCHMARK(BM_DisplayedEntriesWorkedOut)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayedEntriesUnchanged)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
