// Where an installed program and a program of the build tree find their
// parts, and which installed folders are the program's own to replace.

#include "platform/program_layout.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// An installed folder as `cmake --install` leaves it, its mark listing its files.
fs::path installed_folder(const fs::path& root) {
  const std::vector<std::string> files = {"bin/quillmere-native", "lib/quillmere/quillmere-html-renderer",
                                          "lib/quillmere/quillmere-pdf.so", "share/applications/quillmere.desktop",
                                          "share/icons/hicolor/16x16/apps/quillmere.png"};
  std::string mark = "quillmere\n";
  for (const std::string& file : files) {
    write(root / file, "x");
    mark += file + "\n";
  }
  write(root / kInstalledFolderMark, mark);
  return root;
}

TEST(ProgramLayout, AnInstalledProgramFindsItsPartsBesideItselfAndAnyOtherTheBuildTrees) {
  quillmere::testing::TempFolder folder;
  const fs::path root = installed_folder(folder.path() / "opt" / "quillmere");
  const fs::path build = "/src/build/lib/quillmere";
  EXPECT_EQ(installed_folder_of(root / "bin" / "quillmere-native"), root);
  EXPECT_EQ(program_parts_folder(root / "bin" / "quillmere-native", build), root / "lib" / "quillmere");

  // The build tree, a program outside a bin folder, and a bin without the mark.
  write(folder.path() / "build" / "bin" / "quillmere-native", "");
  for (const fs::path& elsewhere : {folder.path() / "build" / "app" / "quillmere-native", root / "quillmere-native",
                                    folder.path() / "build" / "bin" / "quillmere-native", fs::path()}) {
    EXPECT_EQ(installed_folder_of(elsewhere), std::nullopt) << elsewhere;
    EXPECT_EQ(program_parts_folder(elsewhere, build), build) << elsewhere;
  }
}

TEST(ProgramLayout, OnlyAFolderHoldingNothingButItsListedFilesIsItsOwn) {
  quillmere::testing::TempFolder folder;
  EXPECT_TRUE(installed_folder_is_its_own(installed_folder(folder.path() / "own")));

  // A prefix shared with other programs: a file the install did not put there,
  // at the top, beside the program, or deep in share.
  int prefixes = 0;
  for (const char* extra : {"README", "bin/other-program", "share/other/data/x.conf"}) {
    const fs::path shared = installed_folder(folder.path() / ("shared-" + std::to_string(++prefixes)));
    write(shared / extra, "theirs");
    EXPECT_FALSE(installed_folder_is_its_own(shared)) << extra;
  }
  // A link in the folder is a file of its own, never followed.
  const fs::path linked = installed_folder(folder.path() / "linked");
  fs::create_directory_symlink(folder.path() / "own", linked / "share" / "elsewhere");
  EXPECT_FALSE(installed_folder_is_its_own(linked));

  // No mark, a mark of something else, or a mark that is a link.
  const fs::path unmarked = installed_folder(folder.path() / "unmarked");
  fs::remove(unmarked / kInstalledFolderMark);
  EXPECT_FALSE(installed_folder_is_its_own(unmarked));
  const fs::path foreign = installed_folder(folder.path() / "foreign");
  write(foreign / kInstalledFolderMark, "something\nbin/quillmere-native\n");
  EXPECT_FALSE(installed_folder_is_its_own(foreign));
  const fs::path link_mark = installed_folder(folder.path() / "link-mark");
  fs::remove(link_mark / kInstalledFolderMark);
  fs::create_symlink(folder.path() / "own" / kInstalledFolderMark, link_mark / kInstalledFolderMark);
  EXPECT_FALSE(installed_folder_is_its_own(link_mark));
}

}  // namespace
}  // namespace quillmere::platform
