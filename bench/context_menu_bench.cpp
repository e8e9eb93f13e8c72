// Opening the items' context menu over a selection of 10,000 items in a
// folder of 100,000: the frame in which the secondary click is released (the
// menu's flags are read once, then it is drawn) and the frames after it while
// it stays open, each from the toolkit's new frame to the end of its render
// with the top panel and the file list drawn in a headless toolkit context.
// No outside tool does this; the aim is that our work for that frame stays
// under 4 ms.

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <vector>

#include "bench_process.h"
#include "native/app/native_quillmere_app.h"

namespace {

using namespace quillmere;
using namespace quillmere::native;
namespace bench = quillmere::bench;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kEntries = 100000;
constexpr std::size_t kSelected = 10000;
constexpr double kAimMs = 4;

// A window on a folder of 100,000 files (made in memory: the menu reads the
// window's entries, not the disk), the first 10,000 selected.
std::unique_ptr<NativeQuillmereApp> large_selection_window() {
  const std::filesystem::path folder = "/srv/bench/large";
  SharedFolderPath shared(folder);
  std::vector<FileEntry> entries;
  entries.reserve(kEntries);
  for (std::size_t i = 0; i < kEntries; ++i) {
    FileEntry entry = FileEntry::in_folder(shared, "item-" + std::to_string(i) + ".txt");
    entry.kind = FileKind::Document;
    entries.push_back(std::move(entry));
  }
  auto app = std::make_unique<NativeQuillmereApp>(NativeQuillmereState::from_entries(folder, std::move(entries)),
                                                  Clock::now());
  app->tab_bar.tabs.push_back(
      NativeQuillmereTab{.title = "large", .path = folder, .id = 1, .location_kind = NativeLocationKind::Folder});
  // No GL context here: without an uploader the icon caches draw their
  // fallbacks instead of decoding every mask again in each frame.
  app->icon_textures.upload = nullptr;
  for (std::size_t i = 0; i < kSelected; ++i) {
    app->state.selected_paths.push_back(folder / ("item-" + std::to_string(i) + ".txt"));
  }
  return app;
}

class NoShellFrame final : public shell::WindowFrame {
 public:
  shell::InputEventList list;
  shell::InputEventList& events() override { return list; }
  void request_repaint() override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
  void set_title(const std::string&) override {}
  void close() override {}
  void set_fullscreen(bool) override {}
  void set_maximized(bool) override {}
  bool set_clipboard_text(const std::string&) override { return true; }
  std::optional<std::string> clipboard_text() override { return std::nullopt; }
  float inner_width() const override { return 1680; }
  float inner_height() const override { return 1000; }
  float scale_factor() const override { return 1; }
};

double draw_frame(NativeQuillmereApp& app, bool right_down) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(400, 300);
  io.MouseDown[1] = right_down;
  const Clock::time_point start = Clock::now();
  ImGui::NewFrame();
  NoShellFrame frame;
  std::vector<NativeQuillmereCommand> raised;
  app.show_top_panel(frame, raised);
  ImGui::SetNextWindowPos(ImVec2(0, native_top_panel_height));
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, io.DisplaySize.y - native_top_panel_height));
  ImGui::Begin("##contents", nullptr, ImGuiWindowFlags_NoDecoration);
  app.show_details_workspace(raised, 0);
  ImGui::End();
  ImGui::Render();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_ContextMenuOnLargeSelection(benchmark::State& state) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {1680, 1000};
  io.DeltaTime = 1.0f / 60;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  const auto app = large_selection_window();
  for (int i = 0; i < 5; ++i) draw_frame(*app, false);

  std::vector<double> opening_ms;
  std::vector<double> open_ms;
  for (auto _ : state) {
    draw_frame(*app, true);
    const double opening = draw_frame(*app, false);  // released: the menu opens
    const double open = draw_frame(*app, false);     // and stays open
    if (!ImGui::IsPopupOpen("##items-context-menu", ImGuiPopupFlags_AnyPopupId)) {
      state.SkipWithError("the menu did not open");
      break;
    }
    ImGui::ClosePopupToLevel(0, false);
    draw_frame(*app, false);
    opening_ms.push_back(opening);
    open_ms.push_back(open);
    state.SetIterationTime((opening + open) / 1e3);
  }
  bench::report_against_aim(state, opening_ms, kAimMs);
  state.counters["open_median_ms"] = bench::percentile(open_ms, 0.5);
  ImGui::DestroyContext();
}
BENCHMARK(BM_ContextMenuOnLargeSelection)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
