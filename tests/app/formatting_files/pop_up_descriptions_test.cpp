/*
 * Checks the text that describes one file list entry, a label and a value on each line. Which
 * lines appear depends on the entry and on the view options, and with pop-up descriptions off
 * there is no text at all. The first test splits the text at its newlines and compares it line by
 * line.
 */
#include "native/formatting_files/pop_up_descriptions.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/file_list/file_list_test_entries.h"

namespace quillmere::native {
namespace {

TEST(PopUpDescription, LinesFollowTheEntryAndTheFolderTipOption) {
  // 1536 bytes are 1.5 KB, which the Size line must show as "2 KB".
  FileEntry dated = testing::file_entry("report.txt", 1536, 1'700'000'000, "/data/docs");
  // Without a date the whole "Date modified" line is left out.
  FileEntry undated = testing::file_entry("notes.txt", 1024, std::nullopt, "/data/docs");
  FileEntry folder = testing::folder_entry("Photos");
  FileEntry odd = testing::file_entry("two\nlines.txt", 0, std::nullopt, "/");
  NativeViewOptions shown;
  shown.show_extensions = true;
  NativeViewOptions no_tip_size = shown;
  // Copied from the other options so that the folder's two rows differ by this setting alone.
  no_tip_size.folder_tip_size = false;

  struct Case {
    const FileEntry* entry;
    const NativeViewOptions* options;
    std::vector<std::string> lines;  // "*" matches any value after the label
  };
  const Case cases[] = {
      {&dated, &shown, {"Name: report.txt", "Type: *", "Date modified: *", "Size: 2 KB", "Location: /data/docs"}},
      {&undated, &shown, {"Name: notes.txt", "Type: *", "Size: 1 KB", "Location: /data/docs"}},
      {&folder, &shown, {"Name: Photos", "Type: File folder", "Size: Folder or unavailable", "Location: /data"}},
      {&folder, &no_tip_size, {"Name: Photos", "Type: File folder", "Location: /data"}},
      // A newline in a name is drawn as its symbol; the root has a location of "/".
      {&odd, &shown, {"Name: two\u240Alines.txt", "Type: *", "Size: 0 bytes", "Location: /"}},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> text =
        native_file_pop_up_description_for_entry_with_folder_size_scan(*c.entry, *c.options);
    ASSERT_TRUE(text) << c.entry->name;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A raw newline in a name would add a line here and upset the count checked below.
    for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text->substr(start, end - start));
    }
    // No newline follows the last line, so the loop leaves it over.
    lines.push_back(text->substr(start));
    // Stops the test before a longer text could index past the expected lines.
    ASSERT_EQ(lines.size(), c.lines.size()) << *text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& want = c.lines[i];
      if (want.ends_with('*')) {
        const std::string prefix = want.substr(0, want.size() - 1);
        // The longer size is required so that a label with nothing after it fails.
        EXPECT_TRUE(lines[i].starts_with(prefix) && lines[i].size() > prefix.size()) << lines[i];
      } else {
        EXPECT_EQ(lines[i], want);
      }
    }
  }
}

TEST(PopUpDescription, NoneWhilePopUpDescriptionsAreOff) {
  NativeViewOptions off;
  off.pop_up_descriptions = false;
  EXPECT_EQ(native_file_pop_up_description_for_entry_with_folder_size_scan(testing::file_entry("a.txt", 1), off),
            std::nullopt);
}

}  // namespace
}  // namespace quillmere::native
