// The XAR writer and reader, checked against unar/lsar and bsdtar as outside
// readers and writers, and against hand-made hostile archives.

#include "archives/xar/xar_archive.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include "archives/plans/archive_plans.h"
#include "core/archives/archive_test_support.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_tool;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

// Appends the lowest "bytes" bytes of the value, highest first, as the XAR header stores its
// numbers: 28 in two bytes becomes 00 1c. Higher bits that do not fit are dropped.
void put_be(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Returns the raw digest of 20 bytes, the form the heap holds. The XML carries checksums as text,
// so stored_file passes the result through hex.
std::string sha1_of(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

// The loop variable is unsigned so that bytes from 0x80 up do not become negative and index
// outside the digit table. 0xa5 gives "a5".
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// A XAR file from a table of contents (its <file> elements) and a heap that
// follows the 20-byte SHA-1 of the table.
std::string compose_xar(const std::string& files_xml, const std::string& heap) {
  const std::string xml = "<?xml version=\"1.0\"?>\n<xar><toc><checksum style=\"sha1\"><offset>0</offset>"
                          "<size>20</size></checksum>" + files_xml + "</toc></xar>";
  // compressBound gives the largest possible output, and compress2 replaces it with the real
  // length. The string must be cut to that length, because both the header field and the checksum
  // are taken from it.
  uLongf size = compressBound(xml.size());
  std::string compressed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(xml.data()), xml.size(), 6);
  compressed.resize(size);
  // The fields take 4, 2, 2, 8, 8 and 4 bytes, which add up to the 28 declared as the header
  // length. The two lengths are the table's compressed size and then its expanded size.
  std::string out;
  put_be(out, 0x78617221, 4);
  put_be(out, 28, 2);
  put_be(out, 1, 2);
  put_be(out, compressed.size(), 8);
  put_be(out, xml.size(), 8);
  put_be(out, 1, 4);
  return out + compressed + sha1_of(compressed) + heap;
}

// Offsets count from the start of the heap, so the first data after the table's checksum is at 20.
// Length and size are equal because the data is stored unchanged, and the checksum always fits the
// bytes given. Passing another encoding therefore makes a record whose checksum is right but whose
// data cannot be decoded. The name goes into the XML without escaping, so a caller can place
// markup or an entity there.
std::string stored_file(const std::string& name, const std::string& data, std::uint64_t offset,
                        const std::string& encoding = "application/octet-stream") {
  return "<file id=\"1\"><type>file</type><name>" + name + "</name><data><offset>" + std::to_string(offset) +
         "</offset><length>" + std::to_string(data.size()) + "</length><size>" + std::to_string(data.size()) +
         "</size><encoding style=\"" + encoding + "\"/><archived-checksum style=\"sha1\">" + hex(sha1_of(data)) +
         "</archived-checksum></data></file>";
}

// Gives each test a fresh folder with two files, an empty folder, a nested file whose name
// contains XML's special characters, and a file with a Korean name beside the folder. gtest builds
// a new fixture for every test, so changes made by one do not reach the next.
class XarFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(temp / "photos" / "b.jpg", "bee");
    std::string big;
    // The numbers keep changing, so the file is large and compresses without shrinking to almost
    // nothing, which gives the codec more than a single small block to handle.
    for (int i = 0; i < 20000; ++i) big += std::to_string(i * 7919) + ",";
    write_file(temp / "photos" / "a.jpg", big);
    fs::create_directories(temp / "photos" / "empty");
    write_file(temp / "photos" / "sub" / "deep & <odd>.txt", "deep");
    write_file(temp / "보고서.txt", "report");
  }
  // The listing that a full extraction of both sources must give, with folders marked by a slash
  // and names in sorted order. Our own extraction and unar's are compared with the same list.
  std::vector<std::string> expected_tree() const {
    return {"photos/", "photos/a.jpg", "photos/b.jpg", "photos/empty/", "photos/sub/", "photos/sub/deep & <odd>.txt",
            "보고서.txt"};
  }
  TempFolder temp;
};

TEST_F(XarFolderTest, CreatedArchiveIsReadByOutsideToolsAndByUs) {
  const fs::path archive = temp / "Archive.xar";
  auto written = create_xar_archive({temp / "photos", temp / "보고서.txt"}, archive);
  ASSERT_TRUE(written) << written.error().message();
  // Creation counts the two selected sources, whereas the extraction below counts all seven
  // records.
  EXPECT_EQ(*written, 2u);

  auto opened = XarArchive::open(archive);
  ASSERT_TRUE(opened) << opened.error().message();
  std::vector<std::string> paths;
  for (const auto& record : opened->files()) paths.push_back(record.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"photos", "photos/a.jpg", "photos/b.jpg", "photos/empty", "photos/sub",
                                             "photos/sub/deep & <odd>.txt", "보고서.txt"}));
  ASSERT_TRUE(opened->files()[1].data);
  // The heap begins with the table's SHA-256 checksum of 32 bytes, so the first file's data starts
  // at offset 32. Record 1 is photos/a.jpg, since the folder itself is record 0 and holds no data.
  EXPECT_EQ(opened->files()[1].data->offset, 32u);
  EXPECT_EQ(opened->files()[1].data->encoding, "application/x-gzip");
  EXPECT_EQ(opened->files()[1].data->archived_checksum->style, "sha256");

  const fs::path ours = temp / "ours";
  auto extracted = extract_xar_archive(archive, ours);
  ASSERT_TRUE(extracted) << extracted.error().message();
  EXPECT_EQ(*extracted, 7u);
  EXPECT_EQ(tree_listing(ours), expected_tree());
  EXPECT_EQ(read_file(ours / "photos" / "a.jpg"), read_file(temp / "photos" / "a.jpg"));

  // unar checks the archived and extracted checksums as it extracts.
  const auto lsar = run_tool({"lsar", "-t", archive.string()});
  EXPECT_EQ(lsar.status, 0) << lsar.output;
  const fs::path by_unar = temp / "by-unar";
  const auto unar = run_tool({"unar", "-q", "-D", "-o", by_unar.string(), archive.string()});
  ASSERT_EQ(unar.status, 0) << unar.output;
  EXPECT_EQ(tree_listing(by_unar), expected_tree());
  EXPECT_EQ(read_file(by_unar / "photos" / "a.jpg"), read_file(temp / "photos" / "a.jpg"));
  EXPECT_EQ(read_file(by_unar / "photos" / "sub" / "deep & <odd>.txt"), "deep");

  // bsdtar only knows SHA-1 and MD5 table checksums and does not recognise an
  // archive whose table is checked with SHA-256; it serves as an outside
  // writer in the reader tests below.
}

TEST_F(XarFolderTest, NamesXmlCannotCarryTravelAsBase64) {
  // XML 1.0 forbids most control characters even as numeric references, so such a name cannot
  // stand in the table as plain text. The test asks for the same name after reading, in the record
  // and on disk.
  const std::string odd = std::string("tab\tand\x01ctl") + ".txt";
  write_file(temp / "odd" / odd, "odd");
  ASSERT_TRUE(create_xar_archive({temp / "odd"}, temp / "odd.xar"));
  auto opened = XarArchive::open(temp / "odd.xar");
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->files().back().path, "odd/" + odd);
  auto extracted = extract_xar_archive(temp / "odd.xar", temp / "odd out");
  ASSERT_TRUE(extracted) << extracted.error().message();
  EXPECT_EQ(read_file(temp / "odd out" / "odd" / odd), "odd");

  // U+FFFE and U+FFFF are valid UTF-8 but not XML characters either; a link
  // target holding one is only recorded, yet must not spoil the table.
  const std::string nonchar_fffe = "n\xEF\xBF\xBE.txt";
  const std::string nonchar_ffff = "n\xEF\xBF\xBF.txt";
  write_file(temp / "nonchar" / nonchar_fffe, "fffe");
  write_file(temp / "nonchar" / nonchar_ffff, "ffff");
  ASSERT_TRUE(create_xar_archive({temp / "nonchar"}, temp / "nonchar.xar"));
  auto nonchar = extract_xar_archive(temp / "nonchar.xar", temp / "nonchar out");
  ASSERT_TRUE(nonchar) << nonchar.error().message();
  EXPECT_EQ(read_file(temp / "nonchar out" / "nonchar" / nonchar_fffe), "fffe");
  EXPECT_EQ(read_file(temp / "nonchar out" / "nonchar" / nonchar_ffff), "ffff");
  // The target does not exist beside the link, so there is nothing to follow and only the record
  // is written. The archive is opened but not extracted, because extraction refuses links.
  fs::create_symlink(nonchar_ffff, temp / "link");
  ASSERT_TRUE(create_xar_archive({temp / "link"}, temp / "link.xar"));
  auto linked = XarArchive::open(temp / "link.xar");
  ASSERT_TRUE(linked) << linked.error().message();
  EXPECT_EQ(linked->files().front().type, "symlink");
}

TEST_F(XarFolderTest, PlansCompressAndExtract) {
  const std::vector<fs::path> selection = {temp / "photos"};
  auto plan = XarArchivePlan::for_sources(selection);
  ASSERT_TRUE(plan) << plan.error().message();
  EXPECT_EQ(plan->destination, temp / "photos.xar");
  ASSERT_TRUE(plan->execute());
  auto extract = XarExtractPlan::for_archive(temp / "photos.xar");
  ASSERT_TRUE(extract) << extract.error().message();
  auto extracted = extract->execute();
  ASSERT_TRUE(extracted) << extracted.error().message();
  // Six records: the photos folder and the five items below it. The source folder still exists
  // beside the archive, so the next check takes the destination from the plan instead of assuming
  // its name.
  EXPECT_EQ(*extracted, 6u);
  EXPECT_EQ(read_file(extract->destination / "photos" / "b.jpg"), "bee");
}

TEST_F(XarFolderTest, FailedCreationRemovesTheArchive) {
  const fs::path archive = temp / "x.xar";
  // The missing path comes second, so a writer that works through the list in order has already
  // handled photos when it fails. Neither the partial archive nor its side file may remain.
  auto written = create_xar_archive({temp / "photos", temp / "missing"}, archive);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), ErrorKind::NotFound);
  EXPECT_FALSE(fs::exists(archive));
  // The hidden heap file does not stay behind either.
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".heap-"), std::string::npos) << entry.path();
  }
}

TEST_F(XarFolderTest, LongestNamesStillMakeAnArchive) {
  // The folder takes names of up to 255 bytes; the archive beside a source
  // with a long name must not fail for the sake of its hidden heap file.
  const std::string stem(250, 'n');
  // 250 letters and ".txt" make 254 bytes, one below the limit. Adding a prefix or suffix of two
  // or more bytes to a name of that length would give one the file system refuses.
  write_file(temp / (stem + ".txt"), "long");
  auto plan = XarArchivePlan::for_sources(std::vector<fs::path>{temp / (stem + ".txt")});
  ASSERT_TRUE(plan) << plan.error().message();
  auto written = plan->execute();
  ASSERT_TRUE(written) << written.error().message();
  auto extracted = extract_xar_archive(plan->destination, temp / "long");
  ASSERT_TRUE(extracted) << extracted.error().message();
  EXPECT_EQ(read_file(temp / "long" / (stem + ".txt")), "long");
}

TEST_F(XarFolderTest, AlteredDataOrTableFailsAsDamage) {
  const fs::path archive = temp / "good.xar";
  ASSERT_TRUE(create_xar_archive({temp / "photos"}, archive));
  const std::string good = read_file(archive);

  // Each copy changes one bit and keeps its length, so offsets and sizes still agree and only a
  // checksum can reveal the change. The two messages show which checksum caught it.
  std::string data_altered = good;
  data_altered[data_altered.size() - 3] ^= 0x20;  // inside the last member's data
  std::string toc_altered = good;
  toc_altered[36 + 40] ^= 0x01;  // inside the compressed table of contents

  for (const auto& [label, bytes, message] :
       {std::tuple{"data", data_altered, "file checksum mismatch"}, std::tuple{"toc", toc_altered, "toc checksum mismatch"}}) {
    const fs::path path = temp / (std::string(label) + ".xar");
    write_file(path, bytes);
    auto extracted = extract_xar_archive(path, temp / label);
    ASSERT_FALSE(extracted) << label;
    EXPECT_EQ(extracted.error().message(), message) << label;
    EXPECT_EQ(extracted.error().kind(), ErrorKind::Other) << label;
  }
  // Only the table case requires that no folder exists. The table is verified before anything is
  // created, while a member's checksum can be judged only once its data has been read.
  EXPECT_FALSE(fs::exists(temp / "toc"));
}

TEST_F(XarFolderTest, LinksAreRecordedAsLinksAndRefusedOnExtraction) {
  // The name begins with "z" so that the link sorts after the other items in photos, and good
  // records stand before it in the table.
  fs::create_directory_symlink(temp / "photos" / "sub", temp / "photos" / "zlink");
  const fs::path archive = temp / "links.xar";
  ASSERT_TRUE(create_xar_archive({temp / "photos"}, archive));
  auto opened = XarArchive::open(archive);
  ASSERT_TRUE(opened);
  const auto& files = opened->files();
  auto link = std::find_if(files.begin(), files.end(), [](const auto& r) { return r.path == "photos/zlink"; });
  ASSERT_NE(link, files.end());
  EXPECT_EQ(link->type, "symlink");
  EXPECT_FALSE(link->data.has_value());
  // The linked folder's children follow the link record.
  ASSERT_NE(link + 1, files.end());
  EXPECT_EQ((link + 1)->path, "photos/zlink/deep & <odd>.txt");

  // Validation reports the link without writing. Extraction has to fail the same way before
  // creating the folder, even though the records ahead of the link could have been extracted.
  auto valid = validate_xar_archive_entries(archive);
  ASSERT_FALSE(valid);
  EXPECT_EQ(valid.error().message(), "XAR entry type is not supported");
  auto extracted = extract_xar_archive(archive, temp / "links");
  ASSERT_FALSE(extracted);
  EXPECT_FALSE(fs::exists(temp / "links"));
}

TEST(XarWriter, ALinkToAParentFolderNeitherLoopsNorTakesInTheArchive) {
  TempFolder temp;
  write_file(temp / "top" / "file", "x");
  // A relative link to the folder above. Following it without a limit would go on to
  // top/up/top/file and top/up/top/up, and would also reach the archive while it is still growing.
  fs::create_directory_symlink("..", temp / "top" / "up");
  auto plan = XarArchivePlan::for_sources(std::vector{temp / "top"});
  ASSERT_TRUE(plan);
  ASSERT_TRUE(plan->execute());
  auto opened = XarArchive::open(plan->destination);
  ASSERT_TRUE(opened) << opened.error().message();
  std::vector<std::string> paths;
  for (const auto& record : opened->files()) paths.push_back(record.path);
  // The link leads to the folder holding top and the archive being written:
  // top is recorded once more but not entered, the archive not at all.
  EXPECT_EQ(paths, (std::vector<std::string>{"top", "top/file", "top/up", "top/up/top"}));
}

TEST(XarReader, ReadsArchivesOfBsdtarWithEveryCodecAndChecksum) {
  TempFolder temp;
  write_file(temp / "src" / "dir" / "one.txt", std::string(5000, 'x') + "end of one");
  write_file(temp / "src" / "two.txt", "two");
  write_file(temp / "src" / "empty.txt", "");  // bsdtar gives it no data section
  // The four rounds cover gzip, bzip2, xz and stored data, and use SHA-1 and MD5 twice each. They
  // share one archive name and one output folder, so both are removed before use to keep an
  // earlier result from passing for a new one.
  for (const char* options : {"xar:compression=gzip,xar:checksum=sha1", "xar:compression=bzip2,xar:checksum=md5",
                              "xar:compression=xz,xar:checksum=sha1", "xar:compression=none,xar:checksum=md5"}) {
    const fs::path archive = temp / "made.xar";
    fs::remove(archive);
    const auto made = run_tool({"bsdtar", "--format", "xar", "--options", options, "-cf", archive.string(), "dir",
                                "two.txt", "empty.txt"},
                               temp / "src");
    ASSERT_EQ(made.status, 0) << made.output;
    const fs::path out = temp / "out";
    fs::remove_all(out);
    auto extracted = extract_xar_archive(archive, out);
    ASSERT_TRUE(extracted) << options << ": " << extracted.error().message();
    // The folder dir and three files. The empty file must count and appear as well, although its
    // record has no data to read.
    EXPECT_EQ(*extracted, 4u) << options;
    EXPECT_EQ(read_file(out / "dir" / "one.txt"), std::string(5000, 'x') + "end of one") << options;
    EXPECT_EQ(read_file(out / "two.txt"), "two") << options;
    EXPECT_TRUE(fs::is_regular_file(out / "empty.txt")) << options;
    EXPECT_EQ(read_file(out / "empty.txt"), "") << options;
  }
}

TEST(XarReader, HostileArchivesFailWithoutWriting) {
  TempFolder temp;
  const std::string data = "plain bytes";
  // Each &b; expands to eight times &a;, or 80 letters from four characters. More levels would
  // multiply the same way, so a table that declares entities is refused as a whole.
  const std::string entities =
      "<!DOCTYPE xar [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>";
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  };
  std::string with_dtd = compose_xar(stored_file("&b;", data, 20), data);
  {
    // Put a DTD with entities in front of the table.
    const std::string xml = "<?xml version=\"1.0\"?>\n" + entities +
                            "<xar><toc><file id=\"1\"><type>file</type><name>&b;</name></file></toc></xar>";
    // compose_xar writes its own XML start and has no place for a DTD before the root element, so
    // this file is put together by hand in the same field order.
    uLongf size = compressBound(xml.size());
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(xml.data()),
              xml.size(), 6);
    compressed.resize(size);
    with_dtd.clear();
    put_be(with_dtd, 0x78617221, 4);
    put_be(with_dtd, 28, 2);
    put_be(with_dtd, 1, 2);
    put_be(with_dtd, compressed.size(), 8);
    put_be(with_dtd, xml.size(), 8);
    // Here the checksum field is 0 and no digest follows the table, unlike in compose_xar. The
    // table itself has no checksum element either, so the refusal must come from the DTD.
    put_be(with_dtd, 0, 4);
    with_dtd += compressed;
  }
  // Compressed data without a size of its own could expand without end.
  std::string no_size = stored_file("a", data, 20, "application/x-gzip");
  // "plain bytes" has 11 characters, which gives the exact element to cut out. The search runs on
  // the record alone, before compose_xar adds the size element of the table's checksum.
  no_size.erase(no_size.find("<size>"), std::string("<size>11</size>").size());
  std::string huge_toc = compose_xar(stored_file("a", data, 20), data);
  huge_toc[23] = 0x7f;  // declared table size grows by gigabytes
  // The expanded table length fills bytes 16 to 23, highest first. Byte 19 counts units of 2^32,
  // so 0x7f here claims 127 * 4 GiB = 508 GiB, and the reader must refuse that before reserving
  // memory for it.
  huge_toc[19] = 0x7f;

  // The huge offset is 2^64 - 16. Adding the 11 bytes of length does not wrap yet, but adding the
  // heap's position, which is at least 28, does and gives a small number that looks valid. The
  // bounds check has to hold without relying on that sum. The "outside" case is the plain form:
  // offset 2000 in a heap of 31 bytes.
  const std::vector<Case> cases = {
      {"escape", compose_xar(stored_file("..", data, 20), data), "XAR entry path escapes destination"},
      {"nested-escape",
       compose_xar("<file id=\"1\"><type>directory</type><name>d</name>" + stored_file("../../x", data, 20) + "</file>",
                   data),
       "XAR entry path escapes destination"},
      {"outside", compose_xar(stored_file("a", data, 2000), data), "XAR file data lies outside the archive"},
      {"huge-offset", compose_xar(stored_file("a", data, 18446744073709551600ull), data),
       "XAR file data lies outside the archive"},
      {"dtd", with_dtd, "XAR table of contents is damaged"},
      {"huge-toc", huge_toc, "XAR table of contents is too large or outside the archive"},
      {"fifo", compose_xar("<file id=\"1\"><type>fifo</type><name>p</name></file>", ""),
       "XAR entry type is not supported"},
      {"bad-zlib", compose_xar(stored_file("a", data, 20, "application/x-gzip"), data), "XAR file data is damaged"},
      {"no-size", compose_xar(no_size, data), "XAR file record has no extracted size"},
      {"not-xar", "definitely not an archive, just text that is long enough", "not a XAR archive"},
  };
  for (const auto& c : cases) {
    const fs::path path = temp / (std::string(c.label) + ".xar");
    write_file(path, c.bytes);
    auto extracted = extract_xar_archive(path, temp / c.label);
    ASSERT_FALSE(extracted) << c.label;
    EXPECT_EQ(extracted.error().message(), c.message) << c.label;
    // The undecodable member is found only while its data is being read, when the destination may
    // already exist. The other cases must fail before the folder is created.
    if (std::string(c.label) != "bad-zlib") {
      EXPECT_FALSE(fs::exists(temp / c.label)) << c.label;
    }
  }
  // A member whose data fails to decode is not left behind.
  EXPECT_FALSE(fs::exists(temp / "bad-zlib" / "a"));

  // Stored bytes ("application/octet-stream") are copied as they are.
  write_file(temp / "stored.xar", compose_xar(stored_file("a.bin", data, 20), data));
  // The success case uses the same helpers as the hostile ones, which shows that those archives
  // fail for their one planted fault and not because of how they are built.
  auto stored = extract_xar_archive(temp / "stored.xar", temp / "stored");
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_EQ(read_file(temp / "stored" / "a.bin"), data);
}

TEST(XarReader, LaterRecordOfTheSamePathWinsAndModesComeFromTheMask) {
  TempFolder temp;
  // The first content is 25 bytes, so the second starts at 20 + 25 = 45 in the heap. It is shorter
  // on purpose: writing it over the first without emptying the file would leave "secondrst, longer
  // content".
  const std::string first = "the first, longer content";
  const std::string second = "second";
  write_file(temp / "twice.xar", compose_xar("<file id=\"1\"><type>directory</type><name>dir</name>" +
                                                 stored_file("a.txt", first, 20) +
                                                 stored_file("a.txt", second, 20 + first.size()) + "</file>",
                                             first + second));
  auto extracted = extract_xar_archive(temp / "twice.xar", temp / "twice");
  ASSERT_TRUE(extracted) << extracted.error().message();
  // The folder and both records of a.txt count, although only one file is left.
  EXPECT_EQ(*extracted, 3u);
  EXPECT_EQ(read_file(temp / "twice" / "dir" / "a.txt"), second);
  // The records carry no mode, so folders start from 0777 and files from 0666, less the umask:
  // with 022 that gives 0755 and 0644.
  EXPECT_EQ(fs::status(temp / "twice" / "dir").permissions(),
            static_cast<fs::perms>(0777 & ~testing::current_umask()));
  EXPECT_EQ(fs::status(temp / "twice" / "dir" / "a.txt").permissions(),
            static_cast<fs::perms>(0666 & ~testing::current_umask()));
}

TEST(XarReader, Base64NameWithANulByteCannotReachTheParentFolder) {
  TempFolder temp;
  // A check that compares whole path parts sees ".." followed by a NUL, which is not equal to
  // "..". System calls end the text at the NUL and would climb to the parent, so the name must be
  // refused before it reaches them.
  const std::string data = "x";
  // base64 of "..\0/evil.txt": the system would see "../evil.txt".
  const std::string record = "<file id=\"1\"><type>file</type><name enctype=\"base64\">Li4AL2V2aWwudHh0</name><data>"
                             "<offset>20</offset><length>1</length><size>1</size>"
                             "<encoding style=\"application/octet-stream\"/></data></file>";
  write_file(temp / "nul.xar", compose_xar(record, data));
  auto extracted = extract_xar_archive(temp / "nul.xar", temp / "out");
  ASSERT_FALSE(extracted);
  EXPECT_EQ(extracted.error().message(), "XAR entry path escapes destination");
  EXPECT_FALSE(fs::exists(temp / "evil.txt"));
  EXPECT_FALSE(fs::exists(temp / "out"));
}

TEST(XarReader, PathsOfDeepRecordsCannotTakeUnboundedMemory) {
  // Each record names only itself, but its path repeats every parent's name:
  // one long folder name above many small records would multiply into
  // gigabytes from a table of a few megabytes.
  std::string files = "<file id=\"1\"><type>directory</type><name>" + std::string(64 * 1024, 'd') + "</name>";
  // Each record takes 49 bytes of XML, about 245 KB for all 5000. Each path repeats the 65536-byte
  // parent name, so together the paths would need about 328 million bytes. The limit must apply
  // while the table is opened, before the paths are kept.
  for (int i = 0; i < 5000; ++i) files += "<file><type>directory</type><name>c</name></file>";
  files += "</file>";
  TempFolder temp;
  write_file(temp / "deep.xar", compose_xar(files, ""));
  auto opened = XarArchive::open(temp / "deep.xar");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message(), "XAR entry paths are too long");
  EXPECT_EQ(opened.error().kind(), ErrorKind::InvalidData);
}

TEST(XarReader, EveryTruncationIsAnError) {
  TempFolder temp;
  // A single small file keeps the archive short enough to try many lengths, and makes the first
  // record the one whose data lies at the end.
  write_file(temp / "a.txt", "alpha");
  ASSERT_TRUE(create_xar_archive({temp / "a.txt"}, temp / "a.xar"));
  const std::string whole = read_file(temp / "a.xar");
  for (std::size_t length = 0; length + 1 < whole.size(); ++length) {
    // The buffer is declared before the archive that reads from it, so it outlives that archive
    // within each round.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    auto opened = XarArchive::open(memory_source(cut));
    if (!opened) continue;
    // The table may survive a cut in the data; the data itself must not read.
    Status read = opened->read_data(opened->files().front(), [](std::span<const std::uint8_t>) { return Status{}; });
    EXPECT_FALSE(read) << "length " << length;
  }
}

}  // namespace
}  // namespace quillmere
