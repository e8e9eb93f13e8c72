#pragma once
// Shared pieces of the archive tests: a temporary folder, small file helpers
// and a runner for the outside archive tools used as oracles.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, const std::string& contents);
std::string read_file(const fs::path& path);

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Runs a program with an argument list (no shell) in `folder`.
ToolRun run_tool(const std::vector<std::string>& arguments, const fs::path& folder = {});
// The first of the names found on PATH, or none.
std::optional<std::string> find_tool(const std::vector<std::string>& names);

// Names of the regular files and folders under `root`, relative, sorted,
// folders with a trailing "/".
std::vector<std::string> tree_listing(const fs::path& root);

}  // namespace quillmere::testing
