/*
 * Checks the uuencode codec on plain text first and then through the create and extract plans on
 * real folders. The codec tests fix the exact characters of a line and the message for each kind
 * of malformed section, so the plan tests can compare whole archives as text. Extraction tests
 * rely on the archive being parsed and its paths checked before the destination is created. The
 * last test runs the same folder through the other creation plans too, because a pipe inside it
 * could block any of them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "archives/plans/archive_plans.h"
#include "archives/uu/uu_codec.h"
#include "core/archives/archive_test_support.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(UuCodec, EncodesDataLines) {
  // The first character is the byte count plus 32: 3 gives "#". The 24 bits of "Cat" split into
  // 16, 54, 5 and 52, and adding 32 to each gives "0V%T".
  EXPECT_EQ(encode_uu_data_line(bytes_of("Cat")), "#0V%T\n");
  // Zero values are written as a grave accent, never as a space.
  EXPECT_EQ(encode_uu_data_line(std::vector<std::uint8_t>{0, 0, 0}), "#````\n");
  const std::string full = encode_uu_data_line(std::vector<std::uint8_t>(45, 'x'));
  // 45 bytes make 15 groups of four characters, 60 in all; the length character and the newline
  // bring the line to 62. The length character is 45 + 32 = 77, an "M".
  EXPECT_EQ(full.size(), 62u);
  EXPECT_EQ(full.front(), 'M');
}

TEST(UuCodec, ParsesSectionsAndLineEndings) {
  // The text mixes blank lines around sections, CRLF endings, a space in place of the grave accent
  // on the closing line, and a last "end" without a newline. All of these must be accepted.
  const std::string text =
      "\n  \nbegin 755 a/\n`\nend\n\nbegin 644 a/my file.txt\r\n#0V%T\r\n`\r\nend\r\n"
      "begin 644  lead\n# ```\n \nend";
  auto entries = parse_uu_archive_text(text);
  ASSERT_TRUE(entries) << entries.error().message();
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0], (UuArchiveEntry{"a/", {}, true}));
  EXPECT_EQ((*entries)[1], (UuArchiveEntry{"a/my file.txt", bytes_of("Cat"), false}));
  // Two spaces keep a leading space in the name; a space counts as value 0.
  EXPECT_EQ((*entries)[2], (UuArchiveEntry{" lead", std::vector<std::uint8_t>{0, 0, 0}, false}));
}

TEST(UuCodec, ParseErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The messages tell apart where the text stopped: before the zero-length line the section "ended
  // before end marker", after it the end marker is "missing". The "\x7f" literal is split from
  // "abc" because a hex escape would otherwise take those letters as further digits.
  const Case cases[] = {
      {"", "UU archive contains no entries"},
      {" \n\n", "UU archive contains no entries"},
      {"begin\n", "UU header is missing mode"},
      {"begin 644\n", "UU header is missing name"},
      {"Begin 644 x\n`\nend\n", "UU archive has invalid header"},
      {"begin 644  \n`\nend\n", "UU archive has invalid header"},
      {"begin 644 x\n`\nend\ntext between sections\n", "UU archive has invalid header"},
      {"begin 644 x\n#0V%T", "UU archive ended before end marker"},
      {"begin 644 x\n#0V%T\n", "UU archive ended before end marker"},
      {"begin 644 x\n\n`\nend\n", "UU data line is empty"},
      {"begin 644 x\n\x7f" "abc\n`\nend\n", "UU data contains invalid character"},
      {"begin 644 x\n#0V%t\n`\nend\n", "UU data contains invalid character"},
      {"begin 644 x\n#0V%\n`\nend\n", "UU data line is too short"},
      {"begin 644 x\n`\n", "UU archive missing end marker"},
      {"begin 644 x\n`", "UU archive missing end marker"},
      {"begin 644 x\n`\nended\n", "UU archive has invalid end marker"},
  };
  for (const auto& c : cases) {
    auto entries = parse_uu_archive_text(c.text);
    ASSERT_FALSE(entries) << c.text;
    EXPECT_EQ(entries.error().kind(), ErrorKind::InvalidData) << c.text;
    EXPECT_EQ(entries.error().message(), c.message) << c.text;
  }
}

TEST(UuArchive, WritesFoldersFirstThenSortedChildren) {
  TempFolder tmp;
  write_file(tmp / "a" / "b", "Cat");
  write_file(tmp / "a" / "A", "");
  write_file(tmp / "empty", "");
  auto plan = UuArchivePlan::for_sources(std::vector{tmp / "a", tmp / "empty"});
  ASSERT_TRUE(plan);
  // Two sources were selected, so the result is 2 although four sections are written. An empty
  // file and a folder have the same body, just the zero-length line; the slash after the name
  // marks the folder.
  ASSERT_EQ(plan->execute(), 2u);
  EXPECT_EQ(read_file(plan->destination),
            "begin 755 a/\n`\nend\n"
            "begin 644 a/A\n`\nend\n"
            "begin 644 a/b\n#0V%T\n`\nend\n"
            "begin 644 empty\n`\nend\n");
}

TEST(UuArchive, RoundTripsBinaryDataAndExtractsWithFreshModes) {
  TempFolder tmp;
  std::string binary;
  // 37 is odd, so the low byte runs through all 256 values before it repeats. 1000 bytes make 22
  // full lines of 45 and a last one of 10, which also covers a final group with only one real
  // byte.
  for (int i = 0; i < 1000; ++i) binary += static_cast<char>((i * 37) & 0xff);
  write_file(tmp / "src" / "sub" / "bin.dat", binary);
  write_file(tmp / "src" / "한글.txt", "hello");
  ::chmod((tmp / "src" / "한글.txt").c_str(), 0600);
  auto created = UuArchivePlan::for_sources(std::vector{tmp / "src"});
  ASSERT_TRUE(created && created->execute());

  auto extract = UuExtractPlan::for_archive(created->destination);
  ASSERT_TRUE(extract);
  fs::create_directory(tmp / "src 2");  // forces the free name below
  // The destination is chosen when the plan is made, so a new plan is needed after the folder
  // appears: "src" and "src 2" are both taken, which leaves "src 3".
  extract = UuExtractPlan::for_archive(created->destination);
  EXPECT_EQ(extract->destination, tmp / "src 3");
  auto count = extract->execute();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 4u);
  EXPECT_EQ(read_file(tmp / "src 3" / "src" / "sub" / "bin.dat"), binary);
  EXPECT_EQ(tree_listing(tmp / "src 3"),
            (std::vector<std::string>{"src/", "src/sub/", "src/sub/bin.dat", "src/한글.txt"}));
  // The mask can be read only by setting it, so it is put back at once; it applies to the whole
  // process.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "src 3" / "src" / "한글.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(UuArchive, HostileArchivesWriteNothing) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Backslashes count as separators here, so the third name climbs out just as "../x" does. In the
  // second and the last case a good entry or good data comes first, and still nothing may be
  // written.
  const Case cases[] = {
      {"begin 644 ../x\n#0V%T\n`\nend\n", "UU entry path escapes destination"},
      {"begin 644 ok\n`\nend\nbegin 644 /etc/x\n`\nend\n", "UU entry path escapes destination"},
      {"begin 644 a\\..\\..\\x\n`\nend\n", "UU entry path escapes destination"},
      {"begin 644 ./\n`\nend\n", "UU entry path is empty"},
      {"begin 755 d/\n#0V%T\n`\nend\n", "UU directory entry cannot contain data"},
      {"begin 644 ok\n#0V%T\n`\n", "UU archive missing end marker"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    write_file(tmp / "evil.uu", c.text);
    auto plan = UuExtractPlan::for_archive(tmp / "evil.uu");
    ASSERT_TRUE(plan);
    auto result = plan->execute();
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().message(), c.message) << c.text;
    EXPECT_FALSE(fs::exists(tmp / "evil")) << c.text;
  }
}

TEST(UuArchive, LaterEntryOfTheSameNameWins) {
  TempFolder tmp;
  // In the second section "!" means one byte, and "8" and "0" stand for 24 and 16: 24 * 4 + 16 /
  // 16 = 97, the letter "a". Both entries are counted, though one file remains.
  write_file(tmp / "twice.uu", "begin 644 f\n#0V%T\n`\nend\nbegin 644 f\n!80``\n`\nend\n");
  auto plan = UuExtractPlan::for_archive(tmp / "twice.uu");
  ASSERT_EQ(plan->execute(), 2u);
  EXPECT_EQ(read_file(tmp / "twice" / "f"), "a");
}

TEST(UuArchive, RefusesNewlinesInNamesAndTakenDestinations) {
  TempFolder tmp;
  write_file(tmp / "bad\nname", "x");
  auto plan = UuArchivePlan::for_sources(std::vector{tmp / "bad\nname"});
  ASSERT_TRUE(plan);
  // Making the plan succeeds, and the name is refused only when it runs. A newline would end the
  // "begin" line early and turn the rest of the name into data.
  auto result = plan->execute();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(result.error().message(), "UU entry name cannot contain a newline");

  write_file(tmp / "fine.txt", "x");
  auto late = UuArchivePlan::for_sources(std::vector{tmp / "fine.txt"});
  // The destination was free when the plan was made and is taken before it runs. The plan must
  // notice this at execution and leave the other file's content alone.
  write_file(late->destination, "someone else's");
  auto taken = late->execute();
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().kind(), ErrorKind::AlreadyExists);
  EXPECT_EQ(taken.error().message(), "destination already exists");
  EXPECT_EQ(read_file(late->destination), "someone else's");
}

TEST(UuArchive, LinkToAParentFolderDoesNotLoop) {
  TempFolder tmp;
  write_file(tmp / "top" / "file", "x");
  // "up" points to the temporary folder, so following it leads back to "top". Without a stop the
  // walk would go on through top/up/top/up and never end.
  fs::create_directory_symlink("..", tmp / "top" / "up");
  auto plan = UuArchivePlan::for_sources(std::vector{tmp / "top"});
  ASSERT_TRUE(plan);
  ASSERT_TRUE(plan->execute());
  auto entries = read_uu_archive_entries(plan->destination);
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const auto& entry : *entries) names.push_back(entry.name);
  // The link leads to the folder that holds top and the archive itself: top
  // is written once more as a folder but not entered, the archive not at all.
  EXPECT_EQ(names, (std::vector<std::string>{"top/", "top/file", "top/up/", "top/up/top/"}));
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

// A pipe inside a selected folder must not hang creation in any format.
TEST(ArchiveCreation, PipesInsideFoldersAreStoredWithoutBeingRead) {
  TempFolder tmp;
  write_file(tmp / "box" / "file.txt", "x");
  // Opening a pipe for reading blocks until some process opens it for writing, and none does here.
  // A writer that opened it like a regular file would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((tmp / "box" / "pipe").c_str(), 0600), 0);
  const std::vector<fs::path> box{tmp / "box"};
  EXPECT_TRUE(ZipArchivePlan::for_sources(box)->execute());
  EXPECT_TRUE(TarArchivePlan::for_sources(box)->execute());
  EXPECT_TRUE(TarGzipArchivePlan::for_sources(box)->execute());
  EXPECT_TRUE(CpioArchivePlan::for_sources(box)->execute());
  EXPECT_TRUE(SevenZipArchivePlan::for_sources(box)->execute());
  EXPECT_TRUE(UuArchivePlan::for_sources(box)->execute());
  auto entries = read_uu_archive_entries(tmp / "box.uu");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[2].name, "box/pipe");
  EXPECT_TRUE((*entries)[2].data.empty());
}

}  // namespace
}  // namespace quillmere
