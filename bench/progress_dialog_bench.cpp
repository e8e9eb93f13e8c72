// One frame of the progress dialog over a running copy: the summary built
// from a queue of 20,000 entries (the first running, 1 GiB with its latest
// report) and the dialog drawn with its details in a headless toolkit frame,
// from the toolkit's new frame to the end of its render. No outside tool
// does this; the aim is a median under 1 ms.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <vector>

#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/file_operation_dialog_views.h"
#include "native/dialogs/operation_progress_summary.h"

namespace {

using namespace quillmere;
using namespace quillmere::native;

FileOperationQueue running_copy_queue() {
  FileOperationQueue queue;
  for (std::uint64_t id = 1; id <= 20000; ++id) {
    const std::string name = "item-" + std::to_string(id) + ".bin";
    queue.entries.push_back({{"/home/u/source/" + name, "/home/u/target/" + name, FileOperationKind::Copy},
                             id,
                             id == 1 ? QueuedFileOperationState::Running : QueuedFileOperationState::Pending});
  }
  return queue;
}

void BM_ProgressDialogFrame(benchmark::State& state) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {1680, 1000};
  io.DeltaTime = 1.0f / 60;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);

  const FileOperationQueue queue = running_copy_queue();
  FileOperationProgress progress;
  progress.current_path = "/home/u/source/item-1.bin";
  progress.total_items = 1;
  progress.total_bytes = 1ull << 30;
  std::uint64_t frame = 0;
  for (auto _ : state) {
    progress.completed_bytes = (frame++ * 4096 * 1024) % progress.total_bytes;
    ImGui::NewFrame();
    std::optional<NativeOperationProgressSummary> summary =
        native_operation_progress_summary_with_progress(queue, progress, std::chrono::milliseconds(1500 + frame * 16));
    std::vector<NativeDialogGridRow> rows;
    for (const auto& row : summary->rows) rows.push_back({row.label, row.value});
    const NativeOperationProgressView view{summary->headline, summary->percent, summary->detail, rows, true};
    NativeDialogWindowPlacement placement;
    placement.max_height = native_operation_progress_max_height(true);
    if (native_begin_dialog_window(NativeDialogKind::OperationProgress, summary->title, placement)) {
      benchmark::DoNotOptimize(
          show_operation_progress_dialog(native_dialog_layout(NativeDialogKind::OperationProgress), view, true));
    }
    native_end_dialog_window(NativeDialogKind::OperationProgress);
    ImGui::Render();
  }
  ImGui::DestroyContext();
}
BENCHMARK(BM_ProgressDialogFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
