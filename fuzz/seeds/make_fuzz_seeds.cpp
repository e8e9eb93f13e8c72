// Writes seed inputs for every fuzz target into <folder>/<target name>/,
// made by the system's own archive writers from a small sample tree.
//
//   make_fuzz_seeds build-fuzz/seeds

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "seeds/seed_sets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  const std::filesystem::path samples = out / "samples";
  std::filesystem::remove_all(samples, ec);
  quillmere::fuzz_seeds::write_sample_tree(samples);
  int failures = 0;
  for (const auto& set : quillmere::fuzz_seeds::all_seed_sets()) {
    const std::filesystem::path folder = out / set.target;
    std::filesystem::create_directories(folder, ec);
    if (!set.make(samples, folder)) {
      std::fprintf(stderr, "make_fuzz_seeds: seeds of %s failed\n", set.target);
      ++failures;
    }
  }
  std::filesystem::remove_all(samples, ec);
  return failures == 0 ? 0 : 1;
}
