// Preview summaries of every format: archives made by outside tools (zip,
// bsdtar) and by our own writers, the limit and the total, and the failures
// that end a listing.

#include "archives/preview/archive_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "archives/plans/archive_plans.h"
#include "archives/rar/rar_archive.h"
#include "archives/seven_zip_archive.h"
#include "archives/uu/uu_archive.h"
#include "archives/xar/xar_archive.h"
#include "core/archives/archive_test_support.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::run_tool;
using testing::TempFolder;
using testing::write_file;

// The parts of a preview entry the tests compare. The size is empty for folders and links, and the
// defaulted equality lets whole listings be compared in order with one EXPECT_EQ.
struct Listed {
  std::string name;
  bool is_dir;
  std::optional<std::uint64_t> size;
  bool operator==(const Listed&) const = default;
};

std::vector<Listed> listed(const ArchivePreviewSummary& summary) {
  std::vector<Listed> out;
  for (const auto& e : summary.entries) out.push_back({e.name, e.is_dir, e.size});
  return out;
}

// ASSERT_EQ returns only from this helper, so the calling test goes on after a tool fails and
// later checks may fail as well. The first failure, which carries the tool's own output, is the
// one to read.
void run_or_fail(const std::vector<std::string>& arguments, const fs::path& folder) {
  const auto run = run_tool(arguments, folder);
  ASSERT_EQ(run.status, 0) << arguments[0] << ": " << run.output;
}

class PreviewTest : public ::testing::Test {
 protected:
  // The two files differ in length, 3 and 5 bytes, so a listing that gives a size to the wrong
  // entry is noticed.
  void SetUp() override {
    write_file(temp / "photos" / "a.jpg", "abc");
    write_file(temp / "photos" / "b.jpg", "bcdef");
  }
  TempFolder temp;
};

TEST_F(PreviewTest, ListsEveryFormatWithFolderSlashesAndSizes) {
  const fs::path t = temp.path();
  // Outside tools, given the items one by one so that the order is fixed.
  run_or_fail({"zip", "-q", (t / "photos.zip").string(), "photos/", "photos/a.jpg", "photos/b.jpg"}, t);
  // Byte for byte the same file as the ZIP, yet the test expects another label, so the label has
  // to come from the file name.
  fs::copy_file(t / "photos.zip", t / "photos.nupkg");
  // -n keeps bsdtar from descending into "photos". Without it the two pictures would be stored
  // once through the folder and again by name, and the total would no longer be 3.
  run_or_fail({"bsdtar", "-n", "-cf", (t / "photos.tar").string(), "photos", "photos/a.jpg", "photos/b.jpg"}, t);
  run_or_fail({"bsdtar", "-n", "-czf", (t / "photos.tgz").string(), "photos", "photos/a.jpg", "photos/b.jpg"}, t);
  run_or_fail({"bsdtar", "-n", "--format", "newc", "-cf", (t / "photos.cpio").string(), "photos", "photos/a.jpg",
               "photos/b.jpg"},
              t);
  // Our own writers.
  ASSERT_TRUE(create_7z_archive({t / "photos"}, t / "photos.7z"));
  ASSERT_TRUE(create_rar_archive({t / "photos"}, t / "photos.rar"));
  ASSERT_TRUE(create_xar_archive({t / "photos"}, t / "photos.xar"));
  ASSERT_TRUE(create_uu_archive({t / "photos"}, t / "photos.uu"));

  // One list serves all nine archives, so the formats must agree on the order, on the slash after
  // the folder and on a folder having no size. The folder counts as an entry, which makes the
  // total 3.
  const std::vector<Listed> expected = {
      {"photos/", true, std::nullopt}, {"photos/a.jpg", false, 3}, {"photos/b.jpg", false, 5}};
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"photos.zip", "ZIP archive"},    {"photos.nupkg", "NUPKG archive"}, {"photos.tar", "TAR archive"},
      {"photos.tgz", "TAR.GZ archive"}, {"photos.cpio", "CPIO archive"},   {"photos.7z", "7z archive"},
      {"photos.rar", "RAR archive"},    {"photos.xar", "XAR archive"},     {"photos.uu", "UU archive"},
  };
  for (const auto& [file, label] : cases) {
    auto summary = archive_summary_for_path_with_limit(t / file, archive_preview_entry_limit);
    ASSERT_TRUE(summary) << file << ": " << summary.error().message();
    EXPECT_EQ(summary->format_label, label) << file;
    EXPECT_EQ(listed(*summary), expected) << file;
    EXPECT_EQ(summary->total_entries, 3u) << file;
    EXPECT_FALSE(summary->truncated) << file;
  }
}

TEST_F(PreviewTest, AnArchiveOfAWholeFolderListsWhatItHolds) {
  const fs::path t = temp.path();
  for (const char* tool : {"tar", "bsdtar"}) {
    for (const char* file : {"whole.tar", "whole.tgz"}) {
      const char* flags = std::string(file).ends_with(".tgz") ? "-czf" : "-cf";
      // -C moves the tool into "photos" before it reads ".", so names are stored from "./" down
      // and the folder's own name appears nowhere. The archive path is absolute and is not
      // affected by the move.
      run_or_fail({tool, "-C", (t / "photos").string(), flags, (t / file).string(), "."}, t);
      auto summary = archive_summary_for_path_with_limit(t / file, archive_preview_entry_limit);
      ASSERT_TRUE(summary) << tool << " " << file << ": " << summary.error().message();
      // The folder's own entry "./" is not one of its items; the order is the tool's.
      std::vector<Listed> entries = listed(*summary);
      std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
      EXPECT_EQ(entries, (std::vector<Listed>{{"./a.jpg", false, 3}, {"./b.jpg", false, 5}})) << tool << " " << file;
      // The total is 2 and not 3: "./" is left out of the count as well as out of the entries.
      EXPECT_EQ(summary->total_entries, 2u) << tool << " " << file;
      // Both tools write to the same names. With the file gone, a second tool that wrote nothing
      // cannot pass on the first one's archive.
      fs::remove(t / file);
    }
  }
}

TEST_F(PreviewTest, KeepsTheFirstEntriesAndCountsAll) {
  std::vector<std::string> arguments = {"zip", "-q", (temp / "many.zip").string()};
  for (int i = 0; i < 250; ++i) {
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    const std::string name = std::string("f").append(std::to_string(1000 + i)).append(".txt");
    write_file(temp / "many" / name, "x");
    // Counting from 1000 gives every name four digits, so name order and number order agree: f1000
    // to f1249, with f1199 as the 200th.
    arguments.push_back("many/" + name);
  }
  run_or_fail(arguments, temp.path());

  // A limit of 200 against 250 members: the entries stop at 200 while the count runs on to 250,
  // and that difference is what truncated reports.
  auto limited = archive_summary_for_path_with_limit(temp / "many.zip", 200);
  ASSERT_TRUE(limited) << limited.error().message();
  EXPECT_EQ(limited->entries.size(), 200u);
  EXPECT_EQ(limited->entries.front().name, "many/f1000.txt");
  EXPECT_EQ(limited->entries.back().name, "many/f1199.txt");
  EXPECT_EQ(limited->total_entries, 250u);
  EXPECT_TRUE(limited->truncated);

  auto whole = archive_summary_for_path_with_limit(temp / "many.zip", archive_preview_no_limit);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->entries.size(), 250u);
  EXPECT_FALSE(whole->truncated);

  // The same rule for a format read by our own reader.
  ASSERT_TRUE(create_rar_archive({temp / "many"}, temp / "many.rar"));
  auto rar = archive_summary_for_path_with_limit(temp / "many.rar", 10);
  ASSERT_TRUE(rar) << rar.error().message();
  EXPECT_EQ(rar->entries.size(), 10u);
  // One more than the 250 files, because our writer was given the folder and "many/" is an entry
  // too.
  EXPECT_EQ(rar->total_entries, 251u);
  EXPECT_TRUE(rar->truncated);
}

TEST_F(PreviewTest, EntryNamesStopReadingAtTheLimit) {
  // 220 members of incompressible data, then the stream cut short: counting
  // every entry meets the cut, reading only the first 200 names never does.
  std::mt19937 random(7);
  // 220 members of 64 KiB come to nearly 14 MiB that gzip can hardly shrink, so a position in the
  // compressed file roughly matches a position in the data. The fixed seed gives the same bytes on
  // each run.
  std::string data(64 * 1024, '\0');
  std::vector<std::string> arguments = {"bsdtar", "-n", "-czf", (temp / "big.tar.gz").string()};
  for (int i = 0; i < 220; ++i) {
    for (char& c : data) c = static_cast<char>(random());
    const std::string name = "big/m" + std::to_string(1000 + i);
    write_file(temp / name, data);
    arguments.push_back(name);
  }
  run_or_fail(arguments, temp.path());
  // 256 KiB is about four members of 64 KiB, so the cut falls near member 216: past the 200 names
  // asked for, but before the end that a full count has to reach.
  fs::resize_file(temp / "big.tar.gz", fs::file_size(temp / "big.tar.gz") - 256 * 1024);

  // The limit is 200 here too, but a summary also reports the total, so it must read on into the
  // cut and fails as a whole instead of returning the entries it already has.
  EXPECT_FALSE(archive_summary_for_path_with_limit(temp / "big.tar.gz", 200));
  auto names = archive_entry_names_with_limit(temp / "big.tar.gz", 200);
  ASSERT_TRUE(names) << names.error().message();
  ASSERT_EQ(names->size(), 200u);
  EXPECT_EQ(names->front(), "big/m1000");
  EXPECT_EQ(names->back(), "big/m1199");

  // The same for a CPIO archive, which our own reader lists.
  arguments = {"bsdtar", "-n", "--format", "newc", "-cf", (temp / "big.cpio").string()};
  for (int i = 0; i < 220; ++i) arguments.push_back("big/m" + std::to_string(1000 + i));
  run_or_fail(arguments, temp.path());
  // CPIO data is stored uncompressed, so the same 256 KiB again removes only the last few members
  // and leaves the first 200 whole.
  fs::resize_file(temp / "big.cpio", fs::file_size(temp / "big.cpio") - 256 * 1024);
  EXPECT_FALSE(archive_summary_for_path_with_limit(temp / "big.cpio", 200));
  auto cpio = archive_entry_names_with_limit(temp / "big.cpio", 200);
  ASSERT_TRUE(cpio) << cpio.error().message();
  EXPECT_EQ(cpio->size(), 200u);

  // A bad name among the first 200 still fails the names.
  write_file(temp / "photos.txt", "x");
  // The -s rule puts "../" in front of the stored name, making it "../photos.txt", and -P asks
  // bsdtar to preserve the path as given.
  run_or_fail({"bsdtar", "-czf", (temp / "evil.tgz").string(), "-P", "-s", ",^,../,", "photos.txt"}, temp.path());
  EXPECT_FALSE(archive_entry_names_with_limit(temp / "evil.tgz", 200));
}

TEST_F(PreviewTest, PushAddsTheFolderSlashOnceAndDropsFolderSizes) {
  std::vector<ArchivePreviewEntry> entries;
  std::uint64_t total = 0;
  // Three pushes with a limit of 2. "dir" gains its slash and loses the size 99, "zipdir/" keeps
  // the one slash it has, and "beyond.txt" is counted but not stored, which leaves two entries and
  // a total of 3.
  push_archive_preview_entry(entries, total, "dir", true, 99, 2);
  push_archive_preview_entry(entries, total, "zipdir/", true, std::nullopt, 2);
  push_archive_preview_entry(entries, total, "beyond.txt", false, 1, 2);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "dir/");
  EXPECT_FALSE(entries[0].size.has_value());
  EXPECT_EQ(entries[1].name, "zipdir/");
  EXPECT_EQ(total, 3u);
}

TEST_F(PreviewTest, LinksEmptyArchivesAndNames) {
  const fs::path t = temp.path();
  // bsdtar stores the link itself and not the picture it points to. The entry is therefore
  // expected without a size, and without a slash since it is no folder.
  fs::create_symlink("photos/a.jpg", t / "link.jpg");
  run_or_fail({"bsdtar", "-cf", (t / "link.tar").string(), "link.jpg"}, t);
  auto link = archive_summary_for_path_with_limit(t / "link.tar", 200);
  ASSERT_TRUE(link) << link.error().message();
  EXPECT_EQ(listed(*link), (std::vector<Listed>{{"link.jpg", false, std::nullopt}}));

  // -T reads the names to store from a file, and /dev/null supplies none. The result is a valid
  // TAR with no members, which must list as empty and not as an error.
  run_or_fail({"bsdtar", "-cf", (t / "empty.tar").string(), "-T", "/dev/null"}, t);
  auto empty = archive_summary_for_path_with_limit(t / "empty.tar", 200);
  ASSERT_TRUE(empty) << empty.error().message();
  EXPECT_TRUE(empty->entries.empty());
  EXPECT_EQ(empty->total_entries, 0u);
  EXPECT_FALSE(empty->truncated);

  run_or_fail({"bsdtar", "-czf", (t / "backup.tar.gz").string(), "-C", t.string(), "photos/a.jpg"}, t);
  auto targz = archive_summary_for_path_with_limit(t / "backup.tar.gz", 200);
  ASSERT_TRUE(targz) << targz.error().message();
  EXPECT_EQ(targz->format_label, "TAR.GZ archive");

  // Neither a lone .gz nor a name without an extension counts as an archive. Both are refused with
  // InvalidInput, a different kind from the InvalidData given when a supported name has the wrong
  // contents.
  write_file(t / "notes.gz", "x");
  write_file(t / "README", "x");
  for (const char* name : {"notes.gz", "README"}) {
    auto refused = archive_summary_for_path_with_limit(t / name, 200);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error().message(), "selected file is not a supported archive") << name;
    EXPECT_EQ(refused.error().kind(), ErrorKind::InvalidInput) << name;
  }
}

TEST_F(PreviewTest, ACompressedTarNameOverPlainTarIsRefusedAsExtractionRefusesIt) {
  // The listing reads a .tgz through a gzip decoder, as extraction does: a
  // plain TAR under that name is not listed as if it could be extracted.
  const fs::path t = temp.path();
  run_or_fail({"bsdtar", "-cf", (t / "plain.tgz").string(), "photos/a.jpg"}, t);
  // Making the plan succeeds even though the file is no gzip stream; the error appears only on
  // execute. Its message is then compared with the listing's, so the two may be reworded together
  // but must not drift apart.
  auto extract = TarGzipExtractPlan::for_archive(t / "plain.tgz");
  ASSERT_TRUE(extract);
  auto extracted = extract->execute();
  ASSERT_FALSE(extracted);
  auto summary = archive_summary_for_path_with_limit(t / "plain.tgz", 200);
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().message(), extracted.error().message());
  EXPECT_EQ(summary.error().kind(), ErrorKind::InvalidData);
}

TEST_F(PreviewTest, UnsafeEntriesEndTheWholeListing) {
  const fs::path t = temp.path();
  // The stored name becomes "../photos/a.jpg", which would land outside the folder being extracted
  // to.
  run_or_fail({"bsdtar", "--format", "zip", "-cf", (t / "evil.zip").string(), "-s", ",^,../,", "photos/a.jpg"}, t);
  run_or_fail({"bsdtar", "-cf", (t / "evil.tar").string(), "-P", "-s", ",^,../,", "photos/a.jpg"}, t);
  // The XAR writer is given a link to a folder as its source, and the listing must refuse the
  // entry type this produces.
  fs::create_directory_symlink(t / "photos", t / "linked");
  ASSERT_TRUE(create_xar_archive({t / "linked"}, t / "linked.xar"));
  // A folder whose name ends like an archive: the extension is accepted, so the refusal has to
  // come from looking at what the path is.
  fs::create_directories(t / "folder.rar");

  struct Case {
    const char* file;
    const char* message;
  };
  // ZIP and TAR report an escaping path in different words, so each case carries its own exact
  // message. None of them may return a partial summary.
  for (const auto& [file, message] :
       {Case{"evil.zip", "archive entry path escapes destination"},
        Case{"evil.tar", "TAR entry path escapes destination"}, Case{"linked.xar", "XAR entry type is not supported"},
        Case{"folder.rar", "RAR archive path is not a file"}}) {
    auto summary = archive_summary_for_path_with_limit(t / file, 200);
    ASSERT_FALSE(summary) << file;
    EXPECT_EQ(summary.error().message(), message) << file;
  }
}

}  // namespace
}  // namespace quillmere
