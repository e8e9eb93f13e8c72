// The frame in which 10,000 files dropped from another program are taken:
// the frame's drop events made into one request, the request handed over
// for the folder shown, and the paste planner's plan of it (what queueing
// the drop costs in the same frame). The target is under 100 ms a frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench_folder_fixture.h"
#include "native/app/native_quillmere_app.h"
#include "operations/paste_plan.h"

using namespace quillmere;
using namespace quillmere::native;

namespace {

constexpr int kDropped = 10'000;

void BM_FrameOfTenThousandDroppedFiles(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path source = bench::large_folder_fixture(kDropped);
  const fs::path destination = fs::temp_directory_path() / "quillmere-bench-drop-destination";
  std::error_code error;
  fs::create_directories(destination, error);
  shell::InputEventList events;
  for (int i = 0; i < kDropped; ++i) {
    const char* extension = i % 10 == 0 ? ".png" : ".txt";
    shell::InputEvent event;
    event.kind = shell::InputEventKind::FileDropped;
    event.text = (source / ("report-" + std::to_string(i) + extension)).native();
    event.x = 400;
    event.y = 300;
    events.push_back(std::move(event));
  }
  NativeQuillmereApp app(NativeQuillmereState::from_entries(destination, {}), std::chrono::steady_clock::now());
  std::size_t planned = 0;
  app.clipboard_drag.transfer_hand_off = [&](const NativeFileTransferRequest& request) -> Status {
    ClipboardPayload payload{.urls = ClipboardPayload::finder_paths(request.sources), .effect = request.effect};
    Result<PasteAnalysis> plan = PastePlan::analyze_destination_avoiding(payload, request.destination, {});
    if (!plan) return std::unexpected(plan.error());
    planned = plan->operations.size();
    return {};
  };
  for (auto _ : state) {
    app.take_frame_dropped_files(events);
    app.finish_frame_external_drop();
  }
  if (planned != static_cast<std::size_t>(kDropped)) state.SkipWithError("the drop was not planned whole");
  state.counters["files"] = kDropped;
}
BENCHMARK(BM_FrameOfTenThousandDroppedFiles)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
