/*
 * Checks the reads behind a preview: a bounded text sample, an archive listing, a PDF page count,
 * a file version and the jobs that run such reads. The fixture gives each test a fresh temporary
 * folder and deletes it afterwards, so the functions meet real links, pipes and folders. Tests
 * that need no files use plain TEST. The jobs test passes in its own reader and its own way to
 * start a job, so it decides when a read runs.
 */
#include "native/preview_details/preview_file_reads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "english_texts.h"
#include "native/preview_details/preview_read_jobs.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

class PreviewFileReads : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and folder_
    // is set from it only after the call succeeded.
    std::string pattern = (fs::temp_directory_path() / "preview-reads-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before a
    // caller reads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  bool have_bsdtar() const { return std::system("command -v bsdtar >/dev/null 2>&1") == 0; }
  fs::path folder_;
};

TEST_F(PreviewFileReads, TheSampleIsBoundedAndRefusesWhatIsNoFile) {
  const fs::path big = write("big.log", std::string(70000, 'a'));
  // 70000 bytes are on disk, but the sample stops at 64 KiB, which is 65536.
  auto sample = native_text_preview_sample_bytes_for_path(big);
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->size(), 65536u);

  const fs::path link = folder_ / "link.txt";
  fs::create_symlink(big, link);
  // A link is followed: what counts is that its target is a regular file.
  EXPECT_TRUE(native_text_preview_sample_bytes_for_path(link));

  const fs::path pipe = folder_ / "pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Nothing writes to the pipe, so an ordinary blocking open for reading would hang the test here.
  // The refusal has to come without waiting for data.
  for (const fs::path& path : {pipe, folder_}) {
    auto refused = native_text_preview_sample_bytes_for_path(path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), ErrorKind::InvalidInput);
    EXPECT_EQ(refused.error().message(), "preview requires a regular file");
  }
  EXPECT_FALSE(native_text_preview_sample_bytes_for_path(folder_ / "missing"));

  // 0xFF never occurs in UTF-8 and becomes U+FFFD, the bytes EF BF BD. The literal is split
  // because the b would otherwise be read as another hex digit of the escape.
  auto lossy = native_text_preview_for_path(write("bad.txt", "a\xFF" "b"));
  ASSERT_TRUE(lossy);
  EXPECT_EQ(*lossy, "a\xEF\xBF\xBD" "b");
}

// A character cut by the 64 KiB limit must not make a text file binary.
TEST(PreviewTextTest, SamplesOfTextAndOfBinaries) {
  // One byte short of the 65536 limit, so a single byte added to it makes a full sample.
  const std::string full(65535, 'a');
  struct Case {
    const char* name;
    std::string sample;
    bool text;
  };
  // Only an unfinished character at the end of a full sample is forgiven. 65534 letters and two of
  // three bytes make 65536, which is text, while "a\xC3" is two bytes long and has no cut to
  // blame. ED A0 can only begin a surrogate, which UTF-8 forbids, so more bytes could not repair
  // it.
  const std::vector<Case> cases = {
      {"empty", "", true},
      {"ascii", "hello\n", true},
      {"zero byte", std::string("a\0b", 3), false},
      {"invalid in a short sample", "a\xC3", false},
      {"two-byte character cut at the limit", full + "\xC3", true},
      {"three-byte character cut after two", std::string(65534, 'a') + "\xE2\x82", true},
      {"four-byte character cut after three", std::string(65533, 'a') + "\xF0\x9F\x98", true},
      {"a stray continuation byte at the limit", full + "\x80", false},
      {"a lead byte that leads nothing", full + "\xFF", false},
      {"invalid before the cut", std::string(65534, 'a') + "\xFF\xC3", false},
      {"a cut surrogate", std::string(65534, 'a') + "\xED\xA0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(native_text_preview_sample_is_text(c.sample), c.text) << c.name;
}

TEST_F(PreviewFileReads, ArchiveListingOfEveryEntryWithItsQuoting) {
  if (!have_bsdtar()) GTEST_SKIP() << "bsdtar is not installed";
  const fs::path tree = folder_ / "tree";
  fs::create_directories(tree / "dir");
  // These 247 files, the folder, a"b and one make the 250 entries expected below.
  for (int i = 0; i < 247; ++i) std::ofstream(tree / ("f" + std::to_string(i))) << "x";
  std::ofstream(tree / "a\"b") << "";
  std::ofstream(tree / "one") << "1";
  const fs::path archive = folder_ / "many.zip";
  // Running inside the tree keeps its path out of the entry names. Naming dir first makes it the
  // first entry, and the single quotes keep the shell from reading the double quote in a"b.
  const std::string command =
      "cd '" + tree.string() + "' && bsdtar --format zip -cf '" + archive.string() + "' dir f* 'a\"b' one";
  ASSERT_EQ(std::system(command.c_str()), 0);

  auto summary = native_archive_preview_for_path(archive);
  ASSERT_TRUE(summary) << summary.error().display_text();
  EXPECT_EQ(summary->total_entries, 250u);
  // The preview keeps 200 entries, yet the total still counts all 250.
  EXPECT_EQ(summary->entries.size(), 200u);
  EXPECT_TRUE(summary->truncated);

  auto listing = native_archive_listing_clipboard_text_for_path(archive);
  ASSERT_TRUE(listing);
  // A closing line feed would make the split below yield an extra, empty line.
  EXPECT_FALSE(listing->ends_with('\n'));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = listing->find('\n', start);
    // On the last line end is npos; end - start is then still larger than what is left, so substr
    // takes the rest. The push must come before the break or that line is lost.
    lines.push_back(listing->substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The header and all 250 entries: the clipboard text is not cut at 200.
  ASSERT_EQ(lines.size(), 251u);
  EXPECT_EQ(lines[0], "Name\tType\tSize");
  EXPECT_EQ(lines[1], "dir/\tFolder\t\xE2\x80\x94");
  // A name with a double quote is wrapped in quotes and its own quote is doubled.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\"a\"\"b\"\tFile\t0 bytes"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "one\tFile\t1 byte"), lines.end());
}

TEST(PreviewArchiveEntries, SizeTextsTakeTheSingularForOneByteAndGroupTheDigits) {
  // An entry without a size shows a dash, be it a folder or a file; a known size of 0 is still
  // written as a number.
  const struct {
    ArchivePreviewEntry entry;
    const char* size;
  } cases[] = {
      {{"dir/", true, std::nullopt}, "\xE2\x80\x94"},
      {{"unknown", false, std::nullopt}, "\xE2\x80\x94"},
      {{"empty", false, 0}, "0 bytes"},
      {{"one", false, 1}, "1 byte"},
      {{"two", false, 2}, "2 bytes"},
      {{"big", false, 1234567}, "1,234,567 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(native_archive_entry_size(c.entry), c.size) << c.entry.name;
}

TEST_F(PreviewFileReads, DamagedArchivesAndPdfsFailWithoutACrash) {
  // The name and the first four bytes are those of a zip, so the failure has to come from reading
  // on.
  const fs::path damaged = write("broken.zip", "PK\x03\x04 not really");
  auto summary = native_archive_preview_for_path(damaged);
  EXPECT_FALSE(summary);
  EXPECT_FALSE(native_archive_listing_clipboard_text_for_path(damaged));
  EXPECT_FALSE(native_pdf_page_count_for_path(write("broken.pdf", "%PDF-1.4 nothing")));
  EXPECT_FALSE(native_pdf_page_count_for_path(folder_));
}

TEST_F(PreviewFileReads, VersionsFollowLengthAndTime) {
  const fs::path path = write("a.txt", "one");
  auto first = native_preview_file_version(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->length, 3u);
  // Appending takes the length from 3 to 6, so the versions differ even if the clock is too coarse
  // to tell the two writes apart.
  std::ofstream(path, std::ios::app) << "two";
  auto second = native_preview_file_version(path);
  ASSERT_TRUE(second);
  EXPECT_FALSE(*first == *second);
  EXPECT_FALSE(native_preview_file_version(folder_ / "missing"));
}

// One read runs and one waits; a newer request replaces the waiting one.
TEST(PreviewReadJobs, OneRunsOneWaitsAndTheNewestWaits) {
  std::vector<std::function<void()>> spawned;
  std::vector<std::string> read;
  // The reader notes each path it is given. The second function only stores the job, so nothing
  // runs until the test calls it.
  NativePreviewReadJobs jobs(
      [&](const NativePreviewReadKey& key) {
        read.push_back(key.version.path.string());
        return NativePreviewReadResult{key, std::optional<std::size_t>(1)};
      },
      [&](std::function<void()> job) { spawned.push_back(std::move(job)); });
  const auto key = [](const char* path) {
    // Keys differ in their path alone.
    return NativePreviewReadKey{NativePreviewReadKind::PdfPageCount, {path, std::nullopt, 0}};
  };
  jobs.request(key("a"));
  // Asking again for the read that is running neither starts a second one nor waits.
  jobs.request(key("a"));
  jobs.request(key("b"));
  jobs.request(key("c"));
  ASSERT_EQ(spawned.size(), 1u);
  // b was waiting until c took its place.
  EXPECT_EQ(jobs.waiting(), key("c"));
  EXPECT_FALSE(jobs.take_result());
  spawned[0]();
  auto first = jobs.take_result();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->key, key("a"));
  // Once the first result has been taken, the waiting read has been started without a further
  // request.
  ASSERT_EQ(spawned.size(), 2u);
  spawned[1]();
  EXPECT_EQ(jobs.take_result()->key, key("c"));
  // b was replaced before its turn and never read.
  EXPECT_EQ(read, (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(jobs.running());
}

}  // namespace
}  // namespace quillmere::native
