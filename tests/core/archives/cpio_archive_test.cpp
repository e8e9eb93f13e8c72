/*
 * Checks cpio packing and unpacking from both sides. Archives written by CpioArchivePlan are read
 * back by a small parser of raw header bytes and then by the cpio tool, while CpioExtractPlan is
 * fed archives from that tool and ones put together here with encode_cpio_header. Extraction goes
 * to a folder beside the archive, named after it without its extension. The steps that need the
 * cpio tool are skipped when it is not installed.
 */
#include "archives/cpio_archive.h"

#include <gtest/gtest.h>

#include "archives/plans/archive_plans.h"
#include "core/archives/archive_test_support.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::find_tool;
using testing::read_file;
using testing::run_tool;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

// The newc headers of an archive, read field by field without our reader.
struct RawCpioEntry {
  std::string name;
  unsigned long fields[13];
};

// A header is 110 bytes: six of magic, then 13 fields of eight hex digits, so field i starts at 6
// + 8 * i.
std::vector<RawCpioEntry> raw_cpio_entries(const std::string& bytes) {
  std::vector<RawCpioEntry> entries;
  std::size_t at = 0;
  while (at + 110 <= bytes.size()) {
    RawCpioEntry entry{};
    EXPECT_EQ(bytes.substr(at, 6), "070701");
    for (int i = 0; i < 13; ++i) entry.fields[i] = std::stoul(bytes.substr(at + 6 + 8 * i, 8), nullptr, 16);
    const std::size_t name_size = entry.fields[11];
    // The stored name size counts the closing NUL, which is left out here.
    entry.name = bytes.substr(at + 110, name_size - 1);
    // Header plus name is padded to a multiple of four, and so is the data after it. For "photos"
    // at offset 0, 110 + 7 = 117 becomes 120.
    at = (at + 110 + name_size + 3) & ~std::size_t{3};
    at = (at + entry.fields[6] + 3) & ~std::size_t{3};
    entries.push_back(entry);
    // Stop here, since bytes after the trailer need not be a header.
    if (entry.name == "TRAILER!!!") break;
  }
  return entries;
}

// Indexes into RawCpioEntry::fields, so the order must stay that of the header. The parser's bare
// 11 and 6 are kNameSize and kSize.
enum { kIno, kMode, kUid, kGid, kNlink, kMtime, kSize, kDevMajor, kDevMinor, kRdevMajor, kRdevMinor, kNameSize, kCheck };

TEST(CpioArchive, HeadersCarryTheInodeCounterFixedModesAndZeros) {
  TempFolder tmp;
  // b.jpg is created before a.jpg, yet a.jpg is expected first in the archive.
  write_file(tmp / "x" / "photos" / "b.jpg", "bbbbb");
  write_file(tmp / "x" / "photos" / "a.jpg", "a");
  write_file(tmp / "x" / "notes.txt", "notes");
  auto plan = CpioArchivePlan::for_sources(std::vector{tmp / "x" / "photos", tmp / "x" / "notes.txt"});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->destination, tmp / "x" / "Archive.cpio");
  // The count is that of the two sources, not of the four entries written for them.
  ASSERT_EQ(plan->execute(), 2u);

  const auto entries = raw_cpio_entries(read_file(plan->destination));
  ASSERT_EQ(entries.size(), 5u);
  const char* names[] = {"photos", "photos/a.jpg", "photos/b.jpg", "notes.txt", "TRAILER!!!"};
  const unsigned long modes[] = {040755, 0100644, 0100644, 0100644, 0};
  const unsigned long links[] = {2, 1, 1, 1, 1};
  const unsigned long sizes[] = {0, 1, 5, 5, 0};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    EXPECT_EQ(e.name, names[i]);
    // Entries are numbered 1 to 4 in archive order; the trailer has inode 0.
    EXPECT_EQ(e.fields[kIno], i < 4 ? i + 1 : 0) << e.name;
    EXPECT_EQ(e.fields[kMode], modes[i]) << e.name;
    EXPECT_EQ(e.fields[kNlink], links[i]) << e.name;
    EXPECT_EQ(e.fields[kSize], sizes[i]) << e.name;
    // With owner, time and device fields all zero, the headers do not vary with the user or the
    // moment of packing.
    for (int f : {kUid, kGid, kMtime, kDevMajor, kDevMinor, kRdevMajor, kRdevMinor, kCheck}) {
      EXPECT_EQ(e.fields[f], 0u) << e.name << " field " << f;
    }
  }

  auto cpio = find_tool({"cpio"});
  // The header checks above have already run, so a skip loses only the unpacking by cpio.
  if (!cpio) GTEST_SKIP() << "cpio not installed";
  fs::create_directory(tmp / "out");
  auto unpacked = run_tool({"sh", "-c", "cpio -idm --quiet < '" + plan->destination.string() + "'"}, tmp / "out");
  ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  EXPECT_EQ(read_file(tmp / "out" / "photos" / "b.jpg"), "bbbbb");
  EXPECT_EQ(read_file(tmp / "out" / "notes.txt"), "notes");
}

TEST(CpioArchive, ExtractsArchivesMadeByGnuCpio) {
  auto cpio = find_tool({"cpio"});
  if (!cpio) GTEST_SKIP() << "cpio not installed";
  TempFolder tmp;
  write_file(tmp / "src" / "dir" / "a.txt", "alpha");
  write_file(tmp / "src" / "dir" / "한.txt", std::string(3000, 'k'));
  fs::create_symlink("a.txt", tmp / "src" / "dir" / "link");
  auto made = run_tool({"sh", "-c", "find dir | cpio -o -H newc --quiet > ../made.cpio"}, tmp / "src");
  ASSERT_EQ(made.status, 0) << made.output;
  auto count = CpioExtractPlan::for_archive(tmp / "made.cpio")->execute();
  ASSERT_TRUE(count) << count.error().message();
  // The folder, two files and the symlink all count, though the listing below shows that the link
  // is not created.
  EXPECT_EQ(*count, 4u);
  EXPECT_EQ(tree_listing(tmp / "made"), (std::vector<std::string>{"dir/", "dir/a.txt", "dir/한.txt"}));
  EXPECT_EQ(read_file(tmp / "made" / "dir" / "한.txt"), std::string(3000, 'k'));
}

// Without the trailer the result is either a truncated archive or a prefix to which the caller
// appends more entries.
std::string crafted_cpio(const std::vector<std::pair<std::string, std::string>>& files, bool trailer) {
  std::string bytes;
  std::uint32_t inode = 1;
  for (const auto& [name, data] : files) {
    CpioHeader header;
    header.inode = inode++;
    header.mode = 0100644;
    header.link_count = 1;
    header.file_size = static_cast<std::uint32_t>(data.size());
    header.name = name;
    // The outer % 4 turns a padding of 4 into 0: four bytes of data get none, five get three.
    bytes += encode_cpio_header(header) + data + std::string((4 - data.size() % 4) % 4, '\0');
  }
  if (trailer) {
    CpioHeader end;
    end.link_count = 1;
    end.name = "TRAILER!!!";
    bytes += encode_cpio_header(end);
  }
  return bytes;
}

// The "parent" case puts a good entry before the bad one, so the missing folder at the end proves
// that the whole archive is checked before the first write.
TEST(CpioArchive, HostileAndDamagedArchivesFailBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Header and name of ok.txt fill 110 + 7 bytes, padded to 120, so a cut at 120 leaves the header
  // whole and the data gone. Offset 20 lies in the second field, the mode, which spans bytes 14 to
  // 21.
  const std::string good = crafted_cpio({{"ok.txt", "data"}}, true);
  const std::vector<Case> cases = {
      {"parent", crafted_cpio({{"ok.txt", "x"}, {"../evil", "x"}}, true), "CPIO entry path escapes destination"},
      {"absolute", crafted_cpio({{"/etc/evil", "x"}}, true), "CPIO entry path escapes destination"},
      {"drive", crafted_cpio({{"C:evil", "x"}}, true), "CPIO entry path escapes destination"},
      {"only a dot", crafted_cpio({{".", ""}}, true), "CPIO entry path is empty"},
      {"no trailer", crafted_cpio({{"ok.txt", "data"}}, false), "unexpected end of CPIO archive"},
      {"cut data", good.substr(0, 120), "unexpected end of CPIO archive"},
      {"bad magic", "070707" + good.substr(6), "CPIO header has an invalid magic number"},
      {"bad field", good.substr(0, 20) + "zz" + good.substr(22), "CPIO header has an invalid field"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    write_file(tmp / "evil.cpio", c.bytes);
    auto result = CpioExtractPlan::for_archive(tmp / "evil.cpio")->execute();
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidData) << c.what;
    EXPECT_EQ(result.error().message(), c.message) << c.what;
    EXPECT_FALSE(fs::exists(tmp / "evil")) << c.what;
  }
}

TEST(CpioArchive, LaterEntryWinsAndUnusualTypesAreSkipped) {
  TempFolder tmp;
  std::string bytes = crafted_cpio({{"f", "first"}, {"f", "second!"}}, false);
  CpioHeader link;
  link.inode = 9;
  link.mode = 0120777;
  link.link_count = 1;
  link.file_size = 4;
  link.name = "link";
  // The link target is the entry's data. At four bytes it needs no padding, so the next header can
  // follow directly.
  bytes += encode_cpio_header(link) + "/etc";
  CpioHeader end;
  end.link_count = 1;
  end.name = "TRAILER!!!";
  bytes += encode_cpio_header(end);
  write_file(tmp / "mixed.cpio", bytes);
  auto count = CpioExtractPlan::for_archive(tmp / "mixed.cpio")->execute();
  ASSERT_TRUE(count) << count.error().message();
  // Both entries named f count, and so does the skipped link, although one file results.
  EXPECT_EQ(*count, 3u);
  EXPECT_EQ(tree_listing(tmp / "mixed"), std::vector<std::string>{"f"});
  EXPECT_EQ(read_file(tmp / "mixed" / "f"), "second!");
}

}  // namespace
}  // namespace quillmere
