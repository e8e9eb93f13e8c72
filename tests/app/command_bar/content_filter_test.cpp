/*
 * Checks which files and folders each content filter keeps, first on a plain list and then through
 * the displayed entries worked out from a folder's entries and the view settings.
 */
#include "native/command_bar/content_filter.h"

#include <gtest/gtest.h>

#include "app/preview_details/english_texts.h"
#include "native/file_list/displayed_entries.h"

namespace quillmere::native {
namespace {

FileEntry entry(const char* name, bool folder) {
  FileEntry made = FileEntry::in_folder(SharedFolderPath(std::filesystem::path("/f")), name);
  made.is_dir = folder;
  // The kind is derived from the name together with the folder flag, so photos.png made as a
  // folder is no picture.
  made.kind = FileKind::from_path(name, folder);
  return made;
}

std::vector<std::string> names(const std::vector<FileEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

std::vector<FileEntry> sample() {
  // A folder named like a picture stays a folder.
  return {entry("photos.png", true), entry("a.png", false), entry("b.docx", false),
          entry("c.zip", false),     entry("d.py", false), entry("e.bin", false)};
}

TEST(ContentFilter, EachFilterKeepsItsKindAndFoldersOnlyInFolders) {
  using F = NativeContentFilter;
  struct Case {
    F filter;
    std::vector<std::string> kept;
  } cases[] = {
      {F::All, {"photos.png", "a.png", "b.docx", "c.zip", "d.py", "e.bin"}},
      {F::Folders, {"photos.png"}},
      {F::Documents, {"b.docx"}},
      {F::Pictures, {"a.png"}},
      {F::Archives, {"c.zip"}},
      {F::SourceCode, {"d.py"}},
      {F::Other, {"e.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(native_content_filter_label(c.filter));
    // The filter drops entries from the list in place, so each case starts from a fresh sample.
    std::vector<FileEntry> entries = sample();
    native_apply_content_filter(entries, c.filter);
    EXPECT_EQ(names(entries), c.kept);
  }
}

TEST(ContentFilter, TheDisplayedEntriesFollowAChangeOfFilter) {
  NativeFolderEntries entries;
  entries.assign(sample());
  NativeFileViewSettings settings;
  // One object answers both calls and the folder's entries stay the same; only the setting
  // changes. The second answer must follow the new filter, going from 6 entries to 1, and not be
  // the first one given again.
  NativeDisplayedEntries displayed;
  auto all = displayed.view(entries, NativeLocationKind::Folder, settings);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->entries.size(), 6u);
  settings.content_filter = NativeContentFilter::Pictures;
  auto pictures = displayed.view(entries, NativeLocationKind::Folder, settings);
  ASSERT_TRUE(pictures);
  ASSERT_EQ(pictures->entries.size(), 1u);
  EXPECT_EQ(pictures->entries[0].name, "a.png");
}

}  // namespace
}  // namespace quillmere::native
