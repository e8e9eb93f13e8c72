// The window's file-operation runtime copying one 1 GiB file and a tree of
// 20,000 files of 4 KiB: a paste queued in a real application object, its
// worker run to completion while the frame steps drain the progress every
// 16 ms, beside `cp -a` of the same data and beside the engine alone on this
// thread, in the same run. "ratio" is the runtime over cp -a;
// "ratio_cp_a_sync" over cp -a followed by sync -f, the fair measure now that
// every copied file is on the disk before the copy reports (aims: 1.10 for
// the large file, 1.30 for the small files); "ratio_engine_alone" shows what
// the runtime adds ("ratio_engine_on_a_thread": beside the engine run on a
// thread of its own, as the worker runs it), but on a shared disk two copies
// differ by more than that;
// "runtime_added_ms" is the runtime's own part of each of its runs (from the
// command to the frame that sees it finished, less the engine's time on the
// worker: the queue, the worker's start, the frame loop's polling) and
// "runtime_added_share" that part over the whole run (aim: nothing
// measurable, under 1 %). "progress_share" is the share of the worker's time
// spent in the progress callback (aim: under 1 %), "reports_per_run" how
// many reports the engine made and "published_per_run" how many of them
// reached the window's slot.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "quiet_frame.h"
#include "native/app/native_quillmere_app.h"
#include "native/file_operations/progress_throttle.h"
#include "operations/execution/execute_operation.h"
#include "platform/background_job.h"

namespace {

namespace fs = std::filesystem;
namespace bench = quillmere::bench;
using namespace quillmere;
using namespace quillmere::native;
using Clock = std::chrono::steady_clock;

// The folder of the fixtures and copies; the journal of the engine's
// operations goes below it too, not into the home folder of whoever runs
// the benchmark.
fs::path make_root() {
  std::string pattern = (fs::temp_directory_path() / "quillmere-runtime-bench-XXXXXX").string();
  fs::path made = mkdtemp(pattern.data());
  ::setenv("XDG_STATE_HOME", (made / "state").c_str(), 1);
  return made;
}

void write_bytes(const fs::path& path, std::size_t size) {
  std::vector<char> block(1 << 20);
  for (std::size_t k = 0; k < block.size(); ++k) block[k] = static_cast<char>((k * 2654435761u) >> 13);
  std::ofstream out(path, std::ios::binary);
  for (std::size_t written = 0; written < size; written += block.size()) {
    block[0] = static_cast<char>(written >> 20);  // no two blocks alike
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
  }
}

void clear(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  ::sync();
}

struct RuntimeFigures {
  double worker_seconds = 0;
  double callback_seconds = 0;
  std::uint64_t reports = 0;
  std::uint64_t published = 0;
  std::uint64_t runs = 0;
  std::vector<double> added_seconds;  // per run: its time less the engine's
  std::vector<double> added_shares;
};

// A paste of `source` into a fresh `destination` folder, from the command to
// the frame that sees it finished. The worker runs the engine as the window
// does; its progress callback is timed.
bench::TimedRun run_through_runtime(const fs::path& source, const fs::path& destination, const fs::path& trash,
                                    RuntimeFigures& figures) {
  fs::create_directories(destination);
  auto state = NativeQuillmereState::load(destination);
  if (!state) return std::nullopt;
  NativeQuillmereApp app(std::move(*state), Clock::now());
  app.trash_folder = trash;
  auto worker_seconds = std::make_shared<std::atomic<double>>(0);
  auto callback_seconds = std::make_shared<std::atomic<double>>(0);
  auto reports = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto published = std::make_shared<std::atomic<std::uint64_t>>(0);
  app.file_operations.executor = [=](const FileOperation& operation, const fs::path& trash_folder,
                                     const CancelFlag& cancel, const ProgressCallback& progress) {
    // The window's callback, timed; beside it, untimed, a throttle like the
    // window's counts the reports that reach the slot.
    NativeProgressThrottle counting;
    ProgressCallback timed = [&progress, callback_seconds, reports, published,
                              counting](FileOperationProgress report) mutable {
      if (counting.passes(report, Clock::now())) published->fetch_add(1);
      const auto start = Clock::now();
      progress(std::move(report));
      callback_seconds->fetch_add(std::chrono::duration<double>(Clock::now() - start).count());
      reports->fetch_add(1);
    };
    const auto start = Clock::now();
    // The window's executor lends the copy its helper threads; so does this one.
    auto outcome =
        execute_file_operation_with_outcome(operation, trash_folder, cancel, timed, platform::run_on_helper_threads);
    worker_seconds->fetch_add(std::chrono::duration<double>(Clock::now() - start).count());
    return outcome;
  };
  app.state.clipboard = ClipboardPayload{ClipboardPayload::finder_paths({source}), DropEffect::Copy};

  bench::QuietFrame frame;
  const auto start = Clock::now();
  if (!app.paste_into_current_folder()) return std::nullopt;
  while (app.file_work_is_running() || app.state.open_operation_count() > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    const auto now = Clock::now();
    app.run_file_operation_frame_steps(frame, now);
    benchmark::DoNotOptimize(app.operation_progress_summary(now));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.worker_seconds += *worker_seconds;
  figures.callback_seconds += *callback_seconds;
  figures.reports += *reports;
  figures.published += *published;
  figures.runs += 1;
  figures.added_seconds.push_back(seconds - *worker_seconds);
  figures.added_shares.push_back((seconds - *worker_seconds) / seconds);
  if (app.file_operation_dialogs.file_operation_error_dialog) return std::nullopt;
  return seconds;
}

bench::TimedRun run_engine_alone(const fs::path& source, const fs::path& destination) {
  fs::create_directories(destination);
  const CancelFlag cancel{false};
  return bench::time_of([&] {
    const FileOperation copy{source, destination / source.filename(), FileOperationKind::Copy};
    return execute_file_operation_with_outcome(
               copy, {}, cancel, [](FileOperationProgress) {}, platform::run_on_helper_threads)
        .has_value();
  });
}

// The same on a thread of its own, as the window's worker runs it, without
// the window: what a worker thread costs by itself.
bench::TimedRun run_engine_on_a_thread(const fs::path& source, const fs::path& destination) {
  bench::TimedRun seconds;
  std::thread worker([&] { seconds = run_engine_alone(source, destination); });
  worker.join();
  return seconds;
}

void compare(benchmark::State& state, const fs::path& root, const fs::path& source) {
  const fs::path runtime_copy = root / "runtime";
  const fs::path cp_copy = root / "cp";
  const fs::path cp_sync_copy = root / "cp-sync";
  const fs::path engine_copy = root / "engine";
  RuntimeFigures figures;
  bench::compare_with_tools(
      state, [&] { return run_through_runtime(source, runtime_copy, root / "trash", figures); },
      {{"cp_a", [&] { return bench::run_program({"cp", "-a", source.string(), cp_copy.string()}); }},
       {"cp_a_sync", [&] { return bench::cp_a_then_sync(source, cp_sync_copy); }},
       {"engine_alone", [&] { return run_engine_alone(source, engine_copy); }},
       {"engine_on_a_thread", [&] { return run_engine_on_a_thread(source, engine_copy); }}},
      {.before_each = {}, .after_each = [&] {
         clear(runtime_copy);
         clear(cp_copy);
         clear(cp_sync_copy);
         clear(engine_copy);
       }});
  state.counters["progress_share"] = figures.worker_seconds > 0 ? figures.callback_seconds / figures.worker_seconds : 0;
  const double runs = static_cast<double>(std::max<std::uint64_t>(figures.runs, 1));
  state.counters["reports_per_run"] = static_cast<double>(figures.reports) / runs;
  state.counters["published_per_run"] = static_cast<double>(figures.published) / runs;
  state.counters["runtime_added_ms"] = 1e3 * bench::percentile(figures.added_seconds, 0.5);
  state.counters["runtime_added_share"] = bench::percentile(figures.added_shares, 0.5);
}

void BM_RuntimeCopiesOneGibFile(benchmark::State& state) {
  const fs::path root = make_root();
  write_bytes(root / "big.bin", std::size_t{1} << 30);
  ::sync();
  compare(state, root, root / "big.bin");
  clear(root);
}

void BM_RuntimeCopiesTreeOf20000SmallFiles(benchmark::State& state) {
  const fs::path root = make_root();
  const std::string content(4096, 'q');
  for (int folder = 0; folder < 20; ++folder) {
    const fs::path dir = root / "tree" / ("folder-" + std::to_string(folder));
    fs::create_directories(dir);
    for (int file = 0; file < 1000; ++file) {
      std::ofstream(dir / ("file-" + std::to_string(file) + ".txt"), std::ios::binary) << content;
    }
  }
  ::sync();
  compare(state, root, root / "tree");
  clear(root);
}

}  // namespace

BENCHMARK(BM_RuntimeCopiesOneGibFile)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuntimeCopiesTreeOf20000SmallFiles)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
