// Creating and extracting a ZIP and a TAR.GZ of about 200 MB of mixed files
// (text, incompressible data, a few large files, nested folders), each run
// beside bsdtar doing the same job on the same data. The "ratio" counter is
// our time over bsdtar's; the aim is at most 1.10.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archives/plans/archive_plans.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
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
    for (int i = 0; i < 1200; ++i) write(top / ("t" + std::to_string(i % 20)) / ("doc" + std::to_string(i) + ".txt"), text_bytes(100000));
    for (int i = 0; i < 800; ++i) write(top / ("b" + std::to_string(i % 20)) / ("img" + std::to_string(i) + ".jpg"), random_bytes(50000));
    for (int i = 0; i < 10; ++i) {
      write(top / "large" / ("big" + std::to_string(i) + ".bin"), i % 2 ? random_bytes(6 << 20) : text_bytes(6 << 20));
    }
    for (int i = 0; i < 400; ++i) write(top / "small" / ("s" + std::to_string(i)), std::string(i % 7, 'x'));
    return top;
  }();
  return tree;
}

int run_program(const std::vector<std::string>& arguments, const fs::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = -1;
  if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, double ours, double theirs) {
  state.counters["ours_s"] = ours / static_cast<double>(state.iterations());
  state.counters["bsdtar_s"] = theirs / static_cast<double>(state.iterations());
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

template <class Plan>
void create_benchmark(benchmark::State& state, const std::vector<std::string>& bsdtar_flags, const char* their_name) {
  const fs::path& tree = source_tree();
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    auto plan = Plan::for_sources(std::vector{tree});
    if (!plan) state.SkipWithError("planning failed");
    auto start = std::chrono::steady_clock::now();
    auto written = plan->execute();
    const double mine = seconds_since(start);
    if (!written) state.SkipWithError(written.error().message().c_str());

    const fs::path their_archive = bench_root() / their_name;
    std::vector<std::string> command{"bsdtar"};
    command.insert(command.end(), bsdtar_flags.begin(), bsdtar_flags.end());
    command.push_back(their_archive.string());
    command.push_back(tree.filename().string());
    start = std::chrono::steady_clock::now();
    if (run_program(command, tree.parent_path()) != 0) state.SkipWithError("bsdtar failed");
    const double bsdtar = seconds_since(start);

    state.SetIterationTime(mine);
    ours += mine;
    theirs += bsdtar;
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(plan->destination)) / 1e6;
    fs::remove(plan->destination);
    fs::remove(their_archive);
  }
  report(state, ours, theirs);
}

template <class CreatePlan, class ExtractPlan>
void extract_benchmark(benchmark::State& state, const std::vector<std::string>& bsdtar_flags) {
  const fs::path& tree = source_tree();
  auto made = CreatePlan::for_sources(std::vector{tree});
  if (!made || !made->execute()) {
    state.SkipWithError("could not make the archive");
    return;
  }
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    auto plan = ExtractPlan::for_archive(made->destination);
    if (!plan) state.SkipWithError("planning failed");
    auto start = std::chrono::steady_clock::now();
    auto count = plan->execute();
    const double mine = seconds_since(start);
    if (!count) state.SkipWithError(count.error().message().c_str());

    const fs::path their_folder = bench_root() / "bsdtar-out";
    fs::create_directories(their_folder);
    std::vector<std::string> command{"bsdtar"};
    command.insert(command.end(), bsdtar_flags.begin(), bsdtar_flags.end());
    command.push_back(made->destination.string());
    start = std::chrono::steady_clock::now();
    if (run_program(command, their_folder) != 0) state.SkipWithError("bsdtar failed");
    const double bsdtar = seconds_since(start);

    state.SetIterationTime(mine);
    ours += mine;
    theirs += bsdtar;
    fs::remove_all(plan->destination);
    fs::remove_all(their_folder);
  }
  fs::remove(made->destination);
  report(state, ours, theirs);
}

void BM_ZipCreate(benchmark::State& state) {
  create_benchmark<quillmere::ZipArchivePlan>(state, {"--format", "zip", "--options", "zip:compression-level=6", "-cf"},
                                              "bsdtar.zip");
}
void BM_TarGzipCreate(benchmark::State& state) {
  create_benchmark<quillmere::TarGzipArchivePlan>(state, {"-czf"}, "bsdtar.tar.gz");
}
void BM_ZipExtract(benchmark::State& state) {
  extract_benchmark<quillmere::ZipArchivePlan, quillmere::ZipExtractPlan>(state, {"-xf"});
}
void BM_TarGzipExtract(benchmark::State& state) {
  extract_benchmark<quillmere::TarGzipArchivePlan, quillmere::TarGzipExtractPlan>(state, {"-xzf"});
}

BENCHMARK(BM_ZipCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZipExtract)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TarGzipCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TarGzipExtract)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(bench_root(), ec);
  return 0;
}
