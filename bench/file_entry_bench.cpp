// What a listed entry costs: the memory a full listing of 1,000,000 files
// holds, and listing and grouping folders of 100,000 beside the command-line
// tools, each timed in the same iterations as the tool (wall time, the tool
// run as a child process), with the ratio printed as a counter.
//   memory per shown entry besides the name's own heap block: the entry,
//   its place in the view sorts' orders and in the displayed list
//                                                            aim: at most 100 bytes
//   quick listing  vs  ls -f DIR                            aim: at most 1.2 times
//   full listing   vs  find DIR -maxdepth 1 -printf ...     aim: at most 0.5 times
//   grouping a full listing by Type and by Date modified    aim: at most 30 ms
// The folders are made before timing starts and kept under the temporary
// directory for the next run. Run with --keep_freed_memory to time the
// process as the program sets it up.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_folder_fixture.h"
#include "native/file_list/displayed_entries.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/file_groups.h"
#include "native/file_list/file_view_settings.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/entry_view_orders.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/navigation/view_options.h"
#include "platform/memory_reuse.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using quillmere::FileEntry;

constexpr int kFiles = 100'000;
constexpr int kMemoryFiles = 1'000'000;
constexpr double kShownEntryAimBytes = 100;

const fs::path& plain_folder() {
  static const fs::path path = quillmere::bench::large_folder_fixture(kFiles);
  return path;
}

// 100,000 items as the grouping meets them in use: mixed names and
// extensions, one in ten a folder, one in a thousand a symbolic link, times
// spread over two years.
const fs::path& mixed_folder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / "quillmere-bench-entry-100000-mixed";
    const fs::path done = path.string() + ".ready";
    if (fs::exists(done)) return path;
    fs::remove_all(path);
    fs::create_directories(path);
    static constexpr const char* stems[] = {"Report", "photo",         "IMG_",         "notes", "Budget",
                                            "draft",  "\u00E9t\u00E9", "\uD55C\uAE00", "src",   "Archive"};
    static constexpr const char* extensions[] = {".txt", ".png", ".jpg", ".rs", ".zip", ".md", ".pdf", ".bin", ""};
    std::mt19937_64 random(42);
    const std::int64_t start = 1'700'000'000;
    for (int i = 0; i < kFiles; ++i) {
      std::string name = std::string(stems[random() % 10]) + " " + std::to_string(i);
      const fs::path item = path / name;
      std::error_code error;
      if (random() % 10 == 0) {
        fs::create_directory(item, error);
      } else if (i % 1000 == 0) {
        fs::create_symlink("elsewhere.txt", item, error);
      } else {
        const fs::path file = item.string() + extensions[random() % 9];
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        const auto seconds = static_cast<time_t>(start + static_cast<std::int64_t>(random() % 63'072'000));
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
      }
    }
    ::close(::open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    return path;
  }();
  return folder;
}

// Runs a program with its output thrown away and waits for it; its wall time.
double run_quietly_seconds(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto started = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  const std::chrono::duration<double> took = Clock::now() - started;
  posix_spawn_file_actions_destroy(&actions);
  return took.count();
}

// Ours and the tool's, one after the other in each iteration; ours is the
// iteration's time, the tool's and the ratio are counters.
template <class Ours>
void time_beside_tool(benchmark::State& state, Ours&& ours, const std::vector<std::string>& tool) {
  double ours_total = 0;
  double tool_total = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    ours();
    const std::chrono::duration<double> took = Clock::now() - started;
    state.SetIterationTime(took.count());
    ours_total += took.count();
    tool_total += run_quietly_seconds(tool);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["tool_ms"] = 1000 * tool_total / iterations;
  state.counters["ratio"] = ours_total / tool_total;
}

void BM_QuickListingBesideLs(benchmark::State& state) {
  const fs::path& folder = plain_folder();
  time_beside_tool(state,
                   [&] {
                     auto entries = quillmere::native::native_fast_directory_entries(folder);
                     if (!entries || entries->size() < kFiles) state.SkipWithError("listing failed");
                     benchmark::DoNotOptimize(entries);
                   },
                   {"ls", "-f", folder.string()});
}

void BM_FullListingBesideFind(benchmark::State& state) {
  const fs::path& folder = plain_folder();
  time_beside_tool(state,
                   [&] {
                     auto entries = quillmere::native::native_list_directory_entries(folder);
                     if (!entries || entries->size() < kFiles) state.SkipWithError("listing failed");
                     benchmark::DoNotOptimize(entries);
                   },
                   {"find", folder.string(), "-maxdepth", "1", "-printf", "%y %s %T@ %f\n"});
}

const std::vector<FileEntry>& mixed_listing() {
  static const std::vector<FileEntry> listed = [] {
    auto entries = quillmere::native::native_list_directory_entries(mixed_folder());
    return entries ? std::move(*entries) : std::vector<FileEntry>();
  }();
  return listed;
}

// The same entries as made by hand: each placed at its path, not knowing
// whether it is a link, so that grouping by Type has to ask.
const std::vector<FileEntry>& mixed_entries_made_by_hand() {
  static const std::vector<FileEntry> made = [] {
    std::vector<FileEntry> entries;
    for (const FileEntry& listed : mixed_listing()) {
      FileEntry entry;
      entry.name = listed.name;
      entry.set_path(listed.path());
      entry.is_dir = listed.is_dir;
      entry.kind = listed.kind;
      entry.size = listed.size;
      entry.modified = listed.modified;
      entries.push_back(std::move(entry));
    }
    return entries;
  }();
  return made;
}

// Grouping, sorted by name first as the window's default sort does: the
// window's snapshot (the full listing of the folder), or with range(1) set
// the same entries made by hand.
void BM_GroupListing(benchmark::State& state) {
  const std::vector<FileEntry>& listed = state.range(1) != 0 ? mixed_entries_made_by_hand() : mixed_listing();
  if (listed.size() < kFiles) {
    state.SkipWithError("listing failed");
    return;
  }
  const auto key = static_cast<quillmere::native::NativeGroupKey::Value>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<FileEntry> entries = listed;
    state.ResumeTiming();
    auto groups = quillmere::native::grouped_file_entries_for_view(std::move(entries), key, false,
                                                                   quillmere::native::NativeSortKey::Name);
    benchmark::DoNotOptimize(groups.data());
    state.PauseTiming();
    std::vector<quillmere::native::NativeFileGroup>().swap(groups);
    state.ResumeTiming();
  }
}

std::int64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  std::int64_t resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

std::int64_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// The heap block of a name longer than the entry's inline room.
std::int64_t name_block_bytes(const quillmere::EntryName& name) {
  if (name.size() <= quillmere::EntryName::kInlineRoom) return 0;
  return static_cast<std::int64_t>(malloc_usable_size(const_cast<char*>(name.data())) + sizeof(std::size_t));
}

// What a full listing of 1,000,000 files holds once it is done, and what
// showing it adds: the growth of the heap in use and of the resident memory
// (freed memory handed back first), per entry, and the same besides the
// names' own heap blocks. Shown, as the window holds it: the entries, their
// orders in the view sorts (worked out by the listing's job) and the
// displayed list, which points into the entries.
void BM_ListingMemory(benchmark::State& state) {
  const fs::path folder = quillmere::bench::large_folder_fixture(kMemoryFiles);
  for (auto _ : state) {
    malloc_trim(0);
    const std::int64_t heap_before = heap_in_use();
    const std::int64_t resident_before = resident_bytes();
    auto entries = quillmere::native::native_list_directory_entries(folder);
    malloc_trim(0);
    const std::int64_t heap_after = heap_in_use();
    const std::int64_t resident_after = resident_bytes();
    if (!entries || entries->size() < kMemoryFiles) {
      state.SkipWithError("listing failed");
      break;
    }
    std::int64_t names = 0;
    for (const FileEntry& entry : *entries) names += name_block_bytes(entry.name);
    const auto count = static_cast<double>(entries->size());
    state.counters["entries"] = count;
    state.counters["entry_bytes"] = sizeof(FileEntry);
    state.counters["heap_per_entry"] = static_cast<double>(heap_after - heap_before) / count;
    state.counters["rss_per_entry"] = static_cast<double>(resident_after - resident_before) / count;
    state.counters["name_blocks_per_entry"] = static_cast<double>(names) / count;
    state.counters["heap_besides_name"] = static_cast<double>(heap_after - heap_before - names) / count;
    state.counters["rss_besides_name"] = static_cast<double>(resident_after - resident_before - names) / count;

    auto orders = quillmere::native::native_entry_view_orders(*entries, quillmere::native::native_kind_label_ranks());
    const std::int64_t heap_with_orders = heap_in_use();
    quillmere::native::NativeFolderEntries shown;
    shown.assign_listing({std::move(*entries), std::move(orders)});
    quillmere::native::NativeDisplayedEntries displayed;
    const quillmere::native::NativeFileViewSettings settings;
    const quillmere::native::NativeViewOptions options;
    const auto view =
        displayed.view({quillmere::native::NativeLocationKind::Folder, &shown, nullptr, {}}, settings, options);
    malloc_trim(0);
    const std::int64_t heap_shown = heap_in_use();
    if (view.entries.size() != shown.size()) state.SkipWithError("the displayed list is not the listing");
    const double orders_per_entry = static_cast<double>(heap_with_orders - heap_after) / count;
    const double displayed_per_entry = static_cast<double>(heap_shown - heap_with_orders) / count;
    const double shown_besides_name = static_cast<double>(heap_shown - heap_before - names) / count;
    state.counters["view_orders_per_entry"] = orders_per_entry;
    state.counters["displayed_per_entry"] = displayed_per_entry;
    state.counters["shown_besides_name"] = shown_besides_name;
    state.counters["shown_aim"] = kShownEntryAimBytes;
    state.counters["shown_ratio"] = shown_besides_name / kShownEntryAimBytes;
    state.PauseTiming();
    entries = {};
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_QuickListingBesideLs)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullListingBesideFind)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
// {2 Type, 3 DateModified} x {listed, made by hand}.
BENCHMARK(BM_GroupListing)->ArgsProduct({{2, 3}, {0, 1}})->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// --keep_freed_memory sets the process up as the program sets up its own
// (platform/memory_reuse.h), so that one binary shows what the setting pays.
int main(int argc, char** argv) {
  std::vector<char*> arguments;
  bool keep_freed_memory = false;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--keep_freed_memory") {
      keep_freed_memory = true;
    } else {
      arguments.push_back(argv[i]);
    }
  }
  if (keep_freed_memory) quillmere::platform::keep_freed_memory_for_reuse();
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
