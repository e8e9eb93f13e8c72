/*
 * Builds archives with the TAR and gzip plans, bsdtar, gzip or hand-made headers, then checks what
 * the extract plans and the low-level reader make of them. Creation tests run a plan and inspect
 * the resulting bytes or an outside tool's listing; extraction tests compare the returned count
 * with the files that appear on disk. The two differ on purpose, because links and repeated names
 * are counted without adding a file. Damage tests also require that the extraction folder does not
 * exist afterwards. Each test works in its own temporary folder, and several archives in one test
 * may share an extraction folder, so it is removed between rounds.
 */
#include "archives/tar_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>

#include "archives/plans/archive_plans.h"
#include "archives/tar_reader.h"
#include "core/archives/archive_test_support.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::craft_archive;
using testing::CraftedEntry;
using testing::find_tool;
using testing::read_file;
using testing::run_tool;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

// Sets access and modification time alike, both with zero nanoseconds, so that a listing shows an
// exact second.
void set_mtime(const fs::path& path, time_t seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(TarArchive, RecordsEachItemsModeAndTimeAndEndsAfterTwoZeroBlocks) {
  auto bsdtar = find_tool({"bsdtar"});
  if (!bsdtar) GTEST_SKIP() << "bsdtar not installed";
  TempFolder tmp;
  write_file(tmp / "photos" / "b.jpg", "bbb");
  write_file(tmp / "photos" / "a.jpg", "a");
  write_file(tmp / "photos" / "사진.jpg", "korean");
  ::chmod((tmp / "photos" / "a.jpg").c_str(), 0600);
  set_mtime(tmp / "photos" / "a.jpg", 946684800);  // 2000-01-01 UTC
  auto plan = TarArchivePlan::for_sources(std::vector{tmp / "photos"});
  ASSERT_TRUE(plan);
  // The plan reports selected sources, not stored entries: one folder was chosen, so the result is
  // 1 although the listing below has four lines.
  ASSERT_EQ(plan->execute(), 1u);

  auto listing = run_tool({*bsdtar, "-tf", plan->destination.string()});
  ASSERT_EQ(listing.status, 0) << listing.output;
  EXPECT_EQ(listing.output, "photos/\nphotos/a.jpg\nphotos/b.jpg\nphotos/사진.jpg\n");
  auto verbose = run_tool({"env", "TZ=UTC", *bsdtar, "-tvf", plan->destination.string(), "photos/a.jpg"});
  EXPECT_NE(verbose.output.find("-rw------- "), std::string::npos) << verbose.output;
  EXPECT_NE(verbose.output.find("Jan  1  2000"), std::string::npos) << verbose.output;
  // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
  EXPECT_NE(verbose.output.find(std::string(" ").append(std::to_string(::getuid())).append(" ")), std::string::npos)
      << verbose.output;

  const std::string bytes = read_file(plan->destination);
  ASSERT_EQ(bytes.size() % 512, 0u);
  ASSERT_GE(bytes.size(), 1024u + 512u);
  // The end mark is two 512-byte zero blocks, 1024 bytes. The block before it must hold something,
  // here the padded content of the last file, which shows that the writer adds no further zero
  // blocks to fill a larger record.
  EXPECT_EQ(bytes.substr(bytes.size() - 1024), std::string(1024, '\0'));
  EXPECT_NE(bytes.substr(bytes.size() - 1536, 512), std::string(512, '\0'));
}

TEST(TarGzipArchive, WritesABareGzipHeaderThatGzipAccepts) {
  auto gzip = find_tool({"gzip"});
  auto bsdtar = find_tool({"bsdtar"});
  if (!gzip || !bsdtar) GTEST_SKIP() << "gzip/bsdtar not installed";
  TempFolder tmp;
  write_file(tmp / "data" / "log.txt", std::string(100000, 'l'));
  auto plan = TarGzipArchivePlan::for_sources(std::vector{tmp / "data"});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->destination, tmp / "data.tar.gz");
  ASSERT_TRUE(plan->execute());
  const std::string bytes = read_file(plan->destination);
  ASSERT_GE(bytes.size(), 10u);
  EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08");
  EXPECT_EQ(bytes[3], '\0');                            // no name, comment or extra field
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));  // modification time 0
  // Byte 9 of a gzip header names the operating system, and 255 means unknown. With the zero time
  // and empty flags above, the header depends neither on the machine nor on when the archive was
  // made.
  EXPECT_EQ(static_cast<unsigned char>(bytes[9]), 255u);
  EXPECT_EQ(run_tool({*gzip, "-t", plan->destination.string()}).status, 0);
  EXPECT_EQ(run_tool({*bsdtar, "-tzf", plan->destination.string()}).output, "data/\ndata/log.txt\n");
}

TEST(TarArchive, ExtractsArchivesMadeByBsdtarSkippingLinks) {
  auto bsdtar = find_tool({"bsdtar"});
  if (!bsdtar) GTEST_SKIP() << "bsdtar not installed";
  TempFolder tmp;
  write_file(tmp / "src" / "dir" / "file.txt", "content");
  fs::create_symlink("file.txt", tmp / "src" / "dir" / "soft");
  fs::create_hard_link(tmp / "src" / "dir" / "file.txt", tmp / "src" / "dir" / "hard");
  ::chmod((tmp / "src" / "dir" / "file.txt").c_str(), 0400);
  // Both names lose their ending and extract to the folder "made", so the end of each round has to
  // clear it for the next one.
  for (const char* name : {"made.tar", "made.tgz"}) {
    const std::string flags = std::string(name).ends_with(".tgz") ? "-czf" : "-cf";
    ASSERT_EQ(run_tool({*bsdtar, flags, (tmp / name).string(), "dir"}, tmp / "src").status, 0);
    auto count = std::string(name).ends_with(".tgz") ? TarGzipExtractPlan::for_archive(tmp / name)->execute()
                                                     : TarExtractPlan::for_archive(tmp / name)->execute();
    ASSERT_TRUE(count) << name << ": " << count.error().message();
    // The folder, the regular file and the two links make four entries. Links count as handled
    // although they are not written, which is why the tree below has only two items.
    EXPECT_EQ(*count, 4u) << name;
    const fs::path out = tmp / "made";
    EXPECT_EQ(tree_listing(out), (std::vector<std::string>{"dir/", "dir/file.txt"})) << name;
    EXPECT_EQ(read_file(out / "dir" / "file.txt"), "content");
    struct stat st {};
    ASSERT_EQ(::stat((out / "dir" / "file.txt").c_str(), &st), 0);
    // The archive stores mode 0400, but the extracted file gets the default for new files: with a
    // umask of 022 that is 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~testing::current_umask()) << name;
    fs::permissions(out / "dir" / "file.txt", fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(out);
  }
}

// "tar -cf x.tar ." starts with an entry "./" for the archived folder: it is
// the extraction folder itself, and the rest extracts beside it.
TEST(TarArchive, AnArchiveOfAWholeFolderExtracts) {
  TempFolder tmp;
  write_file(tmp / "src" / "a.txt", "alpha");
  write_file(tmp / "src" / "sub" / "b.txt", "beta");
  fs::create_directories(tmp / "src" / "empty");
  int made = 0;
  for (const char* tool : {"tar", "bsdtar"}) {
    auto program = find_tool({tool});
    if (!program) continue;
    for (const char* flags : {"-cf", "-czf"}) {
      const bool gzip = std::string(flags) == "-czf";
      const fs::path archive = tmp / (gzip ? "whole.tgz" : "whole.tar");
      ASSERT_EQ(run_tool({*program, "-C", (tmp / "src").string(), flags, archive.string(), "."}).status, 0);
      const std::string label = std::string(tool) + " " + flags;
      auto listing = run_tool({*program, "-tf", archive.string()});
      // Confirms that the tool really wrote a root entry first; without it the counts below would
      // prove nothing about how the root is handled.
      ASSERT_EQ(listing.output.substr(0, 3), "./\n") << label << ": " << listing.output;

      std::vector<FileOperationProgress> reports;
      const CancelFlag never{false};
      const auto record = [&](FileOperationProgress p) { reports.push_back(p); };
      auto count = gzip ? TarGzipExtractPlan::for_archive(archive)->execute(never, record)
                        : TarExtractPlan::for_archive(archive)->execute(never, record);
      ASSERT_TRUE(count) << label << ": " << count.error().message();
      // Four items are a.txt, empty, sub and sub/b.txt. The root entry is left out of the count
      // and of the progress total as well, so progress still ends at 4 of 4.
      EXPECT_EQ(*count, 4u) << label;
      ASSERT_FALSE(reports.empty()) << label;
      EXPECT_EQ(reports.back().total_items, 4u) << label;
      EXPECT_EQ(reports.back().completed_items, 4u) << label;
      const fs::path out = tmp / "whole";
      EXPECT_EQ(tree_listing(out), (std::vector<std::string>{"a.txt", "empty/", "sub/", "sub/b.txt"})) << label;
      EXPECT_EQ(read_file(out / "sub" / "b.txt"), "beta") << label;
      EXPECT_TRUE(gzip ? validate_targzip_archive_entries(archive) : validate_tar_archive_entries(archive)) << label;
      fs::remove_all(out);
      fs::remove(archive);
      ++made;
    }
  }
  // GTEST_SKIP returns from the test body, so the hand-made archives below are reached only after
  // at least one tool has produced an archive.
  if (made == 0) GTEST_SKIP() << "neither tar nor bsdtar installed";

  // Every spelling of the root, alone or among other entries.
  for (const char* root : {".", "./", "./.", ".//", "././"}) {
    craft_archive(tmp / "dots.tar", "pax",
                  {{root, "", CraftedEntry::Folder}, {"./in.txt", "in"}, {root, "", CraftedEntry::Folder}});
    auto count = TarExtractPlan::for_archive(tmp / "dots.tar")->execute();
    ASSERT_TRUE(count) << root << ": " << count.error().message();
    // The root stands both before and after the file, so a repeated root must pass too, and only
    // in.txt is counted.
    EXPECT_EQ(*count, 1u) << root;
    EXPECT_EQ(tree_listing(tmp / "dots"), (std::vector<std::string>{"in.txt"})) << root;
    fs::remove_all(tmp / "dots");
  }
}

TEST(TarArchive, HostileArchivesFailBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::vector<CraftedEntry> entries;
    const char* message;
  };
  // Some cases put a harmless entry before the bad one. Extraction that checked each path just
  // before writing it would already have created ok.txt, so these cases require a pass over all
  // paths before the first write.
  const std::vector<Case> cases = {
      {"parent", {{"ok.txt", "x"}, {"../evil.txt", "x"}}, "TAR entry path escapes destination"},
      {"absolute", {{"/tmp/evil.txt", "x"}}, "TAR entry path escapes destination"},
      {"inner parent", {{"a/../b", "x"}}, "TAR entry path escapes destination"},
      // Only a folder can be the archive's own root.
      {"file named only dots", {{"./", "", CraftedEntry::Folder}, {".", "x"}}, "TAR entry path is empty"},
      {"file named dot slash dot", {{"./.", "x"}}, "TAR entry path is empty"},
      {"link named only dots",
       {{"a.txt", "x"}, {"./.", "", CraftedEntry::Symlink, "a.txt"}},
       "TAR entry path is empty"},
      {"root folder",
       {{"./", "", CraftedEntry::Folder}, {"/", "", CraftedEntry::Folder}},
       "TAR entry path escapes destination"},
      {"root folder's parent", {{"./..", "", CraftedEntry::Folder}}, "TAR entry path escapes destination"},
  };
  for (bool gzip : {false, true}) {
    for (const auto& c : cases) {
      TempFolder tmp;
      const fs::path archive = tmp / (gzip ? "evil.tar.gz" : "evil.tar");
      craft_archive(archive, "pax", c.entries, gzip);
      auto result =
          gzip ? TarGzipExtractPlan::for_archive(archive)->execute() : TarExtractPlan::for_archive(archive)->execute();
      ASSERT_FALSE(result) << c.what;
      EXPECT_EQ(result.error().kind(), ErrorKind::InvalidData) << c.what;
      EXPECT_EQ(result.error().message(), c.message) << c.what;
      EXPECT_FALSE(fs::exists(tmp / "evil")) << c.what;
    }
  }
}

TEST(TarArchive, LinksThatEscapeAreNeverCreatedAndLaterEntriesWin) {
  TempFolder tmp;
  craft_archive(tmp / "links.tar", "pax",
                {{"link", "", CraftedEntry::Symlink, "/etc"},
                 {"hard", "", CraftedEntry::Hardlink, "../../outside"},
                 {"same.txt", "first"},
                 {"same.txt", "second"},
                 {"sub/deep.txt", "deep"}});
  auto count = TarExtractPlan::for_archive(tmp / "links.tar")->execute();
  ASSERT_TRUE(count) << count.error().message();
  // All five entries count: two links that are passed over, same.txt twice and sub/deep.txt. On
  // disk that leaves two files, plus the folder sub, which has no entry of its own and is made for
  // the file inside it.
  EXPECT_EQ(*count, 5u);
  EXPECT_EQ(tree_listing(tmp / "links"), (std::vector<std::string>{"same.txt", "sub/", "sub/deep.txt"}));
  EXPECT_EQ(read_file(tmp / "links" / "same.txt"), "second");
}

TEST(TarArchive, CutOffArchivesFailDuringValidation) {
  TempFolder tmp;
  std::string noise;
  for (int i = 0; i < 200000; ++i) noise += static_cast<char>((i * 7919) % 251);
  write_file(tmp / "src" / "big.bin", noise);
  write_file(tmp / "src" / "small.txt", "small");
  auto tar = TarArchivePlan::for_sources(std::vector{tmp / "src"});
  auto tgz = TarGzipArchivePlan::for_sources(std::vector{tmp / "src"});
  ASSERT_TRUE(tar && tar->execute() && tgz && tgz->execute());
  // Half of the TAR file ends inside the 200000 bytes of big.bin, while half of the gzip file ends
  // inside the compressed stream, so the two rounds meet the cut at different layers.
  for (const auto& archive : {tar->destination, tgz->destination}) {
    const std::string whole = read_file(archive);
    // Swaps the three letters of "src" for "cut" and keeps the ending: src.tar.gz becomes
    // cut.tar.gz. Both archives would therefore extract to the folder "cut".
    const fs::path cut = tmp / ("cut" + archive.filename().string().substr(3));
    write_file(cut, whole.substr(0, whole.size() / 2));
    auto result = archive.string().ends_with(".gz") ? TarGzipExtractPlan::for_archive(cut)->execute()
                                                    : TarExtractPlan::for_archive(cut)->execute();
    ASSERT_FALSE(result) << cut;
    EXPECT_FALSE(fs::exists(tmp / "cut")) << cut;
  }
  write_file(tmp / "plain.tar.gz", "not compressed at all, just text");
  auto plain = TarGzipExtractPlan::for_archive(tmp / "plain.tar.gz")->execute();
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().message(), "invalid gzip header");
  EXPECT_FALSE(fs::exists(tmp / "plain"));

  std::string damaged = read_file(tgz->destination);
  // A gzip member ends with four bytes of CRC and four bytes of length. The sixth byte from the
  // end is thus the third CRC byte: the compressed data still decodes in full and only the final
  // check can notice the change.
  damaged[damaged.size() - 6] ^= 0x55;  // inside the CRC of the member trailer
  write_file(tmp / "crc.tar.gz", damaged);
  auto crc = TarGzipExtractPlan::for_archive(tmp / "crc.tar.gz")->execute();
  ASSERT_FALSE(crc);
  EXPECT_EQ(crc.error().kind(), ErrorKind::InvalidData);
  EXPECT_FALSE(fs::exists(tmp / "crc"));
}

TEST(TarGzipArchive, ReadsConcatenatedMembersAsOneStream) {
  auto gzip = find_tool({"gzip"});
  auto bsdtar = find_tool({"bsdtar"});
  if (!gzip || !bsdtar) GTEST_SKIP() << "gzip/bsdtar not installed";
  TempFolder tmp;
  write_file(tmp / "src" / "d" / "one.txt", std::string(40000, '1'));
  ASSERT_EQ(run_tool({*bsdtar, "-cf", (tmp / "whole.tar").string(), "d"}, tmp / "src").status, 0);
  const std::string tar = read_file(tmp / "whole.tar");
  // The cut at 10240 falls inside the 40000 bytes of one.txt, so the file's data begins in one
  // gzip member and ends in the next. A reader that stopped after the first member would find the
  // archive cut off.
  write_file(tmp / "first", tar.substr(0, 10240));
  write_file(tmp / "second", tar.substr(10240));
  ASSERT_EQ(run_tool({*gzip, "-n", "first", "second"}, tmp.path()).status, 0);
  write_file(tmp / "joined.tgz", read_file(tmp / "first.gz") + read_file(tmp / "second.gz"));
  auto count = TarGzipExtractPlan::for_archive(tmp / "joined.tgz")->execute();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 2u);
  EXPECT_EQ(read_file(tmp / "joined" / "d" / "one.txt"), std::string(40000, '1'));
}

// A ustar header for `name` whose 12-byte size field is `size_field`.
std::string tar_header(const std::string& name, const std::string& size_field) {
  // Starting from zeros ends the short text fields with a NUL and leaves the unused fields empty.
  // Names longer than 100 bytes would be cut by the copy below.
  std::string block(512, '\0');
  name.copy(&block[0], 100);
  std::memcpy(&block[100], "0000644", 7);
  std::memcpy(&block[108], "0000000", 7);
  std::memcpy(&block[116], "0000000", 7);
  size_field.copy(&block[124], 12);
  std::memcpy(&block[136], "00000000000", 11);
  block[156] = '0';
  // The literal is split because "\000" would be read as a single octal escape. Joined by the
  // compiler it gives the eight bytes wanted: "ustar", a NUL and two zero digits.
  std::memcpy(&block[257],
              "ustar\0"
              "00",
              8);
  // The checksum is defined over the header with its own field read as eight spaces, so this must
  // follow all other fields. The print below then writes six digits and a NUL and leaves the
  // eighth byte a space.
  std::memset(&block[148], ' ', 8);
  unsigned sum = 0;
  for (const char c : block) sum += static_cast<unsigned char>(c);
  std::snprintf(&block[148], 8, "%06o", sum);
  return block;
}

std::string octal_size(std::uint64_t size) {
  char field[13];
  // Eleven octal digits and the NUL fill the twelve bytes, so 6 becomes "00000000006" and a NUL.
  // Sizes of 8 GiB and more need a twelfth digit and would lose that NUL.
  std::snprintf(field, sizeof field, "%011llo", static_cast<unsigned long long>(size));
  return std::string(field, 12);
}

// GNU's base-256 form: a marked first byte, the value in the last eight.
std::string base256_size(std::uint64_t size) {
  std::string field(12, '\0');
  field[0] = static_cast<char>(0x80);
  // Writes the lowest byte to position 11 and moves towards the front, giving big-endian order in
  // positions 4 to 11; positions 1 to 3 stay zero.
  for (int i = 0; i < 8; ++i) field[11 - i] = static_cast<char>(size >> (8 * i));
  return field;
}

// A size near 2^64 would wrap with its padding to a small number, and the
// member's own data would be read as the next header: here a second member
// hidden in the first one's data. A size past the archive's end is damage
// found at the header, not after its data has been written.
TEST(TarReader, SizesAreCheckedAgainstTheArchiveWithoutWrapping) {
  struct Case {
    const char* what;
    std::string size_field;
    const char* message;
  };
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // For 2^64 - 511 the remainder modulo 512 is 1, so 511 bytes of padding bring the sum to exactly
  // 2^64, which wraps to 0. The reader would then skip nothing and take the block after the header
  // as the next member.
  const std::vector<Case> cases = {
      {"2^64 - 1: one byte of padding", base256_size(max), "TAR member size is too large"},
      {"2^64 - 511: 511 bytes of padding", base256_size(max - 510), "TAR member size is too large"},
      {"past the end of the archive", octal_size(1u << 20), "unexpected end of TAR archive"},
  };
  TempFolder tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string hidden = tar_header("hidden.txt", octal_size(6)) + "hidden" + std::string(506, '\0');
    // The whole archive is 2560 bytes: the big.bin header, the hidden header, its one data block
    // and two zero blocks. The 1 MiB claimed in the third case reaches far past that.
    const std::string archive = tar_header("big.bin", c.size_field) + hidden + std::string(1024, '\0');
    write_file(tmp / "wrap.tar", archive);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size());
    auto file = tar_file_input(tmp / "wrap.tar");
    ASSERT_TRUE(file);
    std::vector<std::unique_ptr<TarInput>> inputs;
    inputs.push_back(std::move(*file));
    inputs.push_back(tar_memory_input(bytes));
    for (auto& input : inputs) {
      TarReader reader(std::move(input));
      auto first = reader.next();
      // A successful result holds an optional entry that is empty at the end of the archive. The
      // message is evaluated only when the assertion fails, so reading the value there is valid.
      ASSERT_FALSE(first) << (*first ? (*first)->path : "the end");
      EXPECT_EQ(first.error().kind(), ErrorKind::InvalidData);
      EXPECT_EQ(first.error().message(), c.message);
    }
    auto extracted = TarExtractPlan::for_archive(tmp / "wrap.tar")->execute();
    ASSERT_FALSE(extracted);
    EXPECT_FALSE(fs::exists(tmp / "wrap"));

    // An inflated stream does not know its length: the member past its end is
    // found when its data is passed over, and nothing after it is read.
    auto gzip = find_tool({"gzip"});
    if (!gzip) continue;
    // -k keeps wrap.tar, and -f replaces the wrap.tar.gz left by the previous case.
    ASSERT_EQ(run_tool({*gzip, "-kf", (tmp / "wrap.tar").string()}).status, 0);
    auto inflated = tar_gzip_file_input(tmp / "wrap.tar.gz");
    ASSERT_TRUE(inflated);
    TarReader reader(std::move(*inflated));
    auto first = reader.next();
    // The two sizes that would wrap are refused at the first header. The 1 MiB size looks possible
    // to a stream of unknown length, so its header is returned and the error comes from the second
    // call.
    if (first && *first) first = reader.next();
    ASSERT_FALSE(first) << (*first ? (*first)->path : "the end");
    EXPECT_EQ(first.error().kind(), ErrorKind::InvalidData);
    EXPECT_EQ(first.error().message(), c.message);
  }
}

}  // namespace
}  // namespace quillmere
