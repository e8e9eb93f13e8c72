// 1,000 files of 1 KiB moved to the Trash in the window and brought back by
// Restore all: the window's own steps (the delete confirmation, the queue,
// one worker per item, the frame steps polled as soon as a worker is done),
// beside the engine alone on this thread doing the same moves, and beside
// `gio trash` of the same files (the way there only, for scale).
// "trash_ms" and "restore_ms" split our run in its two halves.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "quiet_frame.h"
#include "native/app/native_quillmere_app.h"
#include "operations/execution/execute_operation.h"
#include "operations/trash_plan.h"

namespace {

namespace fs = std::filesystem;
namespace bench = quillmere::bench;
using namespace quillmere;
using namespace quillmere::native;
using Clock = std::chrono::steady_clock;

constexpr int item_count = 1000;

struct Fixture {
  fs::path root;
  fs::path work;
  fs::path trash;
  std::vector<fs::path> files;
};

// The home folder's Trash and the program's state (its journals) below the
// fixture's folder, not in the home folder of whoever runs the benchmark.
Fixture make_fixture() {
  std::string pattern = (fs::temp_directory_path() / "quillmere-trash-bench-XXXXXX").string();
  Fixture f;
  f.root = mkdtemp(pattern.data());
  ::setenv("XDG_STATE_HOME", (f.root / "state").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (f.root / "data").c_str(), 1);
  f.work = f.root / "work";
  f.trash = f.root / "data" / "Trash";
  for (int k = 0; k < item_count; ++k) f.files.push_back(f.work / ("item-" + std::to_string(k) + ".txt"));
  return f;
}

void fill(const Fixture& f) {
  fs::create_directories(f.work);
  const std::string content(1024, 'q');
  for (const fs::path& file : f.files) std::ofstream(file, std::ios::binary) << content;
}

void clear(const Fixture& f) {
  std::error_code ec;
  fs::remove_all(f.work, ec);
  fs::remove_all(f.trash, ec);
  ::sync();
}

bool all_back(const Fixture& f) {
  for (const fs::path& file : f.files) {
    if (!fs::exists(file)) return false;
  }
  return true;
}

// Frame steps until no file work is left, each as soon as the last one
// returned: the window is woken when a worker finishes.
bool run_until_idle(NativeQuillmereApp& app) {
  bench::QuietFrame frame;
  const auto deadline = Clock::now() + std::chrono::minutes(5);
  while (Clock::now() < deadline) {
    app.run_file_operation_frame_steps(frame, Clock::now());
    if (!app.file_work_is_running() && app.state.open_operation_count() == 0) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

struct Halves {
  std::vector<double> trash_seconds;
  std::vector<double> restore_seconds;
};

bench::TimedRun window_round_trip(const Fixture& f, Halves& halves) {
  auto state = NativeQuillmereState::load(f.work);
  if (!state) return std::nullopt;
  NativeQuillmereApp app(std::move(*state), Clock::now());
  app.trash_folder = f.trash;
  const auto start = Clock::now();
  app.state.select_paths(f.files);
  if (!app.begin_delete_confirmation(false) || !app.confirm_pending_delete() || !run_until_idle(app)) {
    return std::nullopt;
  }
  const auto trashed = Clock::now();
  app.navigate_trash();
  if (!app.restore_all_from_trash() || !run_until_idle(app)) return std::nullopt;
  const auto end = Clock::now();
  if (app.file_operation_dialogs.file_operation_error_dialog || !all_back(f)) return std::nullopt;
  halves.trash_seconds.push_back(std::chrono::duration<double>(trashed - start).count());
  halves.restore_seconds.push_back(std::chrono::duration<double>(end - trashed).count());
  return std::chrono::duration<double>(end - start).count();
}

bool engine_round_trip(const Fixture& f) {
  const CancelFlag cancel{false};
  fs::create_directories(f.trash);
  auto plan = TrashPlan::for_trash_dir(f.files, f.trash);
  if (!plan) return false;
  std::vector<std::pair<fs::path, fs::path>> moved;
  for (const FileOperation& operation : plan->operations) {
    auto outcome = execute_file_operation_with_outcome(operation, f.trash, cancel, ProgressCallback());
    if (!outcome) return false;
    moved.emplace_back(outcome->destination, operation.source);
  }
  for (const auto& [in_trash, former] : moved) {
    if (!execute_operation({in_trash, former, FileOperationKind::Move}, cancel)) return false;
  }
  return all_back(f);
}

bench::TimedRun gio_trash(const Fixture& f) {
  std::vector<std::string> arguments{"gio", "trash"};
  for (const fs::path& file : f.files) arguments.push_back(file.string());
  return bench::run_program(std::move(arguments));
}

void BM_TrashAndRestoreAllOf1000Files(benchmark::State& state) {
  const Fixture f = make_fixture();
  Halves halves;
  bench::compare_with_tools(state, [&] { return window_round_trip(f, halves); },
                            {{"engine_alone", [&] { return bench::time_of([&] { return engine_round_trip(f); }); }},
                             {"gio_trash_only", [&] { return gio_trash(f); }}},
                            {.before_each = [&] { fill(f); }, .after_each = [&] { clear(f); }});
  state.counters["trash_ms"] = 1e3 * bench::percentile(halves.trash_seconds, 0.5);
  state.counters["restore_ms"] = 1e3 * bench::percentile(halves.restore_seconds, 0.5);
  std::error_code ec;
  fs::remove_all(f.root, ec);
}

}  // namespace

BENCHMARK(BM_TrashAndRestoreAllOf1000Files)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
