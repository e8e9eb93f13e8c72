/*
 * Checks the rows of the details pane, each a label with a text, built from a file entry held in
 * memory. The first case compares all seven rows; the table then looks at type, folder and size
 * for entries where these are less obvious. No file is read, so the paths need not exist.
 */
#include "native/dialogs/details_pane_properties.h"

#include <gtest/gtest.h>

#include "app/preview_details/english_texts.h"
#include "native/formatting_files/size_and_time_text.h"

namespace quillmere::native {
namespace {

using Rows = std::vector<NativeDetailsPaneProperty>;

FileEntry entry_at(const char* path, bool is_dir, std::optional<std::uint64_t> size) {
  FileEntry entry;
  entry.set_path(path);
  // The root path has no file name part, so its name is given here as "/".
  entry.name = entry.path().has_filename() ? entry.path().filename().string() : "/";
  entry.is_dir = is_dir;
  // The kind is worked out from the stored path, so the path must be set before this.
  entry.kind = FileKind::from_path(entry.path(), is_dir);
  entry.size = size;
  return entry;
}

TEST(DetailsPaneProperties, SevenRowsInOrder) {
  // 1536 bytes are 1.5 KB and show as "2 KB", in whole units. The creation time is left unset,
  // which gives "Unavailable" while the row itself stays.
  auto image = entry_at("/data/pictures/a.png", false, 1536);
  image.modified = FileTime(std::chrono::seconds(1700000000));
  image.accessed = FileTime(std::chrono::seconds(1700000100));
  EXPECT_EQ(native_details_pane_properties_for_entry(image),
            (Rows{{"Name", "a.png"},
                  {"Type", "PNG image"},
                  {"Folder path", "/data/pictures"},
                  {"Size", "2 KB"},
                  {"Date created", "Unavailable"},
                  {"Date modified", format_system_time(*image.modified)},
                  {"Date accessed", format_system_time(*image.accessed)}}));

  // A folder shows "Folder" whether or not its size is known; a file of unknown size shows "Folder
  // or unavailable". The root counts as its own folder. A name that ends in a dot has an empty
  // extension, so its type text is " File" with the space in front.
  const struct {
    FileEntry entry;
    const char* type;
    const char* folder_path;
    const char* size;
  } cases[] = {
      {entry_at("/data/Photos", true, 4096), "File folder", "/data", "Folder"},  // a known size is not shown
      {entry_at("/data/Tool.app", true, std::nullopt), "Package", "/data", "Folder"},
      {entry_at("/Volumes", true, std::nullopt), "File folder", "/", "Folder"},
      {entry_at("/", true, std::nullopt), "File folder", "/", "Folder"},
      {entry_at("/data/notes", false, std::nullopt), "File", "/data", "Folder or unavailable"},
      {entry_at("/data/site.lnk", false, 1), "Shortcut", "/data", "1 byte"},
      {entry_at("/data/code.json", false, 0), "JSON Source File", "/data", "0 bytes"},
      {entry_at("/data/backup.tgz", false, 10), "Compressed archive", "/data", "10 bytes"},
      {entry_at("/data/ends.", false, 10), " File", "/data", "10 bytes"},
  };
  for (const auto& c : cases) {
    const auto rows = native_details_pane_properties_for_entry(c.entry);
    // Fatal, because rows 1 to 3 are read by index.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[1].value, c.type) << c.entry.path();
    EXPECT_EQ(rows[2].value, c.folder_path) << c.entry.path();
    EXPECT_EQ(rows[3].value, c.size) << c.entry.path();
  }
}

}  // namespace
}  // namespace quillmere::native
