/*
 * Checks how gallery images are picked: a walk over real folders on disk returns the newest first,
 * up to a limit, and a second function filters a list of entries already in memory. Fixed
 * modification times make each expected order follow from the numbers written in the test.
 */
#include "native/file_list_gallery/gallery_page_model.h"

#include <gtest/gtest.h>

#include "app/file_list/file_list_test_entries.h"
#include "app/file_list/walk_fixture.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::TempFolder;
using testing::dated_file;
using testing::relative_paths;
using Names = std::vector<std::string>;

// Most entries that must stay out are dated 900 or 999, newer than any kept image. One that
// slipped through would lead the list, and would also take one of the two places in the call with
// limit 2.
TEST(NativeGallery, NewestImagesOutsideHiddenAndLibraryFolders) {
  TempFolder temp;
  const fs::path root = temp.folder("root");
  dated_file(temp, "root/a.png", 100);
  dated_file(temp, "root/.thumb.png", 300);            // hidden files count
  dated_file(temp, "root/notes.txt", 900);             // not an image
  dated_file(temp, "root/.cache/in-hidden.jpg", 900);  // hidden folders are not walked
  dated_file(temp, "root/Library/in-library.jpg", 900);
  dated_file(temp, "root/library/lower-case.JPG", 200);
  dated_file(temp, "root/trip/day/beach.webp", 250);
  temp.folder("root/folder.png");                                  // a folder is never an image
  dated_file(temp, std::string("root/caf\xe9/skipped.png"), 900);  // nor is a folder with a name that is not UTF-8
  // A link named x.png is an image with its own times; a link to a folder is not followed.
  fs::create_symlink(root / "a.png", root / "x.png");
  // This dates the link alone: a.png stays at 100, so x.png at 50 must come last.
  testing::set_modified(root / "x.png", 50);
  fs::create_directory_symlink(temp.folder("outside"), root / "linked");
  dated_file(temp, "outside/beyond.png", 999);

  auto images = native_gallery_image_entries_bounded(root, 200, 2000);
  ASSERT_TRUE(images.has_value());
  EXPECT_EQ(relative_paths(*images, root),
            (Names{".thumb.png", "trip/day/beach.webp", "library/lower-case.JPG", "a.png", "x.png"}));
  for (const FileEntry& image : *images) {
    EXPECT_EQ(image.kind, FileKind::Image);
    EXPECT_FALSE(image.is_dir);
  }

  EXPECT_EQ(relative_paths(*native_gallery_image_entries_bounded(root, 2, 2000), root),
            (Names{".thumb.png", "trip/day/beach.webp"}));
  EXPECT_EQ(native_gallery_image_entries_bounded(temp / "missing", 200, 2000).error().kind(), ErrorKind::NotFound);
}

TEST(NativeGallery, TheNewestOfManyImagesTiesBrokenByName) {
  TempFolder temp;
  const fs::path root = temp.folder("root");
  // Files pair up on one time: i = 248 and 249 both get 1124. The 200 kept are i = 50 to 249, and
  // the oldest pair kept, 50 and 51, shares 1025. The lower name goes first within a pair, so
  // img1051.png ends the list.
  for (int i = 0; i < 250; ++i) dated_file(temp, "root/img" + std::to_string(1000 + i) + ".png", 1000 + i / 2);
  auto images = native_gallery_image_entries_bounded(root, 200, 2000);
  ASSERT_EQ(images->size(), 200u);
  // 1249 and 1248 share the newest time: the name decides.
  EXPECT_EQ(images->front().name, "img1248.png");
  EXPECT_EQ((*images)[1].name, "img1249.png");
  EXPECT_EQ(images->back().name, "img1051.png");
}

TEST(NativeGallery, FolderRuleAndFinishedEntries) {
  const struct {
    std::string name;
    bool walked;
  } cases[] = {{"trip", true},    {".git", false},   {"Library", false},
               {"library", true}, {"LIBRARY", true}, {std::string("\xff"), false}};
  // The match on "Library" is exact in case, unlike the extension match that accepts .JPG above.
  for (const auto& c : cases) EXPECT_EQ(native_gallery_walks_into_folder(c.name), c.walked) << c.name;

  std::vector<FileEntry> entries = {testing::file_entry("a.png", 1, 10), testing::file_entry("doc.pdf", 1, 99),
                                    testing::folder_entry("dir.png", 99), testing::file_entry("b.gif")};
  EXPECT_EQ(testing::names_of(native_gallery_image_entries_for_view(entries, 200)), (Names{"a.png", "b.gif"}));
}

}  // namespace
}  // namespace quillmere::native
