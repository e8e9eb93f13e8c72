/*
 * Checks 7z writing, listing and extraction, partly against the installed 7-Zip tool and partly
 * against archives assembled here. Plans are built from paths, executed, and judged by the
 * returned count or error and by the tree left on disk. The byte-level helpers keep the signature
 * header's CRCs correct, so a refused file is refused for what its header declares and not for a
 * checksum. Tests that run 7-Zip skip when it is not found; the others need no tool.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <regex>

#include "archives/plans/archive_plans.h"
#include "archives/seven_zip_archive.h"
#include "core/archives/archive_test_support.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::CraftedEntry;
using testing::craft_archive;
using testing::find_tool;
using testing::read_file;
using testing::run_tool;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

std::optional<std::string> seven_zip_tool() { return find_tool({"7zz", "7z", "7za"}); }

// A 7z number in its longest form: 0xFF and eight bytes, low byte first.
std::string seven_zip_number(std::uint64_t value) {
  // The first byte 0xFF announces eight full bytes, so the field is nine bytes wide whatever the
  // value: 5 becomes FF 05 and seven zero bytes. Callers can therefore declare a huge size without
  // changing the header's layout.
  std::string bytes(1, '\xFF');
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// Overwrites `width` bytes in place, low byte first, and never grows the string: it must already
// reach `at + width`. A width above 8 would shift past the 64-bit value.
void put_le(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The same CRC-32 that 7z stores for its headers. The length is narrowed to zlib's uInt, which is
// ample for the short headers built here.
std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A 7z file of one empty file, "a.txt", whose header is packed with LZMA as
// 7-Zip packs headers. The packed header's coder declares `dictionary`, its
// unpacked size `unpacked` (0: the true size), and its packed stream
// `extra_packed` bytes more than the file holds.
struct EncodedHeaderShape {
  // 64 KiB. This goes into the coder's properties whatever dictionary the stream was really packed
  // with.
  std::uint32_t dictionary = 1u << 16;
  std::uint64_t unpacked = 0;
  std::uint64_t extra_packed = 0;
};
// Packs a truthful header and lets only the declarations around it lie. The CRCs are taken last,
// over the finished lies, so they match.
std::string seven_zip_with_encoded_header(const EncodedHeaderShape& shape) {
  // kHeader, kFilesInfo of one file (kEmptyStream, kEmptyFile, kName), kEnd, kEnd.
  std::string header("\x01\x05\x01\x0E\x01\x80\x0F\x01\x80\x11\x0D\x00", 12);
  // Names are UTF-16LE, and adding a zero byte to each character does that for ASCII only. The
  // name takes 10 bytes, its terminator 2 and the external flag 1, which is the 13 (0x0D) written
  // above as the property's size.
  for (const char c : std::string("a.txt")) header += std::string{c, '\0'};
  // Two zeros end the name; the other two are the kEnd of the file list and the kEnd of the
  // header.
  header += std::string(4, '\0');

  const auto [packed, properties] = testing::lzma1_stream_of(header);

  // kEncodedHeader: kPackInfo (at 0, one stream, its size), kUnPackInfo (one
  // folder of one LZMA coder with its properties, its unpacked size), kEnd.
  std::string coder_properties = properties;
  // Of the five LZMA property bytes, the first packs the literal and position settings and the
  // next four hold the dictionary size. Only those four are replaced, so the stream still decodes
  // under the settings it was packed with.
  put_le(coder_properties, 1, shape.dictionary, 4);
  // 0x23 is the coder's flag byte: an id of 3 bytes (03 01 01, LZMA) plus 0x20 for properties,
  // whose length 5 follows the id. No CRC of the unpacked header is declared.
  const std::string encoded = std::string("\x17\x06\x00\x01\x09", 5) + seven_zip_number(packed.size() + shape.extra_packed) +
                              std::string("\x00\x07\x0B\x01\x00\x01\x23\x03\x01\x01\x05", 11) + coder_properties +
                              "\x0C" + seven_zip_number(shape.unpacked != 0 ? shape.unpacked : header.size()) +
                              std::string("\x00\x00", 2);
  std::string bytes("7z\xBC\xAF\x27\x1C\x00\x04", 8);
  bytes.resize(32, '\0');
  // Offsets count from the end of the 32-byte signature header. The true packed size is used here
  // even when `extra_packed` is set, so the encoded header is still found and its claim can be
  // judged.
  put_le(bytes, 12, packed.size(), 8);
  put_le(bytes, 20, encoded.size(), 8);
  put_le(bytes, 28, crc_of(encoded), 4);
  // Must come last: this CRC covers bytes 12 to 31, the offset, size and CRC just filled in.
  put_le(bytes, 8, crc_of(std::string_view(bytes).substr(12, 20)), 4);
  return bytes + packed + encoded;
}

TEST(SevenZipArchive, WritesOneLzma2StreamPerFileThatSevenZipAccepts) {
  auto tool = seven_zip_tool();
  if (!tool) GTEST_SKIP() << "7-Zip not installed";
  TempFolder tmp;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "row " + std::to_string(i) + "\n";
  write_file(tmp / "photos" / "b.jpg", text);
  write_file(tmp / "photos" / "a.jpg", "a");
  write_file(tmp / "photos" / "빈.txt", "");
  fs::create_directory(tmp / "photos" / "empty");
  write_file(tmp / "other.txt", "other");
  auto plan = SevenZipArchivePlan::for_sources(std::vector{tmp / "photos", tmp / "other.txt"});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->destination, tmp / "Archive.7z");
  // The writer's count is 2 here, as many as the sources given, while extracting the same archive
  // below counts its 6 entries.
  ASSERT_EQ(plan->execute(), 2u);

  auto test = run_tool({*tool, "t", plan->destination.string()});
  EXPECT_EQ(test.status, 0) << test.output;
  const std::string listing = run_tool({*tool, "l", "-slt", plan->destination.string()}).output;
  EXPECT_NE(listing.find("Solid = -"), std::string::npos) << listing;
  // Three files hold data (a.jpg, b.jpg, other.txt), each in a block of its own. The empty file
  // and the folders have no stream and so add no block.
  EXPECT_NE(listing.find("Blocks = 3"), std::string::npos) << listing;
  std::vector<std::string> paths;
  // The leading newline keeps the match to lines that begin with "Path = ".
  const std::regex path_line(R"(\nPath = ([^\n]*))");
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), path_line); it != std::sregex_iterator(); ++it) {
    paths.push_back((*it)[1]);
  }
  // The first path is the archive's own.
  ASSERT_FALSE(paths.empty());
  // Order matters in this comparison: sources stay in the order given, each folder precedes its
  // contents, and a.jpg comes before b.jpg although it was created second.
  EXPECT_EQ(std::vector<std::string>(paths.begin() + 1, paths.end()),
            (std::vector<std::string>{"photos", "photos/a.jpg", "photos/b.jpg", "photos/empty", "photos/빈.txt",
                                      "other.txt"}));
  EXPECT_NE(listing.find("Path = photos/b.jpg"), std::string::npos);
  EXPECT_NE(listing.find("Method = LZMA2"), std::string::npos);

  fs::create_directory(tmp / "by7z");
  // The output folder in -oby7z is relative, so the tool has to run inside the temporary folder.
  ASSERT_EQ(run_tool({*tool, "x", "-y", "-oby7z", plan->destination.string()}, tmp.path()).status, 0);
  EXPECT_EQ(read_file(tmp / "by7z" / "photos" / "b.jpg"), text);
  EXPECT_TRUE(fs::is_directory(tmp / "by7z" / "photos" / "empty"));
  EXPECT_TRUE(fs::is_regular_file(tmp / "by7z" / "photos" / "빈.txt"));

  auto extracted = SevenZipExtractPlan::for_archive(plan->destination);
  ASSERT_TRUE(extracted);
  auto count = extracted->execute();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 6u);
  EXPECT_EQ(tree_listing(tmp / "Archive"), (std::vector<std::string>{"other.txt", "photos/", "photos/a.jpg",
                                                                      "photos/b.jpg", "photos/empty/", "photos/빈.txt"}));
  EXPECT_EQ(read_file(tmp / "Archive" / "photos" / "b.jpg"), text);
}

// With -ms=on both files share one block, so two.txt can only be reached by decoding past one.txt.
// The count of 3 is the folder d and its two files.
TEST(SevenZipArchive, ExtractsSolidArchivesMadeBySevenZip) {
  auto tool = seven_zip_tool();
  if (!tool) GTEST_SKIP() << "7-Zip not installed";
  TempFolder tmp;
  write_file(tmp / "src" / "d" / "one.txt", "one");
  write_file(tmp / "src" / "d" / "two.txt", std::string(70000, '2'));
  ASSERT_EQ(run_tool({*tool, "a", "-t7z", "-ms=on", "-mx9", (tmp / "made.7z").string(), "d"}, tmp / "src").status, 0);
  auto count = SevenZipExtractPlan::for_archive(tmp / "made.7z")->execute();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 3u);
  EXPECT_EQ(read_file(tmp / "made" / "d" / "two.txt"), std::string(70000, '2'));

  // Encrypted names, or only encrypted data: either way nothing is written.
  for (const char* header_flag : {"-mhe=on", "-mhe=off"}) {
    ASSERT_EQ(
        run_tool({*tool, "a", "-t7z", "-psecret", header_flag, (tmp / "locked.7z").string(), "d"}, tmp / "src").status,
        0);
    auto locked = SevenZipExtractPlan::for_archive(tmp / "locked.7z")->execute();
    ASSERT_FALSE(locked) << header_flag;
    EXPECT_EQ(locked.error().kind(), ErrorKind::Other) << header_flag;
    EXPECT_FALSE(fs::exists(tmp / "locked")) << header_flag;
    // The `a` command updates an archive that already exists, so without this the second round
    // would start from the first one's encrypted file.
    fs::remove(tmp / "locked.7z");
  }
}

TEST(SevenZipArchive, HostileAndDamagedArchivesFailBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::vector<CraftedEntry> entries;
    const char* message;
  };
  // In the first case a harmless entry precedes the bad one: the destination must still not exist,
  // which proves that every path is checked before the first write. Backslashes and drive letters
  // are refused too, though Linux allows both in file names.
  const std::vector<Case> cases = {
      {"parent", {{"ok.txt", "x"}, {"../evil.txt", "x"}}, "7z entry path escapes destination"},
      {"absolute", {{"/etc/evil", "x"}}, "7z entry path escapes destination"},
      {"backslash parent", {{"a\\..\\..\\evil", "x"}}, "7z entry path escapes destination"},
      {"drive", {{"C:/evil", "x"}}, "7z entry path escapes destination"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    craft_archive(tmp / "evil.7z", "7zip", c.entries);
    auto result = SevenZipExtractPlan::for_archive(tmp / "evil.7z")->execute();
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidData) << c.what;
    EXPECT_EQ(result.error().message(), c.message) << c.what;
    EXPECT_FALSE(fs::exists(tmp / "evil")) << c.what;
  }

  TempFolder tmp;
  write_file(tmp / "src" / "f.bin", std::string(100000, 'f'));
  auto created = SevenZipArchivePlan::for_sources(std::vector{tmp / "src"});
  ASSERT_TRUE(created && created->execute());
  const std::string whole = read_file(created->destination);
  // 7z keeps its header at the end of the file, so losing the last 20 bytes cuts into the header
  // that the signature header points to.
  write_file(tmp / "cut.7z", whole.substr(0, whole.size() - 20));
  auto cut = SevenZipExtractPlan::for_archive(tmp / "cut.7z")->execute();
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind(), ErrorKind::Other);
  EXPECT_FALSE(fs::exists(tmp / "cut"));
}

// libarchive's reader sets up the decoder of a packed header as the header
// declares it: what it declares is checked first, against the file and a cap.
TEST(SevenZipArchive, APackedHeaderIsCheckedBeforeItIsDecoded) {
  TempFolder tmp;
  // The default shape must be readable first; otherwise the refusals below could come from a
  // mistake in the builder and not from the altered field.
  write_file(tmp / "plain.7z", seven_zip_with_encoded_header({}));
  auto listed = list_7z_archive_entries(tmp / "plain.7z");
  ASSERT_TRUE(listed) << listed.error().message();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].name, "a.txt");
  EXPECT_FALSE((*listed)[0].is_dir);

  struct Case {
    const char* what;
    EncodedHeaderShape shape;
    const char* message;
  };
  // Each case changes one field and leaves the rest truthful. The real header is 26 bytes (12 + 10
  // + 4), against a claim of 1 TiB or 200 MiB, and the last case puts the packed stream's end
  // about 1 GiB past that of a tiny file.
  const std::vector<Case> cases = {
      {"3.25 GiB dictionary", {.dictionary = 0xD0000000u}, "7z archive asks for a dictionary larger than its data"},
      {"a terabyte of header", {.unpacked = 1ull << 40}, "7z archive header is damaged"},
      {"more header than its stream holds", {.unpacked = 200u << 20}, "7z archive header is damaged"},
      {"packed stream past the end", {.extra_packed = 1u << 30}, "7z archive header is damaged"},
  };
  for (const auto& c : cases) {
    write_file(tmp / "hostile.7z", seven_zip_with_encoded_header(c.shape));
    auto result = SevenZipExtractPlan::for_archive(tmp / "hostile.7z")->execute();
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().kind(), ErrorKind::Other) << c.what;
    EXPECT_EQ(result.error().message(), c.message) << c.what;
    EXPECT_FALSE(fs::exists(tmp / "hostile")) << c.what;
  }
}

// A 7z file of `files` empty files with a plain header naming `names`.
std::string seven_zip_of_empty_files(std::uint64_t files, const std::vector<std::string>& names) {
  std::string name_data(1, '\0');  // not external
  // The names are written independently of `files`, so the two counts can disagree while the
  // property's size and the CRCs stay right.
  for (const std::string& name : names) {
    for (const char c : name) name_data += std::string{c, '\0'};
    name_data += std::string(2, '\0');
  }
  // Flags run from the most significant bit: for 2 files, 0xFF << 6 is 0x3FC0, and the cast keeps
  // 0xC0. One byte is enough for at most eight files.
  const std::string all_empty(1, static_cast<char>(0xFF << (8 - files)));
  // The same flags serve twice, since every entry has an empty stream (0x0E) and each of those is
  // an empty file (0x0F), not a folder.
  const std::string header = std::string("\x01\x05", 2) + seven_zip_number(files) + "\x0E\x01" + all_empty +
                             "\x0F\x01" + all_empty + "\x11" + seven_zip_number(name_data.size()) + name_data +
                             std::string(2, '\0');
  std::string bytes("7z\xBC\xAF\x27\x1C\x00\x04", 8);
  bytes.resize(32, '\0');
  // The offset at byte 12 stays zero: there is no packed data, so the header starts right after
  // these 32 bytes.
  put_le(bytes, 20, header.size(), 8);
  put_le(bytes, 28, crc_of(header), 4);
  put_le(bytes, 8, crc_of(std::string_view(bytes).substr(12, 20)), 4);
  return bytes + header;
}

// The names are taken one to one with the entries: a header with a name
// left over is damaged, not read with the names shifted onto other files.
TEST(SevenZipArchive, NamesMustMatchTheEntriesOneToOne) {
  TempFolder tmp;
  write_file(tmp / "two.7z", seven_zip_of_empty_files(2, {"first.txt", "second.txt"}));
  auto two = SevenZipExtractPlan::for_archive(tmp / "two.7z")->execute();
  ASSERT_TRUE(two) << two.error().message();
  EXPECT_EQ(tree_listing(tmp / "two"), (std::vector<std::string>{"first.txt", "second.txt"}));

  // Same two entries with a third name added, so the name count is the only difference from the
  // archive accepted above.
  write_file(tmp / "more.7z", seven_zip_of_empty_files(2, {"first.txt", "second.txt", "third.txt"}));
  auto more = SevenZipExtractPlan::for_archive(tmp / "more.7z")->execute();
  ASSERT_FALSE(more);
  EXPECT_EQ(more.error().kind(), ErrorKind::Other);
  EXPECT_EQ(more.error().message(), "7z archive header is damaged");
  EXPECT_FALSE(fs::exists(tmp / "more"));
  // Listing must refuse the archive as well, not only extraction.
  EXPECT_FALSE(list_7z_archive_entries(tmp / "more.7z"));
}

}  // namespace
}  // namespace quillmere
