// The preview pane's work:
// - the archive preview of a ZIP and a TAR.GZ of 100,000 entries (the first
//   200 entries and the count, as the pane reads them) beside `bsdtar -tf`
//   listing the same archive; the aim is a ratio of at most 1.0;
// - parsing and segmenting 64 KiB of hostile Markdown (brackets, backticks,
//   bars, emphasis marks, a table of 300 columns, a fence never closed): the
//   aim is a median under 5 ms for the slowest of them;
// - the window's frames with the pane on a 64 KiB Markdown file that holds a
//   table of 80 rows (needs a display: run under Xvfb). Our own work per
//   frame, from the toolkit's new frame to the end of its render, is
//   measured apart from the graphics driver's; the aim is a median under 8 ms.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder_fixture.h"
#include "frame_hooks.h"
#include "bench_process.h"
#include "native/app/app_creation.h"
#include "native/app/startup.h"
#include "native/preview_details/markdown_preview.h"
#include "native/preview_details/preview_file_reads.h"

namespace {

namespace bench = quillmere::bench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kArchiveEntries = 100'000;

// The archive of the 100,000-file fixture in the given bsdtar format, made
// once and kept beside it.
fs::path archive_fixture(const std::string& name, const std::vector<std::string>& flags) {
  const fs::path folder = bench::large_folder_fixture(kArchiveEntries);
  const fs::path archive = fs::temp_directory_path() / ("quillmere-bench-preview-" + name);
  std::error_code error;
  if (fs::exists(archive, error) && fs::last_write_time(archive, error) >= fs::last_write_time(folder, error)) {
    return archive;
  }
  fs::remove(archive, error);
  std::vector<std::string> command{"bsdtar"};
  command.insert(command.end(), flags.begin(), flags.end());
  command.insert(command.end(), {archive.string(), "-C", folder.parent_path().string(), folder.filename().string()});
  if (!bench::run_program(command)) return {};
  return archive;
}

void archive_preview_benchmark(benchmark::State& state, const std::string& name,
                               const std::vector<std::string>& flags) {
  const fs::path archive = archive_fixture(name, flags);
  if (archive.empty()) {
    state.SkipWithError("bsdtar could not make the archive");
    return;
  }
  std::uint64_t total = 0;
  auto ours = [&]() -> bench::TimedRun {
    return bench::time_of([&] {
      auto summary = quillmere::native::native_archive_preview_for_path(archive);
      if (!summary) return false;
      total = summary->total_entries;
      return summary->entries.size() == 200;
    });
  };
  bench::compare_with_tools(state, ours, {{"bsdtar", [&] { return bench::run_program({"bsdtar", "-tf", archive}); }}});
  state.counters["entries"] = static_cast<double>(total);
}

void BM_ArchivePreviewZip100k(benchmark::State& state) { archive_preview_benchmark(state, "100k.zip", {"--format", "zip", "-cf"}); }
void BM_ArchivePreviewTarGz100k(benchmark::State& state) { archive_preview_benchmark(state, "100k.tar.gz", {"-czf"}); }

// 64 KiB made of the piece repeated.
std::string repeated(const std::string& piece) {
  std::string text;
  while (text.size() + piece.size() <= 65536) text += piece;
  return text;
}

std::vector<std::pair<std::string, std::string>> hostile_markdown() {
  std::string wide_table;
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 300; ++c) wide_table += row == 1 ? "|---" : "| **x** ";
    wide_table += "|\n";
  }
  std::string tall_table = "| a | b |\n|---|---|\n" + repeated("| `1` | *2* |\n");
  return {{"brackets", repeated("[")},
          {"backticks", repeated("`")},
          {"bars", repeated("|")},
          {"emphasis", repeated("*_~")},
          {"links", repeated("[a](")},
          {"quotes", repeated("> \"")},
          {"wide_table", repeated(wide_table)},
          {"tall_table", tall_table.substr(0, 65536)},
          {"open_fence", "```\n" + repeated("code line ` * [\n")},
          {"one_line", repeated("word **bold** [x] ")}};
}

void BM_HostileMarkdownParse(benchmark::State& state) {
  const auto inputs = hostile_markdown();
  std::vector<double> slowest_ms;
  std::vector<std::vector<double>> each_ms(inputs.size());
  for (auto _ : state) {
    double slowest = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const Clock::time_point start = Clock::now();
      auto document = quillmere::native::native_markdown_preview_document(inputs[i].second);
      benchmark::DoNotOptimize(document);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      each_ms[i].push_back(ms);
      slowest = std::max(slowest, ms);
    }
    slowest_ms.push_back(slowest);
    state.SetIterationTime(slowest / 1e3);
  }
  // The aim is judged on the slowest kind's own times: the slowest input of
  // each round is mostly the one a busy machine preempted.
  std::size_t slowest_kind = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const double median = bench::percentile(each_ms[i], 0.5);
    state.counters[inputs[i].first + "_ms"] = median;
    if (median > bench::percentile(each_ms[slowest_kind], 0.5)) slowest_kind = i;
  }
  bench::report_against_aim(state, each_ms[slowest_kind], 5.0);
  state.counters["round_slowest_median_ms"] = bench::percentile(slowest_ms, 0.5);
  state.SetLabel("slowest: " + inputs[slowest_kind].first);
}

// The pane's 64 KiB Markdown: headings, paragraphs and lists around a table
// of 80 rows.
fs::path markdown_fixture() {
  const fs::path folder = fs::temp_directory_path() / "quillmere-bench-preview-markdown";
  fs::create_directories(folder);
  const fs::path file = folder / "report.md";
  std::string text = "# Quarterly report\n\n";
  text += "| Region | Quarter | Revenue | Notes |\n|---|---|---|---|\n";
  for (int row = 0; row < 80; ++row) {
    text += "| North " + std::to_string(row) + " | Q" + std::to_string(row % 4 + 1) + " | **" +
            std::to_string(1000 + row * 37) + "** | `ok` and *fine* |\n";
  }
  int section = 0;
  while (text.size() < 65000) {
    text += "\n## Section " + std::to_string(++section) + "\n\nSome **bold** words, *italic* ones, `code`, and a " +
            "[link](https://example.invalid) in a paragraph that wraps across the pane's width more than once.\n\n" +
            "- a point\n- [x] a task\n> a quote\n";
  }
  text.resize(65536, ' ');
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

struct FrameTimes {
  std::vector<double> own_ms;
  std::vector<double> driver_ms;
  bool markdown_shown = false;
};

constexpr int kFrames = 300;
constexpr int kSettleLimit = 600;  // frames allowed for the sample's read and the first layout

class TimedWindow final : public quillmere::shell::WindowApp {
 public:
  TimedWindow(std::unique_ptr<quillmere::shell::WindowApp> app, const quillmere::native::NativeQuillmereApp* state,
              ImGuiContext* context, FrameTimes& times)
      : times_(times),
        app_(std::move(app)),
        state_(state),
        hooks_(context, [this](Clock::time_point now) { frame_started(now); },
               [this](Clock::time_point now) { render_ended(now); }) {}

  void raw_input(quillmere::shell::WindowFrame& frame, quillmere::shell::InputEvent& event) override {
    app_->raw_input(frame, event);
  }
  void frame_logic(quillmere::shell::WindowFrame& frame) override {
    app_->frame_logic(frame);
    // The pointer over the pane, the wheel scrolling its text.
    SDL_Event event{};
    if (measured_ == 0 && !measuring_) {
      event.type = SDL_MOUSEMOTION;
      event.motion.x = 1100;
      event.motion.y = 400;
    } else {
      event.type = SDL_MOUSEWHEEL;
      event.wheel.y = measured_ % 120 < 60 ? -1 : 1;
      event.wheel.preciseY = static_cast<float>(event.wheel.y);
    }
    SDL_PushEvent(&event);
    frame.request_repaint();
    if (measured_ >= kFrames || settle_frames_ > kSettleLimit) frame.close();
  }
  void draw(quillmere::shell::WindowFrame& frame) override {
    app_->draw(frame);
    if (!measuring_) {
      ++settle_frames_;
      // Measured from the frame after the one that first laid the document out.
      measuring_ = state_->preview_pane.markdown_cache && !state_->preview_pane.markdown_cache->layouts.empty();
      times_.markdown_shown = measuring_;
    }
  }
  void save(quillmere::platform::SettingsStore&) override {}

 private:
  void frame_started(Clock::time_point now) {
    if (counting_ && rendered_) times_.driver_ms.push_back(std::chrono::duration<double, std::milli>(now - render_end_).count());
    counting_ = measuring_;
    frame_start_ = now;
    rendered_ = false;
  }
  void render_ended(Clock::time_point now) {
    if (counting_) {
      times_.own_ms.push_back(std::chrono::duration<double, std::milli>(now - frame_start_).count());
      ++measured_;
    }
    render_end_ = now;
    rendered_ = true;
  }

  FrameTimes& times_;
  std::unique_ptr<quillmere::shell::WindowApp> app_;
  const quillmere::native::NativeQuillmereApp* state_;
  quillmere::bench::FrameHooks hooks_;
  int measured_ = 0;
  int settle_frames_ = 0;
  bool measuring_ = false;
  bool counting_ = false;
  bool rendered_ = false;
  Clock::time_point frame_start_;
  Clock::time_point render_end_;
};

void BM_PaneFrameOnMarkdown(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  const fs::path file = markdown_fixture();
  const fs::path config = fs::temp_directory_path() / "quillmere-bench-config";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  FrameTimes times;
  for (auto _ : state) {
    times = {};
    quillmere::native::NativeRunOptions options;
    options.initial_path = file.parent_path();
    options.initial_path_is_default = false;
    auto app = quillmere::native::native_build_app(options);
    app->right_pane.right_pane_visible = true;
    app->right_pane.right_pane_shows_details = false;
    app->state.select_paths({file});
    const quillmere::native::NativeQuillmereApp* shown = app.get();
    const quillmere::Status result = quillmere::shell::run_window(
        "preview benchmark", quillmere::native::native_window_options(std::pair(1280.0f, 800.0f)),
        [&](quillmere::shell::WindowCreationContext& context) -> std::unique_ptr<quillmere::shell::WindowApp> {
          quillmere::native::NativeAppCreatorOptions creator_options;
          creator_options.initial_path_is_default = false;
          auto window = quillmere::native::native_create_app(std::move(app), creator_options, context);
          return std::make_unique<TimedWindow>(std::move(window), shown, context.interface_context, times);
        });
    if (!result || !times.markdown_shown || times.own_ms.empty()) {
      state.SkipWithError(!result ? result.error().display_text().c_str() : "the Markdown was never shown");
      return;
    }
  }
  bench::report_against_aim(state, times.own_ms, 8.0, 0.5);
  state.counters["driver_median_ms"] = bench::percentile(times.driver_ms, 0.5);
  state.counters["frames"] = static_cast<double>(times.own_ms.size());
}

}  // namespace

BENCHMARK(BM_ArchivePreviewZip100k)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchivePreviewTarGz100k)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileMarkdownParse)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneFrameOnMarkdown)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
