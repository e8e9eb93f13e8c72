// The frame in which 10,000 files dropped from another program are taken:
// the frame's drop events made into one request for the folder shown, the
// request handed over, and the paste planner's plan of it (what queueing the
// drop costs in the same frame); beside it the window's own part alone. The
// target is under 100 ms for the whole frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench_folder_fixture.h"
#include "native/app/native_quillmere_app.h"
#include "operations/paste_plan.h"

using namespace quillmere;
using namespace quillmere::native;

namespace {

namespace fs = std::filesystem;

constexpr int kDropped = 10'000;

struct DropFixture {
  fs::path destination = fs::temp_directory_path() / "quillmere-bench-drop-destination";
  shell::InputEventList events;
  std::unique_ptr<NativeQuillmereApp> app;

  DropFixture() {
    const fs::path source = bench::large_folder_fixture(kDropped);
    std::error_code error;
    fs::create_directories(destination, error);
    for (int i = 0; i < kDropped; ++i) {
      const char* extension = i % 10 == 0 ? ".png" : ".txt";
      shell::InputEvent event;
      event.kind = shell::InputEventKind::FileDropped;
      event.text = (source / ("report-" + std::to_string(i) + extension)).native();
      event.x = 400;
      event.y = 300;
      events.push_back(std::move(event));
    }
    app = std::make_unique<NativeQuillmereApp>(NativeQuillmereState::from_entries(destination, {}),
                                               std::chrono::steady_clock::now());
  }

  void run(benchmark::State& state) {
    for (auto _ : state) {
      app->take_frame_dropped_files(events);
      app->finish_frame_external_drop();
    }
    state.counters["files"] = kDropped;
  }
};

void BM_FrameOfTenThousandDroppedFiles(benchmark::State& state) {
  DropFixture fixture;
  std::size_t planned = 0;
  fixture.app->clipboard_drag.transfer_hand_off = [&](const NativeFileTransferRequest& request) -> Status {
    ClipboardPayload payload{.urls = ClipboardPayload::finder_paths(request.sources), .effect = request.effect};
    Result<PasteAnalysis> plan = PastePlan::analyze_destination_avoiding(payload, request.destination, {});
    if (!plan) return std::unexpected(plan.error());
    planned = plan->operations.size();
    return {};
  };
  fixture.run(state);
  if (planned != static_cast<std::size_t>(kDropped)) state.SkipWithError("the drop was not planned whole");
}
BENCHMARK(BM_FrameOfTenThousandDroppedFiles)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same frame up to the hand-off: the window's own part.
void BM_TenThousandDroppedFilesUpToTheHandOff(benchmark::State& state) {
  DropFixture fixture;
  std::size_t handed = 0;
  fixture.app->clipboard_drag.transfer_hand_off = [&](const NativeFileTransferRequest& request) -> Status {
    handed = request.sources.size();
    return {};
  };
  fixture.run(state);
  if (handed != static_cast<std::size_t>(kDropped)) state.SkipWithError("the drop was not handed over whole");
}
BENCHMARK(BM_TenThousandDroppedFilesUpToTheHandOff)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
