/*
 * Checks how names for new and renamed items are picked and compared. The new-name functions are
 * run against a real temporary folder, since their answer depends on what is already there, and
 * they fail once no number is left. The rename functions are given paths that the tests never
 * create, so the results expected of them come from the text of the path and the name.
 */
#include "native/formatting_files/new_item_names.h"

#include <gtest/gtest.h>

#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

TEST(NewItemNames, TheFirstFreeNumberIsTakenGapsFirst) {
  const struct {
    std::vector<const char*> present;
    const char* folder;
    const char* document;
  } cases[] = {
      {{}, "New folder", "New Text Document.txt"},
      {{"New folder", "New folder (2)", "New Text Document.txt", "New Text Document (2).txt"},
       "New folder (3)",
       "New Text Document (3).txt"},
      // Only the numbered name: the plain one is still free.
      {{"New folder (2)", "New Text Document (2).txt"}, "New folder", "New Text Document.txt"},
      // A gap is filled first.
      {{"New folder", "New folder (3)", "New Text Document.txt", "New Text Document (3).txt"},
       "New folder (2)",
       "New Text Document (2).txt"},
  };
  for (const auto& c : cases) {
    // A fresh folder for each row, so that names made for one row are not taken in the next.
    testing::TempFolder temp;
    // Even the document names are made as folders: an item of another type takes a name just as
    // well.
    for (const char* name : c.present) temp.folder(name);
    // Numbering starts at 2, after the plain name. With "New folder" and "New folder (3)" present,
    // the first free name is "New folder (2)".
    EXPECT_EQ(native_next_new_folder_path(temp.path()), temp / c.folder);
    EXPECT_EQ(native_next_new_text_document_path(temp.path()), temp / c.document);
  }
}

TEST(NewItemNames, ADanglingLinkCountsAsFreeAndAllNumbersTakenFail) {
  testing::TempFolder temp;
  // The target is never made, so a check that follows the link finds nothing there.
  fs::create_symlink(temp / "missing", temp / "New folder");
  EXPECT_EQ(native_next_new_folder_path(temp.path()), temp / "New folder");

  // The links made below point to this file by a relative name, resolved in their own folder.
  // Without it they would dangle and their names would count as free.
  temp.file("New Text Document.txt");
  // 9999 is the last number allowed: with the plain name and 2 to 9999 taken, the call has to fail
  // instead of going on to 10000.
  for (int n = 2; n <= 9999; ++n) {
    fs::create_symlink("New Text Document.txt", temp / ("New Text Document (" + std::to_string(n) + ").txt"));
  }
  auto none = native_next_new_text_document_path(temp.path());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind(), ErrorKind::AlreadyExists);
  EXPECT_EQ(none.error().message(), "no available New Text Document name");
}

TEST(RenameNames, TheEditedTextBecomesANameInTheSameFolder) {
  const fs::path item = "/docs/report.txt";
  const struct {
    const char* text;
    const char* destination;  // or the error
    bool ok;
  } cases[] = {
      {"  report.txt  ", "/docs/report.txt", true},
      {"\u3000final draft.txt\t", "/docs/final draft.txt", true},  // Unicode white space trimmed, inner kept
      {"...", "/docs/...", true},
      {"-rf", "/docs/-rf", true},
      {"    ", "rename name cannot be empty", false},
      {"", "rename name cannot be empty", false},
      {" .. ", "rename name cannot be a relative directory marker", false},
      {".", "rename name cannot be a relative directory marker", false},
      {"a:b", "rename name contains a character not allowed by Quillmere", false},
      {"a/b", "rename name contains a character not allowed by Quillmere", false},
      {"a\\b", "rename name contains a character not allowed by Quillmere", false},
      {"what?", "rename name contains a character not allowed by Quillmere", false},
      {"two\nlines", "rename name contains a character not allowed by Quillmere", false},
      {"bell\x07", "rename name contains a character not allowed by Quillmere", false},
  };
  for (const auto& c : cases) {
    // The text is judged after trimming, so " .. " is refused as a directory marker and a name of
    // spaces as empty, while "..." is an ordinary name.
    auto destination = native_rename_destination_path(item, c.text);
    if (c.ok) {
      ASSERT_TRUE(destination) << c.text;
      // The raw string is compared because path equality would overlook a doubled separator.
      EXPECT_EQ(destination->native(), c.destination);
    } else {
      ASSERT_FALSE(destination) << c.text;
      EXPECT_EQ(destination.error().kind(), ErrorKind::InvalidInput);
      EXPECT_EQ(destination.error().message(), c.destination) << c.text;
    }
  }
  auto rootless = native_rename_destination_path("/", "x");
  ASSERT_FALSE(rootless);
  EXPECT_EQ(rootless.error().message(), "selected file has no parent folder");
}

TEST(RenameNames, AComposedSpellingOfTheSameNameIsUnchangedButCaseIsNot) {
  // 한 as conjoining jamo, then as its syllable.
  const fs::path decomposed = "/x/\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB.txt";
  // The three bytes are U+D55C, the one syllable that the nine bytes of jamo above compose to. The
  // paths differ byte for byte but name the same item.
  const fs::path composed = "/x/\xED\x95\x9C.txt";
  EXPECT_TRUE(native_rename_targets_same_name(decomposed, composed));
  // Doubled and trailing separators do not make a different name.
  EXPECT_TRUE(native_rename_targets_same_name("/x/a.txt", "/x//a.txt/"));
  EXPECT_FALSE(native_rename_targets_same_name("/x/a.txt", "/x/A.txt"));
  EXPECT_FALSE(native_rename_targets_same_name("/x/a.txt", "/"));
  EXPECT_EQ(native_compose_file_name(decomposed), "\xED\x95\x9C.txt");
  EXPECT_EQ(native_compose_file_name("/"), std::nullopt);
}

}  // namespace
}  // namespace quillmere::native
