/*
 * Checks how plans pick the path of a new archive or of an extraction folder, and that a create
 * plan does not write through a link. The tests put files in a temporary folder, ask for_sources
 * or for_archive for a plan, and compare its destination or its error. Destinations depend on what
 * is on disk when the plan is made, so the order of creating files and planning matters. Plans are
 * executed just in the link test at the end; the others stop at planning.
 */
#include "archives/plans/archive_naming.h"

#include <gtest/gtest.h>

#include "archives/plans/archive_plans.h"
#include "core/archives/archive_test_support.h"

namespace quillmere {
namespace {

using testing::TempFolder;
using testing::write_file;

TEST(ArchiveCreateNaming, SingleSourceNamedAfterItsStemAndMadeFree) {
  TempFolder tmp;
  write_file(tmp / "photo.jpg", "x");
  auto first = ZipArchivePlan::for_sources(std::vector{tmp / "photo.jpg"});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->destination, tmp / "photo.zip");
  // Takes the place of the archive the first plan would have written, as that plan was not
  // executed; the next one has to step aside.
  write_file(tmp / "photo.zip", "");
  auto second = ZipArchivePlan::for_sources(std::vector{tmp / "photo.jpg"});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->destination, tmp / "photo 2.zip");

  std::filesystem::create_directory(tmp / "photos");
  EXPECT_EQ(CpioArchivePlan::for_sources(std::vector{tmp / "photos"})->destination, tmp / "photos.cpio");
}

TEST(ArchiveCreateNaming, SeveralSourcesMakeArchiveInTheFirstSourcesFolder) {
  TempFolder tmp;
  write_file(tmp / "a.txt", "a");
  write_file(tmp / "b.txt", "b");
  auto plan = SevenZipArchivePlan::for_sources(std::vector{tmp / "b.txt", tmp / "a.txt"});
  ASSERT_TRUE(plan);
  // Two sources have no common stem to use, so the archive gets the fixed name "Archive".
  EXPECT_EQ(plan->destination, tmp / "Archive.7z");
  // The sources keep the order of the selection; they are not sorted by name.
  EXPECT_EQ(plan->sources, (std::vector{tmp / "b.txt", tmp / "a.txt"}));
}

TEST(ArchiveCreateNaming, TarGzipNumberGoesBeforeTheWholeSuffix) {
  TempFolder tmp;
  write_file(tmp / "site.tar", "x");
  std::filesystem::create_directory(tmp / "data");
  // The stem "site" plus ".tar.gz" gives this; keeping the whole file name would give
  // "site.tar.tar.gz".
  EXPECT_EQ(TarGzipArchivePlan::for_sources(std::vector{tmp / "site.tar"})->destination, tmp / "site.tar.gz");
  EXPECT_EQ(TarGzipArchivePlan::for_sources(std::vector{tmp / "data"})->destination, tmp / "data.tar.gz");
  write_file(tmp / "data.tar.gz", "");
  // The number goes right after "data"; treating ".gz" alone as the extension would give "data.tar
  // 2.gz".
  EXPECT_EQ(TarGzipArchivePlan::for_sources(std::vector{tmp / "data"})->destination, tmp / "data 2.tar.gz");
  write_file(tmp / "Archive.tar.gz", "");
  EXPECT_EQ(TarGzipArchivePlan::for_sources(std::vector{tmp / "data", tmp / "site.tar"})->destination,
            tmp / "Archive 2.tar.gz");
}

TEST(ArchiveCreateNaming, RefusesEmptyMissingAndNamelessSources) {
  TempFolder tmp;
  auto empty = CpioArchivePlan::for_sources(std::vector<std::filesystem::path>{});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(empty.error().message(), "no selected file for CPIO archive");

  // A missing source is refused while planning, before an archive is started.
  auto missing = ZipArchivePlan::for_sources(std::vector{tmp / "gone.txt"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  EXPECT_FALSE(std::filesystem::exists(tmp / "gone.zip"));

  // The root exists, but the last part of its path is empty, so there is nothing to name the
  // archive after.
  auto root = TarArchivePlan::for_sources(std::vector{std::filesystem::path("/")});
  ASSERT_FALSE(root);
  EXPECT_EQ(root.error().message(), "source path has no file name");
}

TEST(ArchiveExtractNaming, ExtensionIgnoresCaseAndFolderIsMadeFree) {
  TempFolder tmp;
  write_file(tmp / "Backup.ZIP", "");
  EXPECT_EQ(ZipExtractPlan::for_archive(tmp / "Backup.ZIP")->destination, tmp / "Backup");
  std::filesystem::create_directory(tmp / "Backup");
  EXPECT_EQ(ZipExtractPlan::for_archive(tmp / "Backup.ZIP")->destination, tmp / "Backup 2");

  write_file(tmp / "report.final.zip", "");
  EXPECT_EQ(ZipExtractPlan::for_archive(tmp / "report.final.zip")->destination, tmp / "report.final");
  std::filesystem::create_directory(tmp / "report.final");
  // The folder name "report.final" is numbered like a file name: ".final" counts as its extension
  // and the 2 goes before it.
  EXPECT_EQ(ZipExtractPlan::for_archive(tmp / "report.final.zip")->destination, tmp / "report 2.final");
}

TEST(ArchiveExtractNaming, RefusesWrongExtensionsAndNonFiles) {
  TempFolder tmp;
  write_file(tmp / "notes.txt", "");
  std::filesystem::create_directory(tmp / "x.rar");
  auto wrong = RarExtractPlan::for_archive(tmp / "notes.txt");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(wrong.error().message(), "selected file is not a RAR archive");
  // The folder has the right extension, so it gets past that check and is refused for not being a
  // file.
  auto folder = RarExtractPlan::for_archive(tmp / "x.rar");
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message(), "RAR archive path is not a file");
  EXPECT_EQ(UuExtractPlan::for_archive(tmp / "missing.uu").error().kind(), ErrorKind::NotFound);
}

TEST(ArchiveExtractNaming, CompressedTarNames) {
  struct Case {
    const char* name;
    // No value means that the name is not that of a compressed TAR.
    std::optional<std::string> folder;
  };
  // A name that is nothing but the suffix leaves no stem and falls back to "Archive". "a.gz" lacks
  // the ".tar" and "tgz" lacks the dot, so neither counts.
  const Case cases[] = {
      {"Logs.TAR.GZ", "Logs"}, {"Logs.TGZ", "Logs"}, {".tar.gz", "Archive"}, {".tgz", "Archive"},
      {"a.b.tar.gz", "a.b"},   {"a.gz", std::nullopt}, {"a.tar", std::nullopt}, {"tgz", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compressed_tar_destination_name(c.name), c.folder) << c.name;
  }
  TempFolder tmp;
  write_file(tmp / "a.gz", "");
  write_file(tmp / "Logs.TGZ", "");
  EXPECT_EQ(TarGzipExtractPlan::for_archive(tmp / "a.gz").error().message(), "selected file is not a TAR.GZ archive");
  EXPECT_EQ(TarGzipExtractPlan::for_archive(tmp / "Logs.TGZ")->destination, tmp / "Logs");
  std::filesystem::create_directory(tmp / "dir.tgz");
  EXPECT_EQ(TarGzipExtractPlan::for_archive(tmp / "dir.tgz").error().message(), "TAR.GZ archive path is not a file");
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

// A link put at the chosen name after planning must not send the archive to
// wherever it points.
template <class Plan>
void expect_link_at_destination_refused(const TempFolder& tmp, const std::filesystem::path& source) {
  // Planning comes first, while the name is free, so the link appears between choosing the name
  // and writing to it.
  auto plan = Plan::for_sources(std::vector{source});
  ASSERT_TRUE(plan);
  // The target does not exist, so finding it afterwards would prove that the archive was written
  // through the link.
  const auto target = tmp / ("elsewhere" + plan->destination.extension().string());
  std::filesystem::create_symlink(target, plan->destination);
  auto written = plan->execute();
  EXPECT_FALSE(written) << plan->destination;
  EXPECT_FALSE(std::filesystem::exists(target)) << plan->destination;
  // The failed run must also leave the link in place, as it did not make it.
  EXPECT_TRUE(std::filesystem::is_symlink(plan->destination)) << plan->destination;
  // remove deletes the link itself, which clears the folder for the next format.
  std::filesystem::remove(plan->destination);
}

TEST(ArchiveCreatePlans, ALinkAtTheChosenNameIsNotWrittenThrough) {
  TempFolder tmp;
  write_file(tmp / "notes.txt", "some notes");
  const auto source = tmp / "notes.txt";
  expect_link_at_destination_refused<ZipArchivePlan>(tmp, source);
  expect_link_at_destination_refused<NuPkgArchivePlan>(tmp, source);
  expect_link_at_destination_refused<SevenZipArchivePlan>(tmp, source);
  expect_link_at_destination_refused<RarArchivePlan>(tmp, source);
  expect_link_at_destination_refused<TarArchivePlan>(tmp, source);
  expect_link_at_destination_refused<TarGzipArchivePlan>(tmp, source);
  expect_link_at_destination_refused<CpioArchivePlan>(tmp, source);
  expect_link_at_destination_refused<XarArchivePlan>(tmp, source);
  expect_link_at_destination_refused<UuArchivePlan>(tmp, source);
}

}  // namespace
}  // namespace quillmere
