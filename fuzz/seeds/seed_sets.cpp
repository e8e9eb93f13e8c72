/*
 * Fills corpus folders with small inputs for the archive fuzz targets. The table in all_seed_sets
 * ties a target's name to a maker, which gets the sample tree and the folder to write into, and
 * returns false when an archive could not be made. Some makers run the program's own archive
 * writers over the tree that write_sample_tree lays down, so that tree has to exist first. The
 * others use fixed random seeds or the hostile 7z headers of the tests.
 */
#include "seeds/seed_sets.h"

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "archives/cpio_archive.h"
#include "archives/rar/rar_archive.h"
#include "archives/seven_zip_archive.h"
#include "archives/tar_archive.h"
#include "archives/uu/uu_archive.h"
#include "archives/xar/xar_archive.h"
#include "archives/zip_archive.h"
#include "core/archives/seven_zip_crafting.h"

namespace quillmere::fuzz_seeds {
namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

bool rar13_seeds(const fs::path& samples, const fs::path& folder) {
  bool ok = create_rar_archive({samples / "docs"}, folder / "docs.rar").has_value();
  // The create call stands left of && so that it still runs after an earlier failure, which stays
  // recorded in ok.
  ok = create_rar_archive({samples / "one.txt"}, folder / "one.rar").has_value() && ok;
  ok = create_rar_archive({samples / "docs", samples / "one.txt"}, folder / "both.rar").has_value() && ok;
  // The same member marked as compressed, so its bytes go through the decoder.
  std::ifstream one(folder / "one.rar", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(one)), {});
  constexpr std::size_t method_offset = 7 + 20;
  // The byte to patch has index 27, so at least 28 bytes are needed. If one.rar could not be
  // opened, the string is empty and the maker ends here too.
  if (bytes.size() <= method_offset) return false;
  bytes[method_offset] = 3;
  write_text(folder / "compressed.rar", bytes);
  return ok;
}

// A size to decode (three bytes) and a seeded random stream.
bool rar13_unpack_seeds(const fs::path&, const fs::path& folder) {
  for (unsigned seed : {1u, 5u, 35u}) {
    // The standard fixes the numbers mt19937 gives for a seed, so the streams are the same on
    // every run and platform.
    std::mt19937 generator(seed);
    // The target reads the size lowest byte first: 0x10 + 0x27 * 256 = 16 + 9,984 = 10,000.
    std::string stream = {'\x10', '\x27', '\x00'};  // 10,000 bytes
    for (int i = 0; i < 8192; ++i) stream.push_back(static_cast<char>(generator()));
    write_text(folder / ("stream" + std::to_string(seed)), stream);
  }
  return true;
}

bool xar_seeds(const fs::path& samples, const fs::path& folder) {
  bool ok = create_xar_archive({samples / "docs"}, folder / "docs.xar").has_value();
  ok = create_xar_archive({samples / "one.txt"}, folder / "one.xar").has_value() && ok;
  return ok;
}

// Archive files for archive_files: one byte naming the format (its index in
// that target's table), then the archive our own writer made.
bool archive_file_seeds(const fs::path& samples, const fs::path& folder) {
  using Create = Result<std::uint64_t> (*)(const std::vector<fs::path>&, const fs::path&, ArchiveProgress);
  struct Kind {
    char selector;
    const char* name;
    Create create;
  };
  // No row has selector 1, so a row's position here is not its selector.
  const Kind kinds[] = {
      {0, "zip", &create_zip_archive}, {2, "7z", &create_7z_archive},        {3, "rar", &create_rar_archive},
      {4, "tar", &create_tar_archive}, {5, "tgz", &create_tar_gzip_archive}, {6, "cpio", &create_cpio_archive},
      {7, "xar", &create_xar_archive}, {8, "uu", &create_uu_archive},
  };
  bool ok = true;
  const fs::path made = folder / "made";
  for (const Kind& kind : kinds) {
    std::error_code ignored;
    fs::remove(made, ignored);
    // A function pointer carries no default arguments, so the progress argument that rar13_seeds
    // leaves out has to be passed here.
    ok = kind.create({samples / "docs", samples / "one.txt"}, made, {}).has_value() && ok;
    std::ifstream in(made, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The count constructor keeps the ZIP selector, a zero byte, which a C string would lose.
    write_text(folder / kind.name, std::string(1, kind.selector) + bytes);
  }
  std::error_code ignored;
  // The working archive lies in the seed folder itself and has no selector byte, so it must not
  // stay behind as an input.
  fs::remove(made, ignored);
  // An empty ZIP: the end record alone.
  write_text(folder / "empty-zip", std::string(1, '\0') + std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  return ok;
}

// The hostile 7z headers of the reader's tests: for archive_listing as they
// are, for archive_files behind the 7z selector.
bool hostile_7z_listing_seeds(const fs::path&, const fs::path& folder) {
  for (const auto& hostile : testing::hostile_seven_zips()) write_text(folder / hostile.name, hostile.bytes);
  return true;
}
bool hostile_7z_file_seeds(const fs::path&, const fs::path& folder) {
  for (const auto& hostile : testing::hostile_seven_zips()) {
    // Byte 2 has to equal the selector of the 7z row in archive_file_seeds.
    write_text(folder / (std::string("7z-") + hostile.name), std::string(1, '\x02') + hostile.bytes);
  }
  return true;
}

}  // namespace

void write_sample_tree(const fs::path& root) {
  write_text(root / "one.txt", "one small file\n");
  write_text(root / "docs" / "readme.md", "# Readme\n\nSome text, some more text.\n");
  write_text(root / "docs" / "inner" / "보고서.txt", std::string(300, 'r'));
  // Holds no file, so no write_text call creates it on the way.
  fs::create_directories(root / "docs" / "empty");
}

// Two makers share the archive_files folder and write_text replaces existing files, so their file
// names must differ: "7z" from one, "7z-" and a name from the other.
std::vector<SeedSet> all_seed_sets() {
  return {
      {"rar13_reader", &rar13_seeds},
      {"rar13_unpack", &rar13_unpack_seeds},
      {"xar_reader", &xar_seeds},
      {"archive_files", &archive_file_seeds},
      {"archive_listing", &hostile_7z_listing_seeds},
      {"archive_files", &hostile_7z_file_seeds},
  };
}

}  // namespace quillmere::fuzz_seeds
