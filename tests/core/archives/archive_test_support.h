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

namespace quillmere::testing {

// One member of an archive built for a test, possibly hostile.
struct CraftedEntry {
  enum Type { File, Folder, Symlink, Hardlink };
  CraftedEntry(std::string entry_name, std::string entry_data = {}, Type entry_type = File, std::string target = {})
      : name(std::move(entry_name)), data(std::move(entry_data)), type(entry_type), link_target(std::move(target)) {}

  std::string name;
  std::string data;
  Type type;
  std::string link_target;
};

// Writes `entries` with libarchive in the given format ("zip", "pax",
// "7zip", "cpio_newc"), optionally through gzip, exactly as named.
void craft_archive(const fs::path& path, const std::string& format, const std::vector<CraftedEntry>& entries,
                   bool gzip = false);

// The process mask, for checking the modes of extracted items.
unsigned current_umask();

// The size of one raw Deflate (zlib, no wrapper) of `data` at `level`, as a
// ZIP member holds it.
std::size_t raw_deflate_size(const std::string& data, int level);

// A raw LZMA1 stream of `text` (64 KiB dictionary, no end marker), as 7z and
// ZIP store it, with the five property bytes of its coder.
struct Lzma1Stream {
  std::string packed;
  std::string properties;
};
Lzma1Stream lzma1_stream_of(const std::string& text);

}  // namespace quillmere::testing
