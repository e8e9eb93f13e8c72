#include "seeds/seed_sets.h"

#include <fstream>
#include <string>

#include "archives/rar/rar_archive.h"
#include "archives/xar/xar_archive.h"

namespace quillmere::fuzz_seeds {
namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

bool rar13_seeds(const fs::path& samples, const fs::path& folder) {
  bool ok = create_rar_archive({samples / "docs"}, folder / "docs.rar").has_value();
  ok = create_rar_archive({samples / "one.txt"}, folder / "one.rar").has_value() && ok;
  ok = create_rar_archive({samples / "docs", samples / "one.txt"}, folder / "both.rar").has_value() && ok;
  return ok;
}

bool xar_seeds(const fs::path& samples, const fs::path& folder) {
  bool ok = create_xar_archive({samples / "docs"}, folder / "docs.xar").has_value();
  ok = create_xar_archive({samples / "one.txt"}, folder / "one.xar").has_value() && ok;
  return ok;
}

}  // namespace

void write_sample_tree(const fs::path& root) {
  write_text(root / "one.txt", "one small file\n");
  write_text(root / "docs" / "readme.md", "# Readme\n\nSome text, some more text.\n");
  write_text(root / "docs" / "inner" / "보고서.txt", std::string(300, 'r'));
  fs::create_directories(root / "docs" / "empty");
}

std::vector<SeedSet> all_seed_sets() {
  return {
      {"rar13_reader", &rar13_seeds},
      {"xar_reader", &xar_seeds},
  };
}

}  // namespace quillmere::fuzz_seeds
