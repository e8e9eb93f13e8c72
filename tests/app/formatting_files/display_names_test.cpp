#include "native/formatting_files/display_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "native/formatting_files/file_type_labels.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

FileEntry entry_named(std::string name, bool is_dir) {
  FileEntry entry;
  entry.path = std::filesystem::path("/data") / name;
  entry.name = std::move(name);
  entry.is_dir = is_dir;
  entry.kind = FileKind::from_path(entry.path, is_dir);
  return entry;
}

TEST(DisplayNameTest, ExtensionsAndAppSuffix) {
  struct Case {
    const char* name;
    bool is_dir;
    bool show_extensions;
    const char* expected;
  };
  const Case cases[] = {
      {"report.txt", false, false, "report"},
      {"report.txt", false, true, "report.txt"},
      {"archive.tar.gz", false, false, "archive.tar"},
      {".profile", false, false, ".profile"},
      {"name.", false, false, "name"},
      {"Safari.app", true, false, "Safari"},
      {"Safari.APP", true, true, "Safari"},  // folders ignore the extension switch
      {".app", true, false, ".app"},         // not longer than 4 bytes
      {"photos.d", true, false, "photos.d"},
      {"Notes.app", false, false, "Notes"},  // a file loses its extension, not ".app" as such
      {"\u1112\u1161\u11AB.txt", false, false, "\uD55C"},
  };
  for (const auto& c : cases) {
    NativeViewOptions options;
    options.show_extensions = c.show_extensions;
    EXPECT_EQ(native_display_name_for_entry(entry_named(c.name, c.is_dir), options), c.expected) << c.name;
  }
}

TEST(FileTypeLabelTest, LinksPackagesAndShortcutsBeforeKinds) {
  const auto folder = std::filesystem::temp_directory_path() / "quillmere-type-labels";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Tool.app");
  std::ofstream(folder / "notes.txt") << "x";
  std::filesystem::create_symlink(folder / "notes.txt", folder / "link.txt");

  EXPECT_EQ(native_file_type_label_for_path(folder / "link.txt", FileKind::Document, false), native_text("common.symbolic_link"));
  EXPECT_EQ(native_file_type_label_for_path(folder / "notes.txt", FileKind::Document, false), native_text("file_type.document"));
  EXPECT_EQ(native_file_type_label_for_path(folder / "Tool.app", FileKind::Folder, true), native_text("common.package"));
  EXPECT_EQ(native_file_type_label_for_path(folder / "Plain", FileKind::Folder, true), native_text("common.folder"));
  EXPECT_EQ(native_file_type_label_for_path(folder / "Home.LNK", FileKind::Other, false), native_text("common.shortcut"));
  EXPECT_EQ(native_file_type_label_for_path(folder / "missing.rs", FileKind::SourceCode, false), native_text("file_type.source_code"));
  // A file that merely has a package extension is not a package.
  EXPECT_EQ(native_file_type_label_for_path(folder / "slides.key", FileKind::Document, false), native_text("file_type.document"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillmere::native
