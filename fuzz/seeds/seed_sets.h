#pragma once
// The seed makers of the fuzz targets: each writes a few small inputs for
// one target into its folder.

#include <filesystem>
#include <vector>

namespace quillmere::fuzz_seeds {

// A few files and folders (nested, empty, non-ASCII names) to archive.
void write_sample_tree(const std::filesystem::path& root);

struct SeedSet {
  const char* target;  // the fuzz target's name (fuzz/<name>_fuzz.cpp)
  bool (*make)(const std::filesystem::path& samples, const std::filesystem::path& folder);
};

std::vector<SeedSet> all_seed_sets();

}  // namespace quillmere::fuzz_seeds
