/*
 * Checks how archive work is planned before any of it runs: which names count as extractable, and
 * where a compressed file or an extracted folder would go. The name checks need no files on disk.
 * The planning checks use a temporary folder and change the selection of one state step by step,
 * so each expectation depends on the files made before it.
 */
#include <gtest/gtest.h>

#include "core/support/temp_folder.h"
#include "native/app_state/native_quillmere_state.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// Case is ignored, and a .tar.gz name counts as both kinds. A lone .gz or .bz2 is refused, as is
// "zip" with no dot before it.
TEST(ArchiveJobs, TheNameAloneTellsWhatCanBeExtracted) {
  const struct {
    const char* name;
    bool extractable;
    bool targzip;
  } cases[] = {
      {"a.zip", true, false},   {"a.NUPKG", true, false},      {"a.7z", true, false},  {"a.Rar", true, false},
      {"a.tar", true, false},   {"a.cpio", true, false},       {"a.xar", true, false}, {"a.uu", true, false},
      {"a.tar.gz", true, true}, {"photos.TAR.GZ", true, true}, {"a.TGZ", true, true},  {".tar.gz", true, true},
      {"a.gz", false, false},   {"a.bz2", false, false},       {"zip", false, false},  {"a.", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_is_extractable_archive_path(fs::path("/x") / c.name), c.extractable) << c.name;
    EXPECT_EQ(native_is_targzip_archive_path(fs::path("/x") / c.name), c.targzip) << c.name;
  }
}

TEST(ArchiveJobs, PlansNameTheArchiveBesideTheFirstItemAndCheckTheSelection) {
  testing::TempFolder temp;
  const fs::path notes = temp.file("f/notes.txt", "n");
  const fs::path other = temp.file("f/other.txt", "o");
  NativeQuillmereState state = NativeQuillmereState::from_entries(temp / "f", {});
  EXPECT_EQ(state.plan_compress_selected(ArchiveFormat::Cpio).error().message(), "no selected file for CPIO archive");

  state.select_paths({notes});
  // A single item lends its name without the extension, so notes.txt gives notes.zip.
  EXPECT_EQ(state.plan_compress_selected(ArchiveFormat::Zip)->destination, temp / "f/notes.zip");
  temp.file("f/notes.zip");
  EXPECT_EQ(state.plan_compress_selected(ArchiveFormat::Zip)->destination, temp / "f/notes 2.zip");
  state.select_paths({notes, other});
  EXPECT_EQ(state.plan_compress_selected(ArchiveFormat::Tar)->destination, temp / "f/Archive.tar");
  temp.file("f/Archive.tar.gz");
  // The number goes before the whole ".tar.gz", not between its two parts.
  EXPECT_EQ(state.plan_compress_selected(ArchiveFormat::TarGzip)->destination, temp / "f/Archive 2.tar.gz");

  EXPECT_EQ(state.plan_extract_selected_archive().error().kind(), ErrorKind::InvalidInput);
  state.select_paths({temp.file("f/a.gz")});
  EXPECT_EQ(state.plan_extract_selected_archive().error().message(), "selected file is not a supported archive");
  // A folder with an archive's name passes the name check and is stopped by the later check that
  // the path is a file.
  state.select_paths({temp.folder("f/x.rar")});
  EXPECT_EQ(state.plan_extract_selected_archive().error().message(), "RAR archive path is not a file");
  state.select_paths({temp / "f/notes.zip"});
  EXPECT_EQ(state.plan_extract_selected_archive()->destination, temp / "f/notes");
}

}  // namespace
}  // namespace quillmere::native
