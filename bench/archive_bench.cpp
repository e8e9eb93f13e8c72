// Creating and extracting a ZIP, a NUPKG, a TAR.GZ and a 7z of about 200 MB
// of mixed files (text, incompressible data, a few large files, nested
// folders), each run beside the outside tools doing the same job on the same
// data: bsdtar, and for 7z 7-Zip's own 7zz first and bsdtar beside it. Our
// runs get the pool the window's archive job lends: one thread a core this
// process may use, at most 8 ("threads" counter). The "ratio" counter is our
// median time over the first tool's ("ratio_bsdtar" over bsdtar's after
// 7zz). Aims on 8 cores: creation at most 0.4, ZIP extraction at most 0.5,
// TAR.GZ extraction at most 0.7; on 2 cores (`taskset -c 0,1`) creation at
// most 1.0; every archive at most 1.02 times the tool's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "archives/plans/archive_plans.h"
#include "bench_process.h"
#include "platform/worker_pool.h"

namespace {

namespace fs = std::filesystem;
namespace bench = quillmere::bench;
using quillmere::ArchiveFormat;

const fs::path& bench_root() {
  static const fs::path root = [] {
    fs::path path = fs::temp_directory_path() / ("quillmere-archive-bench-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
  }();
  return root;
}

// 200 MB: 1,200 text files of 100 KB, 800 random files of 50 KB, 10 of 6 MB
// (half text, half random) and 400 empty or tiny files, in 20 folders.
const fs::path& source_tree() {
  static const fs::path tree = [] {
    const fs::path top = bench_root() / "mixed";
    std::mt19937_64 random(42);
    auto random_bytes = [&](std::size_t size) {
      std::string bytes(size, '\0');
      for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t v = random();
        std::memcpy(bytes.data() + i, &v, 8);
      }
      return bytes;
    };
    const char* words[] = {"archive", "folder", "quill", "report", "the", "of", "and", "data", "2026", "line"};
    auto text_bytes = [&](std::size_t size) {
      std::string text;
      text.reserve(size + 16);
      while (text.size() < size) {
        text += words[random() % 10];
        text += (random() % 12 == 0) ? '\n' : ' ';
      }
      text.resize(size);
      return text;
    };
    auto write = [&](const fs::path& path, const std::string& bytes) {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << bytes;
    };
    // Names appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
    // on "literal" + string.
    auto numbered = [](const char* stem, int n, const char* extension = "") {
      return std::string(stem).append(std::to_string(n)).append(extension);
    };
    for (int i = 0; i < 1200; ++i) write(top / numbered("t", i % 20) / numbered("doc", i, ".txt"), text_bytes(100000));
    for (int i = 0; i < 800; ++i) write(top / numbered("b", i % 20) / numbered("img", i, ".jpg"), random_bytes(50000));
    for (int i = 0; i < 10; ++i) {
      write(top / "large" / numbered("big", i, ".bin"), i % 2 ? random_bytes(6 << 20) : text_bytes(6 << 20));
    }
    for (int i = 0; i < 400; ++i) write(top / "small" / numbered("s", i), std::string(i % 7, 'x'));
    return top;
  }();
  return tree;
}

// The threads the window's archive job lends, made once for the whole run.
quillmere::ArchiveWorkers lent_workers() {
  static quillmere::platform::WorkerPool pool(quillmere::platform::WorkerPool::default_thread_count());
  return {pool.thread_count(), [](std::function<void()> task) { pool.submit(std::move(task)); }};
}

template <class Plan>
quillmere::Result<std::uint64_t> execute_on_lent_threads(const Plan& plan) {
  static const quillmere::CancelFlag never{false};
  return plan.execute(never, quillmere::ProgressCallback{}, lent_workers());
}

// Processor time (user and system, every thread) used so far by this process
// or by its waited-for children, in seconds.
double cpu_seconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The mean processor time of each side's runs: on a loaded machine the
// threads' wall time says little, their processor time still does.
struct CpuTimes {
  struct Side {
    double seconds = 0;
    int runs = 0;
    double mean_ms() const { return runs > 0 ? 1e3 * seconds / runs : 0; }
  };
  Side ours;
  double ours_job_thread = 0;  // the part no lent thread can take: the walk, the writing in order
  std::vector<Side> tools;

  explicit CpuTimes(std::size_t tool_count) : tools(tool_count) {}

  // `tool` is the outside tool's index, or nothing for our run.
  template <class Run>
  bench::TimedRun measure(std::optional<std::size_t> tool, Run&& run) {
    const int who = tool ? RUSAGE_CHILDREN : RUSAGE_SELF;
    const double before = cpu_seconds(who);
    const double job_thread_before = cpu_seconds(RUSAGE_THREAD);
    bench::TimedRun seconds = run();
    Side& side = tool ? tools[*tool] : ours;
    side.seconds += cpu_seconds(who) - before;
    ++side.runs;
    if (!tool) ours_job_thread += cpu_seconds(RUSAGE_THREAD) - job_thread_before;
    return seconds;
  }
  // "<tool>_cpu_ms" for each tool; "cpu_ratio" ours over the first tool's,
  // "cpu_ratio_<tool>" over each later one's.
  void report(benchmark::State& state, const std::vector<std::string>& names) const {
    if (ours.runs == 0) return;
    state.counters["ours_cpu_ms"] = ours.mean_ms();
    state.counters["ours_job_thread_cpu_ms"] = 1e3 * ours_job_thread / ours.runs;
    for (std::size_t t = 0; t < tools.size(); ++t) {
      if (tools[t].runs == 0) continue;
      state.counters[names[t] + "_cpu_ms"] = tools[t].mean_ms();
      state.counters[t == 0 ? std::string("cpu_ratio") : "cpu_ratio_" + names[t]] =
          tools[t].seconds > 0 ? ours.mean_ms() / tools[t].mean_ms() : 0;
    }
  }
};

// True for a count; an error's message goes to standard error.
bool succeeded(const quillmere::Result<std::uint64_t>& count) {
  if (!count) std::fprintf(stderr, "%s\n", count.error().message().c_str());
  return count.has_value();
}

// An outside program making the same archive: its arguments before the
// archive's path (the source folder's name follows it, run beside it).
struct CreatingTool {
  std::string name;
  std::vector<std::string> arguments;
  std::string archive_name;
};

// An outside program extracting the archive into the folder it runs in: the
// archive's path is appended to `arguments`.
struct ExtractingTool {
  std::string name;
  std::vector<std::string> arguments;
};

// Creates with our plan and with each tool, each archive removed after its run.
template <class Plan>
void create_benchmark(benchmark::State& state, const std::vector<CreatingTool>& creating_tools,
                      const bench::ComparisonSteps& steps = {}) {
  const fs::path& tree = source_tree();
  double archive_mb = 0;
  std::vector<double> their_archive_mb(creating_tools.size());
  CpuTimes cpu(creating_tools.size());
  auto ours = [&]() -> bench::TimedRun {
    auto plan = Plan::for_sources(std::vector{tree});
    if (!plan) return std::nullopt;
    bench::TimedRun seconds = cpu.measure(
        std::nullopt, [&] { return bench::time_of([&] { return succeeded(execute_on_lent_threads(*plan)); }); });
    std::error_code error;
    archive_mb = static_cast<double>(fs::file_size(plan->destination, error)) / 1e6;
    fs::remove(plan->destination, error);
    return seconds;
  };
  std::vector<bench::OutsideTool> tools;
  std::vector<std::string> names;
  for (std::size_t t = 0; t < creating_tools.size(); ++t) {
    names.push_back(creating_tools[t].name);
    tools.push_back({creating_tools[t].name, [&, t]() -> bench::TimedRun {
                       const CreatingTool& tool = creating_tools[t];
                       const fs::path their_archive = bench_root() / tool.archive_name;
                       std::vector<std::string> command = tool.arguments;
                       command.push_back(their_archive.string());
                       command.push_back(tree.filename().string());
                       bench::TimedRun seconds = cpu.measure(
                           t, [&] { return bench::run_program(command, {.working_folder = tree.parent_path()}); });
                       std::error_code error;
                       their_archive_mb[t] = static_cast<double>(fs::file_size(their_archive, error)) / 1e6;
                       fs::remove(their_archive, error);
                       return seconds;
                     }});
  }
  bench::compare_with_tools(state, ours, tools, steps);
  state.counters["archive_MB"] = archive_mb;
  // The aim: at most 1.02, our archive beside each tool's at the same level.
  for (std::size_t t = 0; t < tools.size(); ++t) {
    state.counters[t == 0 ? std::string("size_ratio") : "size_ratio_" + names[t]] =
        their_archive_mb[t] > 0 ? archive_mb / their_archive_mb[t] : 0;
  }
  state.counters["threads"] = static_cast<double>(lent_workers().threads);
  cpu.report(state, names);
}

// Extracts one archive, made before timing starts, with our plan and with
// each tool, each output removed after its run.
template <class CreatePlan, class ExtractPlan>
void extract_benchmark(benchmark::State& state, const std::vector<ExtractingTool>& extracting_tools) {
  const fs::path& tree = source_tree();
  auto made = CreatePlan::for_sources(std::vector{tree});
  if (!made || !execute_on_lent_threads(*made)) {
    state.SkipWithError("could not make the archive");
    return;
  }
  CpuTimes cpu(extracting_tools.size());
  auto ours = [&]() -> bench::TimedRun {
    auto plan = ExtractPlan::for_archive(made->destination);
    if (!plan) return std::nullopt;
    bench::TimedRun seconds = cpu.measure(
        std::nullopt, [&] { return bench::time_of([&] { return succeeded(execute_on_lent_threads(*plan)); }); });
    std::error_code error;
    fs::remove_all(plan->destination, error);
    return seconds;
  };
  std::vector<bench::OutsideTool> tools;
  std::vector<std::string> names;
  for (std::size_t t = 0; t < extracting_tools.size(); ++t) {
    names.push_back(extracting_tools[t].name);
    tools.push_back({extracting_tools[t].name, [&, t]() -> bench::TimedRun {
                       const fs::path their_folder = bench_root() / (extracting_tools[t].name + "-out");
                       fs::create_directories(their_folder);
                       std::vector<std::string> command = extracting_tools[t].arguments;
                       command.push_back(made->destination.string());
                       bench::TimedRun seconds = cpu.measure(
                           t, [&] { return bench::run_program(command, {.working_folder = their_folder}); });
                       std::error_code error;
                       fs::remove_all(their_folder, error);
                       return seconds;
                     }});
  }
  bench::compare_with_tools(state, ours, tools);
  state.counters["threads"] = static_cast<double>(lent_workers().threads);
  cpu.report(state, names);
  std::error_code error;
  fs::remove(made->destination, error);
}

const CreatingTool kBsdtarZip{
    "bsdtar", {"bsdtar", "--format", "zip", "--options", "zip:compression-level=6", "-cf"}, "bsdtar.zip"};

// 7-Zip's own tool and bsdtar, both with LZMA2 at level 6 as ours. 7zz's
// other settings are its defaults: its threads, and one solid block where
// ours keeps a stream a file.
const std::vector<CreatingTool> kSevenZipCreators{
    {"7zz", {"7zz", "a", "-t7z", "-m0=lzma2", "-mx=6", "-bd", "-bso0"}, "7zz.7z"},
    {"bsdtar",
     {"bsdtar", "--format", "7zip", "--options", "7zip:compression=lzma2,7zip:compression-level=6", "-cf"},
     "bsdtar.7z"},
};

void BM_ZipCreate(benchmark::State& state) { create_benchmark<quillmere::ZipArchivePlan>(state, {kBsdtarZip}); }
void BM_NuPkgCreate(benchmark::State& state) {
  CreatingTool bsdtar = kBsdtarZip;
  bsdtar.archive_name = "bsdtar.nupkg";
  create_benchmark<quillmere::NuPkgArchivePlan>(state, {bsdtar});
}
void BM_TarGzipCreate(benchmark::State& state) {
  create_benchmark<quillmere::TarGzipArchivePlan>(state, {{"bsdtar", {"bsdtar", "-czf"}, "bsdtar.tar.gz"}});
}
void BM_SevenZipCreate(benchmark::State& state) {
  // A single-threaded LZMA2 run of the fixture takes minutes: no untimed
  // first runs, and two timed ones.
  create_benchmark<quillmere::SevenZipArchivePlan>(state, kSevenZipCreators,
                                                   {.before_each = {}, .after_each = {}, .warm_up = false});
}
void BM_ZipExtract(benchmark::State& state) {
  extract_benchmark<quillmere::ZipArchivePlan, quillmere::ZipExtractPlan>(state, {{"bsdtar", {"bsdtar", "-xf"}}});
}
void BM_TarGzipExtract(benchmark::State& state) {
  extract_benchmark<quillmere::TarGzipArchivePlan, quillmere::TarGzipExtractPlan>(state,
                                                                                  {{"bsdtar", {"bsdtar", "-xzf"}}});
}
// Our archive read back by 7zz and by bsdtar.
void BM_SevenZipExtract(benchmark::State& state) {
  extract_benchmark<quillmere::SevenZipArchivePlan, quillmere::SevenZipExtractPlan>(
      state, {{"7zz", {"7zz", "x", "-y", "-bd", "-bso0"}}, {"bsdtar", {"bsdtar", "-xf"}}});
}

BENCHMARK(BM_ZipCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZipExtract)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NuPkgCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TarGzipCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TarGzipExtract)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SevenZipCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SevenZipExtract)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(bench_root(), ec);
  return 0;
}
