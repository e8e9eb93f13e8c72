// Shortcuts from outside: resolving a hostile 1 MiB shell link whose item
// IDs are path-like text (the aim: within 100 ms; the offset-by-offset
// search it replaces is timed beside it), and turning Windows icons into PNG
// files beside icoutils doing the same job on the same files (the "ratio"
// counter is our time over theirs; the aim is at most 1.0):
//   BM_IcoToPng        a 256 x 256 32-bit ICO image, against icotool -x
//   BM_PeGroupToPng    a PE file's 256-pixel icon group, against
//                      wrestool -x, then icotool -x on its group file
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/app/preview_details/icon_builder.h"
#include "bench_process.h"
#include "native/preview_details/icon_decode/icon_generation.h"
#include "native/shortcuts_drag/lnk_id_list.h"
#include "native/shortcuts_drag/shell_link_reader.h"
#include "text/utf8.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace icon = quillmere::testing::icon;
namespace lnk = quillmere::testing::lnk;
using namespace quillmere::native;

const fs::path& bench_root() {
  static const fs::path root = [] {
    fs::path path = fs::temp_directory_path() / ("quillmere-shortcut-bench-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
  }();
  return root;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a pipeline of programs (each one's output into the next one's input)
// and waits for all of them; true when every one exits with 0.
bool run_pipeline(const std::vector<std::vector<std::string>>& commands) {
  std::vector<pid_t> pids;
  int input = -1;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    int pipe_fds[2] = {-1, -1};
    const bool last = i + 1 == commands.size();
    if (!last && ::pipe(pipe_fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
    if (!last) {
      posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
      posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : commands[i]) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input >= 0) ::close(input);
    if (!last) ::close(pipe_fds[1]);
    input = last ? -1 : pipe_fds[0];
    if (spawned != 0) return false;
    pids.push_back(pid);
  }
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

// [SECTION] A hostile shell link

// 1 MiB: a VistaAndAboveIDListDataBlock of 16 items, each as large as an
// item may be, of UTF-16 and 8-bit path text, with a zero unit every 2,000
// characters so that every '/' starts a text the search must try. The text
// lies under a folder that does not exist, or three levels below existing
// folders (every sixth text then needs its own look-up).
fs::path hostile_link(const std::string& segment, const std::string& name) {
  {
    std::string text;
    while (text.size() < 2000) text += segment;
    std::string item;
    for (bool wide = true;; wide = !wide) {
      const std::string chunk = wide ? lnk::utf16z(text) : text + std::string(1, '\x01');
      if (item.size() + chunk.size() > 65000) break;
      item += chunk;
    }
    std::string items;
    for (int i = 0; i < 16; ++i) items += lnk::item(item);
    lnk::put_u16(items, 0);
    const std::string bytes = lnk::header(0x80) + lnk::block(0xA000000C, items) + lnk::terminal();
    const fs::path file = bench_root() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
}

const std::string missing_folders = "/Users/ann/Documents/Projects/Quillmere/reports/2024/";
const std::string existing_folders = "/usr/share/doc/Quillmere/reports/2024/";

void BM_HostileLinkResolve(benchmark::State& state) {
  const fs::path link = state.range(0) == 0 ? hostile_link(missing_folders, "hostile-missing.lnk")
                                            : hostile_link(existing_folders, "hostile-existing.lnk");
  for (auto _ : state) {
    auto target = native_resolve_shortcut_target(link);
    if (target || target.error().message() != "unsupported Windows Shell namespace IDList target") {
      state.SkipWithError((target ? std::string("resolved") : target.error().message()).c_str());
    }
  }
  state.counters["link_MB"] = static_cast<double>(fs::file_size(link)) / (1024.0 * 1024.0);
}

// The search as the offset-by-offset loop over one item: every byte offset
// collects its own UTF-16 text, every '/' its own 8-bit run.
std::optional<fs::path> offset_by_offset_search(std::string_view payload) {
  const NativeLnkSystem& system = native_lnk_system();
  const std::size_t length = payload.size();
  for (std::size_t k = 0; k + 4 <= length; ++k) {
    std::vector<std::uint16_t> units;
    for (std::size_t at = k; at + 2 <= length; at += 2) {
      const auto unit = static_cast<std::uint16_t>(static_cast<std::uint8_t>(payload[at]) |
                                                   (static_cast<std::uint8_t>(payload[at + 1]) << 8));
      if (unit == 0) {
        if (units.size() >= 2) {
          if (auto text = native_utf16_to_utf8(units)) {
            if (auto found = native_lnk_existing_local_absolute_path_from_text(*text, system)) return found;
          }
        }
        break;
      }
      if ((unit < 0x20 && unit != 0x09) || units.size() == 4096) break;
      units.push_back(unit);
    }
  }
  for (std::size_t s = 0; s < length; ++s) {
    if (payload[s] != '/') continue;
    std::size_t e = s;
    while (e < length && static_cast<unsigned char>(payload[e]) >= 0x20 && payload[e] != 0x7F) ++e;
    const std::string_view text = payload.substr(s, e - s);
    if (!quillmere::is_valid_utf8(text)) continue;
    if (auto found = native_lnk_existing_local_absolute_path_from_text(text, system)) return found;
  }
  return std::nullopt;
}

void BM_HostileLinkOffsetByOffsetSearch(benchmark::State& state) {
  std::ifstream in(hostile_link(missing_folders, "hostile-missing.lnk"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first item's payload: header, block header, item size.
  const std::string_view item = std::string_view(bytes).substr(76 + 8 + 2);
  const std::size_t payload_size =
      static_cast<std::uint8_t>(bytes[76 + 8]) + (static_cast<std::uint8_t>(bytes[76 + 9]) << 8) - 2u;
  for (auto _ : state) {
    // All 16 items, as the walk would search them.
    for (int i = 0; i < 16; ++i) benchmark::DoNotOptimize(offset_by_offset_search(item.substr(0, payload_size)));
  }
}

// [SECTION] Icons beside icoutils

void report(benchmark::State& state, double ours, double theirs) {
  state.counters["ours_ms"] = 1000 * ours / static_cast<double>(state.iterations());
  state.counters["icoutils_ms"] = 1000 * theirs / static_cast<double>(state.iterations());
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

icon::IcoEntry large_entry() {
  const icon::Picture picture = icon::test_picture(256, 256, 16, true);
  return {256, 256, 32, icon::dib(picture, 32)};
}

NativeThumbnailRequest request_for(const fs::path& source, const std::string& name) {
  const fs::path folder = bench_root() / "cache" / "icon-256";
  return NativeThumbnailRequest{.version = std::nullopt,
                                .resource = std::nullopt,
                                .source = source,
                                .output_dir = folder,
                                .output_path = folder / (name + ".png"),
                                .size = 256,
                                .mode = NativeThumbnailMode::Icon};
}

void BM_IcoToPng(benchmark::State& state) {
  const fs::path ico = bench_root() / "large.ico";
  std::ofstream(ico, std::ios::binary) << icon::ico({large_entry()});
  const fs::path theirs_png = bench_root() / "icotool.png";
  const NativeThumbnailRequest request = request_for(ico, "large.ico.index-0");
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto png = generate_ico_index_png(request, 0);
    const double mine = seconds_since(start);
    if (!png) state.SkipWithError(png.error().message().c_str());
    start = std::chrono::steady_clock::now();
    if (!run_pipeline({{"icotool", "-x", "-i", "1", "-o", theirs_png.string(), ico.string()}})) {
      state.SkipWithError("icotool failed (is icoutils installed?)");
    }
    theirs += seconds_since(start);
    ours += mine;
    state.SetIterationTime(mine);
  }
  report(state, ours, theirs);
}

void BM_PeGroupToPng(benchmark::State& state) {
  const fs::path ico = bench_root() / "group.ico";
  std::ofstream(ico, std::ios::binary) << icon::ico({large_entry()});
  const fs::path rc = bench_root() / "group.rc";
  std::ofstream(rc) << "APPICON ICON \"" << ico.string() << "\"\n";
  const fs::path object = bench_root() / "group.o";
  const fs::path program = bench_root() / "group.exe";
  if (!run_pipeline(
          {{"x86_64-w64-mingw32-windres", "--preprocessor=cat", rc.string(), "-O", "coff", "-o", object.string()}}) ||
      !run_pipeline({{"x86_64-w64-mingw32-ld", "-e", "0", "-o", program.string(), object.string()}})) {
    state.SkipWithError("windres and ld (binutils-mingw-w64-x86-64) are needed");
    return;
  }
  const fs::path theirs_png = bench_root() / "wrestool.png";
  const fs::path group_ico = bench_root() / "wrestool-group.ico";
  const NativeThumbnailRequest request = request_for(program, "group.exe.pe-icon-index-0");
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto png = generate_pe_icon_group_png(request, 0);
    const double mine = seconds_since(start);
    if (!png) state.SkipWithError(png.error().message().c_str());
    start = std::chrono::steady_clock::now();
    // icotool reads no pipe (it seeks), so wrestool's group goes through a file.
    if (!run_pipeline({{"wrestool", "-x", "-t", "14", "-n", "APPICON", "-o", group_ico.string(), program.string()}}) ||
        !run_pipeline({{"icotool", "-x", "-w", "256", "-o", theirs_png.string(), group_ico.string()}})) {
      state.SkipWithError("wrestool or icotool failed (is icoutils installed?)");
    }
    theirs += seconds_since(start);
    ours += mine;
    state.SetIterationTime(mine);
  }
  report(state, ours, theirs);
}

}  // namespace

// Argument 0: under a missing folder; 1: below existing folders.
BENCHMARK(BM_HostileLinkResolve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HostileLinkOffsetByOffsetSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IcoToPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_PeGroupToPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
