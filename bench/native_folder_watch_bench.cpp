// A folder of 100,000 files that changes by 1,000 files a second for ten
// seconds while the window's frame logic runs every 16 ms: how long the frame
// logic takes (median, 95th percentile, worst) and whether the entries shown
// at the end are exactly the folder's content (final_state_matches 1). The
// folder is made and first listed before timing starts.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "native/app/native_quillmere_app.h"

namespace fs = std::filesystem;
using namespace quillmere;
using namespace quillmere::native;
using namespace std::chrono_literals;
namespace bench = quillmere::bench;

namespace {

// The frame logic's 95th percentile is judged against 8 ms, the frame time
// above which the program's frame timer reports a slow frame.
constexpr double kAimMs = 8;

// A frame of a window that is not there: the frame logic only sets the title
// and asks for repaints.
class HeadlessFrame final : public shell::WindowFrame {
 public:
  shell::InputEventList& events() override { return events_; }
  void request_repaint() override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
  void set_title(const std::string&) override {}
  void set_fullscreen(bool) override {}
  void set_maximized(bool) override {}
  void close() override {}
  std::optional<std::string> clipboard_text() override { return std::nullopt; }
  bool set_clipboard_text(const std::string&) override { return false; }
  float inner_width() const override { return 1680; }
  float inner_height() const override { return 1000; }
  float scale_factor() const override { return 1; }

 private:
  shell::InputEventList events_;
};

void touch(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

std::string name_of(const char* prefix, std::size_t n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%06zu.txt", prefix, n);
  return buffer;
}

void BM_WatchedFolderOf100000FilesChanging1000PerSecond(benchmark::State& state) {
  constexpr std::size_t kFiles = 100'000;
  constexpr auto kChurn = 10s;
  constexpr std::size_t kChangesPerTick = 10;  // every 10 ms
  std::string pattern = (fs::temp_directory_path() / "quillmere-bench-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  for (std::size_t i = 0; i < kFiles; ++i) touch(folder / name_of("f", i));

  for (auto _ : state) {
    auto loaded = NativeQuillmereState::load(folder);
    if (!loaded) {
      state.SkipWithError("listing failed");
      break;
    }
    NativeQuillmereApp app(std::move(*loaded), std::chrono::steady_clock::now());
    app.restart_current_folder_watcher();
    HeadlessFrame frame;

    // Creates, deletes and renames in turn: 1,000 changes a second.
    std::atomic<bool> churning = true;
    std::thread churn([&] {
      std::size_t created = 0, removed = 0, renamed = kFiles / 2;
      auto next_tick = std::chrono::steady_clock::now();
      const auto end = next_tick + kChurn;
      while (std::chrono::steady_clock::now() < end) {
        for (std::size_t k = 0; k < kChangesPerTick; ++k) {
          switch (k % 3) {
            case 0:
              touch(folder / name_of("n", created++));
              break;
            case 1:
              fs::remove(folder / name_of("f", removed++));
              break;
            default: {
              std::error_code error;
              fs::rename(folder / name_of("f", renamed), folder / name_of("r", renamed), error);
              ++renamed;
            }
          }
        }
        next_tick += 10ms;
        std::this_thread::sleep_until(next_tick);
      }
      churning = false;
    });

    std::vector<double> frame_ms;
    auto settle_end = std::chrono::steady_clock::time_point::max();
    auto next_frame = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < settle_end) {
      const auto start = std::chrono::steady_clock::now();
      app.run_frame_logic(frame);
      frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (!churning && settle_end == std::chrono::steady_clock::time_point::max()) {
        settle_end = std::chrono::steady_clock::now() + 3s;  // the last events and listing
      }
      next_frame += 16ms;
      std::this_thread::sleep_until(next_frame);
    }
    churn.join();

    std::set<fs::path> shown;
    for (const auto& entry : app.state.entries) shown.insert(entry.path());
    std::set<fs::path> on_disk;
    for (const auto& item : fs::directory_iterator(folder)) on_disk.insert(item.path());
    const bool matches = shown == on_disk && shown.size() == app.state.entries.size();

    bench::report_against_aim(state, frame_ms, kAimMs, 0.95);
    state.counters["frames"] = static_cast<double>(frame_ms.size());
    state.counters["max_ms"] = bench::percentile(frame_ms, 1.0);
    state.counters["entries_shown"] = static_cast<double>(app.state.entries.size());
    state.counters["items_on_disk"] = static_cast<double>(on_disk.size());
    state.counters["final_state_matches"] = matches ? 1 : 0;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace

BENCHMARK(BM_WatchedFolderOf100000FilesChanging1000PerSecond)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
