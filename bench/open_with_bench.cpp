// Open with: the applications of a content type with 500 desktop entries
// installed for it, through GIO in the process, beside `gio mime TYPE`,
// which lists the same applications, in the same run.

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_process.h"
#include "native/dialogs/open_with.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 500;

// A private XDG data folder with the entries and their MIME cache, made
// before anything is timed and before GIO first reads the folders.
fs::path make_applications() {
  const fs::path root = fs::temp_directory_path() / ("quillmere-open-with-bench-" + std::to_string(::getpid()));
  const fs::path applications = root / "data" / "applications";
  fs::create_directories(applications);
  for (int at = 0; at < kEntries; ++at) {
    std::ofstream(applications / ("bench-viewer-" + std::to_string(at) + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=Bench Viewer " << at
        << "\nExec=true %f\nMimeType=text/x-quillmere-bench;\n";
  }
  const std::string cache = "update-desktop-database '" + applications.string() + "'";
  if (std::system(cache.c_str()) != 0) return {};
  std::ofstream(root / "sample.txt") << "x";
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (root / "data").c_str(), 1);
  return root;
}

void BM_ApplicationsOfAType(benchmark::State& state) {
  const fs::path root = make_applications();
  if (root.empty()) {
    state.SkipWithError("update-desktop-database is not installed");
    return;
  }
  std::size_t found = 0;
  quillmere::bench::compare_with_tools(
      state,
      [&] {
        return quillmere::bench::time_of([&] {
          found = quillmere::native::native_open_with_applications_for_content_type("text/x-quillmere-bench")
                      .applications.size();
          return found == static_cast<std::size_t>(kEntries);
        });
      },
      {{"gio_mime", [] { return quillmere::bench::run_program({"gio", "mime", "text/x-quillmere-bench"}); }}});
  state.counters["applications"] = static_cast<double>(found);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}
BENCHMARK(BM_ApplicationsOfAType)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
