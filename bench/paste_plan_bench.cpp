// Planning a paste of 10,000 sources into a folder that holds 100,000 names
// (the aim: at most 50 ms), beside `ls -f` of that folder in the same run,
// and matching queries against 100,000 entries. The fixture is made before
// timing starts; `ls -f` is timed as wall time, a fixed number of times.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "clipboard/payload.h"
#include "model/file_entry.h"
#include "operations/paste_plan.h"
#include "shell/search_query.h"

// Two kinds of measurement share this program. The paste benchmark builds a folder tree on disk
// once, then in each round times the planner by hand and runs `ls -f` straight after it, so both
// meet the same load; the planner's time alone goes to the library, and the two totals become
// averages and a ratio. The query benchmarks walk one list of entries held in memory and leave the
// timing to the library.
extern char** environ;

namespace fs = std::filesystem;
using namespace quillmere;

namespace {

struct PasteFixture {
  fs::path root;
  fs::path destination;
  ClipboardPayload payload;

  PasteFixture() {
    std::string pattern = (fs::temp_directory_path() / "quillmere-bench-XXXXXX").string();
    // mkdtemp writes the final name over the six X's, so it needs a buffer it may change.
    root = mkdtemp(pattern.data());
    destination = root / "destination";
    fs::create_directories(destination);
    fs::create_directories(root / "sources");
    for (int i = 0; i < 100000; ++i) touch(destination / ("existing-" + std::to_string(i) + ".txt"));
    std::vector<fs::path> sources;
    for (int i = 0; i < 10000; ++i) {
      // Every tenth source collides with a name already in the destination.
      const std::string name =
          i % 10 == 0 ? "existing-" + std::to_string(i) + ".txt" : "new-" + std::to_string(i) + ".txt";
      touch(root / "sources" / name);
      sources.push_back(root / "sources" / name);
    }
    payload = ClipboardPayload{ClipboardPayload::finder_paths(sources), DropEffect::Copy};
  }
  ~PasteFixture() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root, ec);
  }
  static void touch(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wall time of `ls -f folder`, its output thrown away; negative on failure.
double time_ls_f(const fs::path& folder) {
  std::string program = "ls", option = "-f", target = folder.string();
  char* argv[] = {program.data(), option.data(), target.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The clock starts once the redirection is set up, so the time covers spawning, listing and
  // waiting for the exit.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so success is 0.
  const int spawned = posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds_since(start) : -1;
}

void BM_PastePlan10kInto100k(benchmark::State& state) {
  // Static, so a repeated call of this function reuses the 110,000 files; they are removed when
  // the program exits.
  static PasteFixture fixture;
  double plan_total = 0, ls_total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto analysis = PastePlan::analyze_destination_avoiding(fixture.payload, fixture.destination, {});
    // Read before the check and before `ls` runs, so neither counts as planning.
    const double plan = seconds_since(start);
    // Sources 0, 10, ... 9990 reuse a taken name, which makes 1,000 conflicts; this number must
    // follow the fixture's counts.
    if (!analysis || analysis->conflicts.size() != 1000) state.SkipWithError("unexpected analysis");
    benchmark::DoNotOptimize(analysis);
    const double ls = time_ls_f(fixture.destination);
    if (ls < 0) state.SkipWithError("ls -f failed");
    state.SetIterationTime(plan);
    plan_total += plan;
    ls_total += ls;
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["plan_s"] = plan_total / static_cast<double>(state.iterations());
  state.counters["ls_f_s"] = ls_total / static_cast<double>(state.iterations());
  // Both totals cover the same rounds, so this equals the ratio of the averages: 0.02 s against
  // 0.04 s gives 0.5.
  state.counters["ratio_ls_f"] = ls_total > 0 ? plan_total / ls_total : 0;
}
// The count is fixed because the library would otherwise choose it from the planner's time, blind
// to what `ls` adds to each round.
BENCHMARK(BM_PastePlan10kInto100k)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

std::vector<FileEntry> make_entries() {
  static const char* extensions[] = {".pdf", ".txt", ".png", ".tar.gz", ".rs", ""};
  std::vector<FileEntry> entries;
  entries.reserve(100000);
  for (int i = 0; i < 100000; ++i) {
    FileEntry entry;
    // 7, 6 and 13 share no factor, so each stem meets each extension, on files and folders alike.
    // Report-21.tar.gz is the first of its shape (21 % 7 == 0, 21 % 6 == 3), then one name in 42.
    entry.name = (i % 7 == 0 ? "Report-" : "Holiday Photo ") + std::to_string(i) + extensions[i % 6];
    entry.set_path("/data/folder/" + entry.name);
    entry.is_dir = i % 13 == 0;
    // Needs the path and is_dir, so both are set first.
    entry.kind = FileKind::from_path(entry.path(), entry.is_dir);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void match_all(benchmark::State& state, const char* query) {
  // Built on the first call, outside the timed loop, and shared by the four query benchmarks.
  static const std::vector<FileEntry> entries = make_entries();
  for (auto _ : state) {
    // Made anew in each round, so the time includes building the matcher from the query.
    const SearchQueryMatcher matcher(query);
    std::size_t hits = 0;
    for (const auto& entry : entries) hits += matcher.matches(entry.path(), entry.name, entry.kind);
    // Without a use of the count, the compiler could drop the matching.
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * entries.size());
}

void BM_MatchExtensionQuery100k(benchmark::State& state) { match_all(state, "ext:PDF"); }
void BM_MatchKindQuery100k(benchmark::State& state) { match_all(state, "kind:images"); }
void BM_MatchWildcardQuery100k(benchmark::State& state) { match_all(state, "report-*.tar.gz"); }
void BM_MatchNameQuery100k(benchmark::State& state) { match_all(state, "photo 99"); }
BENCHMARK(BM_MatchExtensionQuery100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchKindQuery100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchWildcardQuery100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchNameQuery100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
