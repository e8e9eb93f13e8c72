// Files on the desktop's clipboard: reading a list of 100,000 files that
// another program (xclip) owns, into the window's clipboard payload, beside
// xclip reading the same list. Needs a display:
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" build-release/bench/clipboard_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "native/shortcuts_drag/x11_system_pasteboard.h"
#include "paths/file_url.h"

using namespace quillmere;
using namespace quillmere::native;

namespace {

// Times reading a clipboard list of 100,000 file URLs in two benchmarks fed by the same generated
// text. The first has an xclip child own the clipboard, waits until the pasteboard sees the
// change, then times our asynchronous read in turn with `xclip -o`. The second hands the text
// straight to the payload conversion. Both count a run as good only when the payload holds all the
// URLs.
constexpr std::size_t file_count = 100'000;

// xclip owning the clipboard with `list` as text/uri-list until the end.
class XclipOwner {
 public:
  explicit XclipOwner(const std::string& list) {
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // `-quiet` keeps xclip in the foreground, so the spawned pid is the process that owns the
    // selection and the one the destructor must stop.
    std::vector<std::string> arguments{"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", "text/uri-list"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    std::size_t written = 0;
    // The list is far larger than a pipe holds, so writes may be partial and block until xclip
    // reads. Without a child there is no reader left, and a write would raise SIGPIPE.
    while (pid_ > 0 && written < list.size()) {
      const ssize_t n = ::write(input[1], list.data() + written, list.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    ::close(input[1]);
  }
  ~XclipOwner() {
    // The guard matters beyond tidiness: `kill` with -1 would signal every process we may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

std::string hundred_thousand_files() {
  std::string list;
  for (std::size_t i = 0; i < file_count; ++i) {
    const std::string path = "/home/user/Pictures/Holiday 2023/IMG_" + std::to_string(100000 + i) + " (edited).jpg";
    list += file_url_from_path(path);
    // text/uri-list ends each line with CRLF.
    list += "\r\n";
  }
  return list;
}

void BM_ReadClipboardOf100kFilesBesideXclip(benchmark::State& state) {
  std::unique_ptr<NativeSystemPasteboard> pasteboard = native_open_x11_system_pasteboard();
  if (!pasteboard) {
    state.SkipWithError("no display");
    return;
  }
  const std::string list = hundred_thousand_files();
  // Read before xclip starts; read later, it could already include the change and the wait below
  // would run its full 500 × 10 ms = 5 s.
  const std::uint64_t before = pasteboard->change_count();
  XclipOwner owner(list);
  for (int i = 0; i < 500 && pasteboard->change_count() == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!owner.started() || pasteboard->change_count() == before) {
    state.SkipWithError("xclip did not take the clipboard");
    return;
  }

  const auto ours = [&] {
    return bench::time_of([&] {
      std::promise<NativePasteboardReadResult> outcome;
      // The callback refers to the local promise, which stays alive because `get()` blocks until
      // the result is set. The timed span therefore runs from the request to the delivered
      // payload.
      pasteboard->read_files([&](NativePasteboardReadResult result) { outcome.set_value(std::move(result)); });
      NativePasteboardReadResult payload = outcome.get_future().get();
      return payload && *payload && (*payload)->urls.size() == file_count;
    });
  };
  bench::compare_with_tools(
      state, ours, {{"xclip_o", [] {
                       return bench::run_program({"xclip", "-o", "-selection", "clipboard", "-t", "text/uri-list"});
                     }}});
  state.counters["list_mib"] = static_cast<double>(list.size()) / (1 << 20);
}
BENCHMARK(BM_ReadClipboardOf100kFilesBesideXclip)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The part of the read that is ours alone: the list, once it has arrived, made
// into the payload (no display needed).
void BM_PayloadOfAListOf100kFiles(benchmark::State& state) {
  const std::string list = hundred_thousand_files();
  for (auto _ : state) {
    NativePasteboardReadResult payload = native_pasteboard_payload_from_read(
        platform::ClipboardReadResult{std::optional<platform::ClipboardData>{{"text/uri-list", list}}});
    if (!payload || !*payload || (*payload)->urls.size() != file_count) state.SkipWithError("the list was not read");
    benchmark::DoNotOptimize(payload);
  }
}
// All the work happens in this process, so the library's own clock and iteration count serve here.
BENCHMARK(BM_PayloadOfAListOf100kFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
