// The Home snapshot of a home folder with 2,000 folders (10,000 files): the
// pinned folders and the 20 newest files, beside find doing the same walk and
// status reads (find HOME -type f -printf '%T@ %p\n'), in the same run; then
// the same snapshot on a background job while a frame loop polls for it,
// which must never wait.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "native/file_list_home/home_snapshot.h"

// Times the building of a home snapshot in two ways over one generated folder tree. The first
// benchmark calls the builder directly, then runs find as a child process over the same tree, and
// reports both averages and their ratio. The second starts the job with the sending end of a
// channel and polls the receiving end until a result arrives, keeping the longest single poll.
// Both take their inputs from a tree that is built at most once per process and kept on disk for
// later runs.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTopFolders = 40;
constexpr int kSubFolders = 49;  // 40 + 40 * 49 = 2,000 folders below the home folder
constexpr int kFilesPerFolder = 5;

// Sets access and modification time alike, in whole seconds since the epoch. An existing file
// keeps its content, since the open does not truncate.
void touch(const fs::path& path, long seconds) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The marker lies beside the folder, not in it, so neither walk meets it. It is written last: a
// tree left half built has no marker, and the next run removes it and starts again.
const fs::path& home_folder() {
  static const fs::path home = [] {
    const fs::path folder = fs::temp_directory_path() / "quillmere-bench-home-2000-folders";
    const fs::path done = folder.string() + ".ready";
    if (fs::exists(done)) return folder;
    fs::remove_all(folder);
    for (const char* standard : {"Desktop", "Downloads", "Documents", "Pictures", "Music", "Videos"}) {
      fs::create_directories(folder / standard);
    }
    long stamp = 1'600'000'000;
    for (int top = 0; top < kTopFolders; ++top) {
      const fs::path parent = folder / ("project-" + std::to_string(top));
      for (int sub = 0; sub < kSubFolders; ++sub) {
        const fs::path leaf = parent / ("part-" + std::to_string(sub));
        fs::create_directories(leaf);
        for (int file = 0; file < kFilesPerFolder; ++file) {
          touch(leaf / ("notes-" + std::to_string(file) + ".txt"), stamp);
          // Each file is 37 seconds newer than the one before, so no two tie and the newest 20 are
          // fixed: the five files in each of part-45 to part-48 of project-39.
          stamp += 37;
        }
      }
    }
    touch(done, 0);
    return folder;
  }();
  return home;
}

quillmere::native::NativeHomeSnapshotInputs inputs() { return {home_folder(), {home_folder() / "project-3"}, {}}; }

// Returns the raw wait status, which is 0 only when the program ran and exited with 0; it stays -1
// if the spawn fails. The argv pointers point into the by-value strings, which must therefore
// outlive the spawn. Only standard output is discarded.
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

void BM_HomeSnapshotBesideFind(benchmark::State& state) {
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto snapshot = quillmere::native::native_build_home_entries_snapshot(inputs());
    const double mine = milliseconds_since(start);
    benchmark::DoNotOptimize(snapshot);
    // The 7 pinned entries match the six standard folders plus project-3.
    if (snapshot.recent_entries.size() != 20 || snapshot.pinned_entries.size() != 7) {
      state.SkipWithError("unexpected snapshot");
    }
    start = Clock::now();
    if (run_quietly({"find", home_folder().string(), "-type", "f", "-printf", "%T@ %p\n"}) != 0) {
      state.SkipWithError("find failed");
    }
    // Includes starting the process and waiting for its exit, not just the walk.
    const double find = milliseconds_since(start);
    // Manual time is in seconds, so 12 ms is passed as 0.012. Only the snapshot counts here;
    // find's time shows up in the counters alone.
    state.SetIterationTime(mine / 1000);
    ours += mine;
    theirs += find;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / runs;
  state.counters["find_ms"] = theirs / runs;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

// The window's side: a frame polls the channel every 16 ms until the
// snapshot arrives. Reports the job's time and the longest poll.
void BM_HomeSnapshotJobWhileFramesRun(benchmark::State& state) {
  double longest_poll_us = 0;
  double frames = 0;
  for (auto _ : state) {
    auto [sender, receiver] = quillmere::platform::make_channel<quillmere::native::NativeHomeSnapshotJobResult>();
    const auto start = Clock::now();
    quillmere::native::native_start_home_snapshot_job(inputs(), std::move(sender),
                                                      quillmere::platform::make_cancel_flag());
    std::optional<quillmere::native::NativeHomeSnapshotJobResult> result;
    while (!result) {
      const auto poll = Clock::now();
      result = receiver.try_receive();
      longest_poll_us = std::max(longest_poll_us, milliseconds_since(poll) * 1000);
      frames += 1;
      // This pause limits how late an arrival is noticed, and that delay is part of the reported
      // job time.
      if (!result) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    state.SetIterationTime(milliseconds_since(start) / 1000);
    benchmark::DoNotOptimize(result);
  }
  state.counters["longest_poll_us"] = longest_poll_us;
  state.counters["polls_per_job"] = frames / static_cast<double>(state.iterations());
}

BENCHMARK(BM_HomeSnapshotBesideFind)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HomeSnapshotJobWhileFramesRun)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
