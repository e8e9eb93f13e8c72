/*
 * Writes alias files by hand or through the writer, then checks which are recognised, where they
 * lead and how failures are worded. An alias is a small text file: a magic line followed directly
 * by an absolute target path. Recognition, resolving and writing are tested separately, each in a
 * fresh temporary folder.
 */
#include "native/shortcuts_drag/finder_alias.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/support/temp_folder.h"
#include "native/shortcuts_drag/shell_link_reader.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// Nothing is added after the target, because a newline there would count as part of the path.
std::string alias_data(const fs::path& target) { return std::string(native_alias_magic_line) + target.string(); }

TEST(AliasCompanion, OnlySmallRegularFilesOfTheMagicLineAndAnAbsolutePathAreAliases) {
  testing::TempFolder temp;
  const fs::path target = temp.file("t.txt");
  struct Case {
    fs::path path;
    bool alias;
  };
  // Opening a pipe for reading can block until a writer appears, so a check that opened it like a
  // file could hang the test.
  const fs::path fifo = temp / "pipe.alias";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The link dangles until the first table row creates good.alias; the whole table is built before
  // the loop looks at either.
  fs::create_symlink(temp / "good.alias", temp / "link.alias");
  const Case cases[] = {
      {temp.file("good.alias", alias_data(target)), true},
      {temp / "link.alias", true},
      {temp.file("newline.alias", alias_data("/a\nb")), true},
      {temp.file("wrong magic.alias", "QUILLMERE-ALIAS 2\n" + target.string()), false},
      {temp.file("no newline.alias", "QUILLMERE-ALIAS 1" + target.string()), false},
      {temp.file("relative.alias", alias_data("t.txt")), false},
      {temp.file("empty target.alias", alias_data("")), false},
      {temp.file("zero byte.alias", alias_data("/a") + std::string(1, '\0')), false},
      {temp.file("large.alias", alias_data("/" + std::string(64 * 1024, 'a'))), false},
      {temp.folder("folder.alias"), false},
      {fifo, false},
      {temp / "missing.alias", false},
      {fs::path("good.alias"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(native_is_finder_alias_path(c.path), c.alias) << c.path;
}

TEST(AliasCompanion, TheTargetIsShownUnderTheFolderTheAliasWasReachedThrough) {
  testing::TempFolder temp;
  const fs::path real = temp.folder("real");
  const fs::path target = temp.file("real/sub/t.txt");
  fs::create_symlink(real, temp / "through");
  // The stored path goes through real, but the alias is opened by way of through. The part below
  // the shared folder, sub/t.txt, is therefore put under through.
  temp.file("real/a.alias", alias_data(fs::canonical(target)));
  EXPECT_EQ(native_resolve_shortcut_target(temp / "through/a.alias"), temp / "through/sub/t.txt");
  EXPECT_EQ(native_resolve_shortcut_target(real / "a.alias"), fs::canonical(target));
  // A target elsewhere is given as stored.
  const fs::path other = temp.file("other/o.txt");
  temp.file("real/o.alias", alias_data(other));
  EXPECT_EQ(native_resolve_shortcut_target(temp / "through/o.alias"), other);

  temp.file("real/gone.alias", alias_data(temp / "gone.txt"));
  auto gone = native_resolve_shortcut_target(real / "gone.alias");
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(gone.error().message(), "alias target does not exist: " + (temp / "gone.txt").string());
}

TEST(AliasCompanion, WritingNeverReplacesAndChecksWhatItWrote) {
  testing::TempFolder temp;
  const fs::path target = temp.file("t.txt");
  ASSERT_TRUE(native_write_finder_alias(target, temp / "a.alias").has_value());
  EXPECT_EQ(native_resolve_finder_alias(temp / "a.alias"), target);
  // The second write must fail on the existing file, even though it would store the same target.
  auto again = native_write_finder_alias(target, temp / "a.alias");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().kind(), ErrorKind::Other);
  EXPECT_EQ(again.error().message(),
            "alias file could not be written for " + (temp / "a.alias").string() + ": File exists");
  EXPECT_EQ(native_write_finder_alias("t.txt", temp / "b.alias").error().message(),
            "alias source is not a valid file URL: t.txt");
  EXPECT_EQ(native_write_finder_alias(target, "b.alias").error().message(),
            "alias destination is not a valid file URL: b.alias");
  // Both refused calls must leave nothing behind at the destination.
  EXPECT_FALSE(fs::exists(temp / "b.alias"));
}

}  // namespace
}  // namespace quillmere::native
