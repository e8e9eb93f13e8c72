// Sorting and grouping a folder of 100,000 entries, as the file view does
// every time it draws a grouped view or the sort changes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_process.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/file_groups.h"

namespace {

using quillmere::FileEntry;
using quillmere::FileKind;
using quillmere::FileTime;
using quillmere::native::NativeGroupKey;
using quillmere::native::NativeSortKey;

constexpr std::size_t entry_count = 100'000;

// A real folder holding the entries as empty files (and a few links), so
// that the status queries of the type labels meet real items.
const std::filesystem::path& bench_folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / "quillmere-sort-group-bench";
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }();
  // The folder goes when the program ends.
  static const struct Removal {
    ~Removal() {
      std::error_code error;
      std::filesystem::remove_all(folder, error);
    }
  } removal;
  return folder;
}

void create_on_disk(const std::vector<FileEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    std::error_code error;
    if (entry.is_dir) {
      std::filesystem::create_directory(entry.path(), error);
    } else if (i % 1000 == 0) {
      std::filesystem::create_symlink(entries.front().path(), entry.path(), error);
    } else {
      std::ofstream{entry.path()};
    }
  }
}

// Names of mixed case and length with digits, a few non-ASCII ones, about one
// folder in ten; sizes up to a gigabyte; times over two years.
const std::vector<FileEntry>& folder_entries() {
  static const std::vector<FileEntry> entries = [] {
    static constexpr const char* stems[] = {"Report", "photo", "IMG_", "notes", "Budget", "draft", "\u00E9t\u00E9",
                                            "\uD55C\uAE00", "src", "Archive"};
    static constexpr const char* extensions[] = {".txt", ".png", ".jpg", ".rs", ".zip", ".md", ".pdf", ".bin", ""};
    std::mt19937_64 random(42);
    std::vector<FileEntry> result;
    result.reserve(entry_count);
    const std::int64_t start = 1'700'000'000;
    for (std::size_t i = 0; i < entry_count; ++i) {
      FileEntry entry;
      const bool is_dir = random() % 10 == 0;
      entry.name = std::string(stems[random() % 10]) + " " + std::to_string(random() % 1'000'000);
      if (!is_dir) entry.name += extensions[random() % 9];
      entry.set_path(bench_folder() / entry.name);
      entry.is_dir = is_dir;
      entry.kind = FileKind::from_path(entry.path(), is_dir);
      if (!is_dir) entry.size = random() % (1ull << 30);
      entry.modified = FileTime(std::chrono::seconds(start + static_cast<std::int64_t>(random() % 63'072'000)));
      result.push_back(std::move(entry));
    }
    create_on_disk(result);
    return result;
  }();
  return entries;
}

void BM_SortEntries(benchmark::State& state) {
  const auto key = static_cast<NativeSortKey>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<FileEntry> entries = folder_entries();
    state.ResumeTiming();
    quillmere::native::sort_file_entries_for_view(entries, false, key);
    benchmark::DoNotOptimize(entries.data());
    state.PauseTiming();
    std::vector<FileEntry>().swap(entries);  // freeing the copy is not part of the work
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entry_count));
}

// Grouping sorts by name first, as the window's default sort does.
void BM_GroupEntries(benchmark::State& state) {
  const auto key = static_cast<NativeGroupKey::Value>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<FileEntry> entries = folder_entries();
    state.ResumeTiming();
    auto groups = quillmere::native::grouped_file_entries_for_view(std::move(entries), key, false, NativeSortKey::Name);
    benchmark::DoNotOptimize(groups.data());
    state.PauseTiming();
    std::vector<quillmere::native::NativeFileGroup>().swap(groups);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entry_count));
}

}  // namespace

// 0 Name, 1 DateModified, 2 Type, 3 Size.
BENCHMARK(BM_SortEntries)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// 0 None, 1 Name, 2 Type, 3 DateModified, 4 Size.
BENCHMARK(BM_GroupEntries)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
