// ZIP, NUPKG, TAR.GZ and 7z made and unpacked on lent threads: the outside
// readers accept what we write, the bytes are the same as with no threads,
// and a cancelled or failed run leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <random>

#include "archives/archive_workers.h"
#include "archives/deflate_chunks.h"
#include "archives/plans/archive_plans.h"
#include "archives/random_access_source.h"
#include "archives/seven_zip_names.h"
#include "archives/zip_reader.h"
#include "core/archives/archive_test_support.h"
#include "core/archives/lent_threads.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::find_tool;
using testing::LentThreads;
using testing::read_file;
using testing::run_tool;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

std::string text_of_size(std::size_t size) {
  std::string text;
  text.reserve(size + 32);
  for (std::size_t line = 0; text.size() < size; ++line) {
    text += "line " + std::to_string(line * 7919 % 100003) + " of the quarterly report\n";
  }
  text.resize(size);
  return text;
}

std::string random_of_size(std::size_t size) {
  std::mt19937_64 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Member sizes around the chunk edges: a member is compressed in chunks of
// kDeflateChunkSize, each primed with the one before.
struct MemberCase {
  const char* name;
  std::string data;
};
const std::vector<MemberCase>& member_cases() {
  static const std::vector<MemberCase> cases{
      {"empty.txt", ""},
      {"tiny.txt", "x"},
      {"one-chunk.txt", text_of_size(kDeflateChunkSize)},
      {"chunk-and-a-byte.txt", text_of_size(kDeflateChunkSize + 1)},
      {"several-chunks.txt", text_of_size(3 * kDeflateChunkSize + kDeflateChunkSize / 2)},
      {"incompressible.bin", random_of_size(2 * kDeflateChunkSize + 12345)},
  };
  return cases;
}

fs::path make_tree(const TempFolder& tmp) {
  const fs::path tree = tmp / "tree";
  for (const MemberCase& member : member_cases()) write_file(tree / "files" / member.name, member.data);
  fs::create_directories(tree / "empty folder");
  return tree;
}

// The tree of `make_tree` extracted to `extracted`, every member's bytes as
// they were.
void expect_tree_given_back(const fs::path& extracted, const fs::path& original) {
  EXPECT_EQ(tree_listing(extracted), tree_listing(original));
  for (const MemberCase& member : member_cases()) {
    EXPECT_TRUE(read_file(extracted / "files" / member.name) == member.data) << member.name;
  }
}

// Runs the first installed of `names` with `arguments` and expects success.
void expect_reader_accepts(const std::vector<std::string>& names, std::vector<std::string> arguments,
                           const fs::path& folder = {}) {
  auto tool = find_tool(names);
  if (!tool) {
    ADD_FAILURE() << names.front() << " is not installed (scripts/setup.sh installs it)";
    return;
  }
  arguments.insert(arguments.begin(), *tool);
  const auto run = run_tool(arguments, folder);
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(ArchiveThreads, ZipMembersOfEverySizeAreReadByEveryReader) {
  TempFolder tmp;
  const fs::path tree = make_tree(tmp);
  LentThreads threads;
  const CancelFlag never{false};
  auto plan = ZipArchivePlan::for_sources(std::vector{tree});
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->execute(never, {}, threads.workers()), 1u);
  const std::string archive = plan->destination.string();

  // The threads change nothing in the file.
  const std::string threaded = read_file(plan->destination);
  fs::remove(plan->destination);
  ASSERT_EQ(plan->execute(), 1u);
  EXPECT_TRUE(read_file(plan->destination) == threaded);

  // Each member's stream is one Deflate stream, as large as one zlib run of
  // it when it fits one chunk, and barely larger when it does not.
  auto reader = ZipReader::open(plan->destination);
  ASSERT_TRUE(reader);
  for (const MemberCase& member : member_cases()) {
    SCOPED_TRACE(member.name);
    const auto entry = std::find_if(reader->entries().begin(), reader->entries().end(),
                                    [&](const auto& e) { return e.name == std::string("tree/files/") + member.name; });
    ASSERT_NE(entry, reader->entries().end());
    EXPECT_EQ(entry->uncompressed_size, member.data.size());
    const std::uint64_t alone = testing::raw_deflate_size(member.data, kArchiveDeflateLevel);
    if (member.data.size() <= kDeflateChunkSize) {
      EXPECT_EQ(entry->compressed_size, alone);
    } else {
      EXPECT_LE(static_cast<double>(entry->compressed_size), 1.005 * static_cast<double>(alone) + 64);
    }
  }

  expect_reader_accepts({"unzip"}, {"-tq", archive});
  expect_reader_accepts({"7zz", "7z"}, {"t", archive});
  expect_reader_accepts({"bsdtar"}, {"-tf", archive});
  fs::create_directory(tmp / "theirs");
  expect_reader_accepts({"bsdtar"}, {"-xf", archive}, tmp / "theirs");
  for (const MemberCase& member : member_cases()) {
    EXPECT_TRUE(read_file(tmp / "theirs" / "tree" / "files" / member.name) == member.data) << member.name;
  }

  // And our own extraction on the threads gives the tree back.
  fs::rename(tree, tmp / "original");
  auto extract = ZipExtractPlan::for_archive(plan->destination);
  ASSERT_TRUE(extract);
  ASSERT_EQ(extract->execute(never, {}, threads.workers()), 9u);
  expect_tree_given_back(extract->destination / "tree", tmp / "original");
}

TEST(ArchiveThreads, NupkgAndTarGzipMadeOnThreadsPassTheOutsideChecks) {
  TempFolder tmp;
  const fs::path tree = make_tree(tmp);
  LentThreads threads;
  const CancelFlag never{false};

  auto package = NuPkgArchivePlan::for_sources(std::vector{tree});
  ASSERT_TRUE(package);
  ASSERT_EQ(package->execute(never, {}, threads.workers()), 1u);
  expect_reader_accepts({"unzip"}, {"-tq", package->destination.string()});

  auto tarball = TarGzipArchivePlan::for_sources(std::vector{tree});
  ASSERT_TRUE(tarball);
  ASSERT_EQ(tarball->execute(never, {}, threads.workers()), 1u);
  const std::string archive = tarball->destination.string();
  const std::string threaded = read_file(tarball->destination);
  expect_reader_accepts({"gzip"}, {"-t", archive});
  expect_reader_accepts({"7zz", "7z"}, {"t", archive});
  expect_reader_accepts({"bsdtar"}, {"-tzf", archive});
  fs::create_directory(tmp / "theirs");
  expect_reader_accepts({"bsdtar"}, {"-xzf", archive}, tmp / "theirs");
  for (const MemberCase& member : member_cases()) {
    EXPECT_TRUE(read_file(tmp / "theirs" / "tree" / "files" / member.name) == member.data) << member.name;
  }
  // The same gzip member with no threads lent.
  fs::remove(tarball->destination);
  ASSERT_EQ(tarball->execute(), 1u);
  EXPECT_TRUE(read_file(tarball->destination) == threaded);

  // Extracted with the stream inflated ahead on a lent thread.
  fs::rename(tree, tmp / "original");
  auto extract = TarGzipExtractPlan::for_archive(tarball->destination);
  ASSERT_TRUE(extract);
  ASSERT_EQ(extract->execute(never, {}, threads.workers()), 9u);
  for (const MemberCase& member : member_cases()) {
    EXPECT_TRUE(read_file(extract->destination / "tree" / "files" / member.name) == member.data) << member.name;
  }
  // A cut-off stream fails in the check before anything is written.
  fs::remove_all(extract->destination);
  write_file(tarball->destination, threaded.substr(0, threaded.size() / 2));
  auto cut = extract->execute(never, {}, threads.workers());
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind(), ErrorKind::InvalidData);
  EXPECT_FALSE(fs::exists(extract->destination));
}

TEST(ArchiveThreads, A7zFileOfSeveralLzma2PiecesIsOneValidStream) {
  TempFolder tmp;
  // Past three 8 MiB dictionaries a file is compressed in pieces; zeros keep
  // the encoder quick, the texts show each piece's data lands in its place.
  constexpr std::size_t kPiece = 24u << 20;
  std::string big(kPiece + 4096, '\0');
  for (std::size_t at : {std::size_t{0}, kPiece - 7, kPiece + 1000}) big.replace(at, 14, "piece boundary");
  write_file(tmp / "src" / "big.bin", big);
  write_file(tmp / "src" / "small.txt", text_of_size(5000));
  LentThreads threads;
  const CancelFlag never{false};
  auto plan = SevenZipArchivePlan::for_sources(std::vector{tmp / "src"});
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->execute(never, {}, threads.workers()), 1u);
  expect_reader_accepts({"7zz", "7z"}, {"t", plan->destination.string()});
  fs::create_directory(tmp / "theirs");
  expect_reader_accepts({"bsdtar"}, {"-xf", plan->destination.string()}, tmp / "theirs");
  EXPECT_TRUE(read_file(tmp / "theirs" / "src" / "big.bin") == big);

  fs::rename(tmp / "src", tmp / "original");
  auto extract = SevenZipExtractPlan::for_archive(plan->destination);
  ASSERT_TRUE(extract);
  ASSERT_TRUE(extract->execute());
  EXPECT_TRUE(read_file(extract->destination / "src" / "big.bin") == big);
  EXPECT_EQ(read_file(extract->destination / "src" / "small.txt"), text_of_size(5000));
}

TEST(ArchiveThreads, SevenZipFoldersAreUnpackedOnThreads) {
  TempFolder tmp;
  const fs::path tree = make_tree(tmp);
  LentThreads threads;
  const CancelFlag never{false};
  auto ours = SevenZipArchivePlan::for_sources(std::vector{tree});
  ASSERT_TRUE(ours);
  ASSERT_EQ(ours->execute(never, {}, threads.workers()), 1u);
  auto tool = find_tool({"7zz", "7z"});
  ASSERT_TRUE(tool) << "7zz is not installed (scripts/setup.sh installs it)";
  // Ours (a folder a file), and 7-Zip's solid blocks of two files each in
  // every method read here: files share a folder, and a block's streams are
  // cut apart by size.
  std::vector<fs::path> archives{ours->destination};
  for (const char* method : {"-m0=lzma2", "-m0=lzma", "-m0=copy"}) {
    const fs::path solid = tmp / (std::string("solid") + method + ".7z");
    ASSERT_EQ(run_tool({*tool, "a", "-t7z", method, "-mx=1", "-ms=2f", solid.string(), "tree"}, tmp.path()).status, 0);
    archives.push_back(solid);
  }
  fs::rename(tree, tmp / "original");
  for (const fs::path& archive : archives) {
    SCOPED_TRACE(archive.filename().string());
    auto source = open_file_source(archive);
    ASSERT_TRUE(source);
    auto layout = read_7z_layout(**source);
    ASSERT_TRUE(layout && *layout);
    EXPECT_GT((*layout)->folders.size(), 1u);
    auto extract = SevenZipExtractPlan::for_archive(archive);
    ASSERT_TRUE(extract);
    ASSERT_EQ(extract->execute(never, {}, threads.workers()), 9u);
    expect_tree_given_back(extract->destination / "tree", tmp / "original");
  }
}

TEST(ArchiveThreads, ADamaged7zFolderFailsAsWhenReadOneByOne) {
  TempFolder tmp;
  write_file(tmp / "src" / "a-first.txt", text_of_size(100000));
  write_file(tmp / "src" / "b-damaged.txt", text_of_size(300000));
  for (int i = 0; i < 12; ++i) write_file(tmp / "src" / ("c-later-" + std::to_string(i) + ".txt"), "later");
  LentThreads threads;
  const CancelFlag never{false};
  auto plan = SevenZipArchivePlan::for_sources(std::vector{tmp / "src"});
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->execute(never, {}, threads.workers()), 1u);
  {
    // A byte in the middle of the second file's packed data.
    auto source = open_file_source(plan->destination);
    ASSERT_TRUE(source);
    auto layout = read_7z_layout(**source);
    ASSERT_TRUE(layout && *layout);
    ASSERT_EQ((*layout)->folders.size(), 14u);
    const SevenZipFolderPlace& damaged = (*layout)->folders[1];
    std::string bytes = read_file(plan->destination);
    bytes[damaged.offset + damaged.packed_size / 2] ^= 0x55;
    write_file(plan->destination, bytes);
  }
  std::vector<std::vector<std::string>> left;
  for (bool lent : {false, true}) {
    SCOPED_TRACE(lent ? "on threads" : "one by one");
    auto extract = SevenZipExtractPlan::for_archive(plan->destination);
    ASSERT_TRUE(extract);
    auto extracted = lent ? extract->execute(never, {}, threads.workers()) : extract->execute();
    ASSERT_FALSE(extracted);
    EXPECT_NE(extracted.error().kind(), ErrorKind::Interrupted);
    // The first file stays whole; the damaged one and all after it are gone.
    left.push_back(tree_listing(extract->destination));
    EXPECT_EQ(left.back(), (std::vector<std::string>{"src/", "src/a-first.txt"}));
    EXPECT_EQ(read_file(extract->destination / "src" / "a-first.txt"), text_of_size(100000));
    fs::remove_all(extract->destination);
  }
}

// Sets the cancel flag once `after_bytes` have been reported done.
struct CancelAfter {
  explicit CancelAfter(std::uint64_t bytes) : after_bytes(bytes) {
    callback = [this](const FileOperationProgress& state) {
      if (state.completed_bytes >= after_bytes) cancel.store(true);
    };
  }
  std::uint64_t after_bytes;
  CancelFlag cancel{false};
  ProgressCallback callback;
};

// An extraction on threads cancelled partway is taken back whole.
template <class CreatePlan, class ExtractPlan>
void expect_cancelled_extraction_leaves_nothing(const fs::path& tree, LentThreads& threads) {
  auto made = CreatePlan::for_sources(std::vector{tree});
  ASSERT_TRUE(made && made->execute());
  CancelAfter stop(2 * kDeflateChunkSize);
  auto extract = ExtractPlan::for_archive(made->destination);
  ASSERT_TRUE(extract);
  auto extracted = extract->execute(stop.cancel, stop.callback, threads.workers());
  ASSERT_FALSE(extracted);
  EXPECT_EQ(extracted.error().kind(), ErrorKind::Interrupted);
  EXPECT_FALSE(fs::exists(extract->destination));
}

TEST(ArchiveThreads, ACancelledRunLeavesNothingBehind) {
  TempFolder tmp;
  const fs::path tree = make_tree(tmp);
  LentThreads threads;

  for (bool gzip : {false, true}) {
    SCOPED_TRACE(gzip ? "TAR.GZ" : "ZIP");
    CancelAfter stop(kDeflateChunkSize);
    auto zip = ZipArchivePlan::for_sources(std::vector{tree});
    auto tarball = TarGzipArchivePlan::for_sources(std::vector{tree});
    ASSERT_TRUE(zip && tarball);
    auto result = gzip ? tarball->execute(stop.cancel, stop.callback, threads.workers())
                       : zip->execute(stop.cancel, stop.callback, threads.workers());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::Interrupted);
    EXPECT_FALSE(fs::exists(gzip ? tarball->destination : zip->destination));
  }

  {
    SCOPED_TRACE("ZIP extraction");
    expect_cancelled_extraction_leaves_nothing<ZipArchivePlan, ZipExtractPlan>(tree, threads);
  }
  SCOPED_TRACE("7z extraction");
  expect_cancelled_extraction_leaves_nothing<SevenZipArchivePlan, SevenZipExtractPlan>(tree, threads);
}

// Files this process writes may grow to `bytes`; writes beyond fail with
// EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_signal_);
  }

 private:
  rlimit previous_{};
  void (*previous_signal_)(int);
};

TEST(ArchiveThreads, AWriteThatFailsMidwayLeavesNoArchiveAndNoLaterMember) {
  TempFolder tmp;
  const std::string big = random_of_size(3 * kDeflateChunkSize);
  write_file(tmp / "src" / "a-small.txt", "first");
  write_file(tmp / "src" / "b-big.bin", big);
  for (int i = 0; i < 20; ++i) write_file(tmp / "src" / ("c-later-" + std::to_string(i) + ".txt"), "later");
  LentThreads threads;
  const CancelFlag never{false};

  auto zip = ZipArchivePlan::for_sources(std::vector{tmp / "src"});
  ASSERT_TRUE(zip);
  {
    FileSizeLimit limit(kDeflateChunkSize);
    auto written = zip->execute(never, {}, threads.workers());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().raw_os_error(), EFBIG);
  }
  EXPECT_FALSE(fs::exists(zip->destination));

  ASSERT_TRUE(zip->execute());
  auto extract = ZipExtractPlan::for_archive(zip->destination);
  ASSERT_TRUE(extract);
  {
    FileSizeLimit limit(kDeflateChunkSize);
    auto extracted = extract->execute(never, {}, threads.workers());
    ASSERT_FALSE(extracted);
    EXPECT_EQ(extracted.error().raw_os_error(), EFBIG);
  }
  // What comes before the failed member stays, as when members are written
  // one by one; the damaged member and everything after it are gone.
  EXPECT_EQ(tree_listing(extract->destination), (std::vector<std::string>{"src/", "src/a-small.txt"}));
}

}  // namespace
}  // namespace quillmere
