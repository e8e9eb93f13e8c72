/*
 * Derives content types from names and finds icons for them in the installed theme, so the icon
 * results depend on the machine. The /a paths need not exist: the name and the folder flag decide.
 */
#include "platform/theme_icons.h"

#include <gtest/gtest.h>

namespace quillmere::platform {
namespace {

TEST(ThemeIcons, ContentTypesComeFromTheName) {
  // The extension matches in upper case too.
  EXPECT_EQ(content_type_for_name("/a/photo.PNG", false), "image/png");
  EXPECT_EQ(content_type_for_name("/a/page.html", false), "text/html");
  // The folder flag wins over the extension.
  EXPECT_EQ(content_type_for_name("/a/Photos.app", true), "inode/directory");
  const auto names = icon_names_for_content_type("image/png");
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "image-png");
}

TEST(ThemeIcons, TheNearestPngAtOrAboveTheSizeElseAnSvg) {
  // Adwaita (a dependency of the program) draws a generic text document.
  for (std::uint32_t size : {16u, 20u, 48u, 200u}) {
    auto icon = find_theme_icon_for_file("/a/notes.txt", false, size);
    ASSERT_TRUE(icon) << size;
    EXPECT_TRUE(std::filesystem::exists(icon->path));
    // A scalable icon can be drawn at any size, so only a PNG has to be large enough.
    if (!icon->scalable) {
      EXPECT_GE(icon->pixel_size, size) << icon->path;
    }
  }
  auto small = find_theme_icon_for_file("/a/notes.txt", false, 20);
  ASSERT_TRUE(small);
  EXPECT_FALSE(small->scalable);
  // The first size at or above 20 that the theme offers; a 16 pixel icon would need enlarging.
  EXPECT_EQ(small->pixel_size, 22u);
  auto folder = find_theme_icon_for_file("/a/b", true, 64);
  ASSERT_TRUE(folder);
  const std::string name = folder->path.filename().string();
  EXPECT_TRUE(name.starts_with("inode-directory") || name.starts_with("folder")) << folder->path;
  EXPECT_FALSE(find_theme_icon({"quillmere-no-such-icon"}, 64));
}

}  // namespace
}  // namespace quillmere::platform
