/*
 * Exercises a settings file through a round trip, damaged input, a failed write and the choice of
 * its default place. A changed value reaches the disk only at flush(), so the tests reopen the
 * file or compare its raw bytes to see what was saved. The tests that change folder permissions or
 * the process environment put them back at their end.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SettingsStore, ValuesWithLineBreaksAndBackslashesSurviveAFlush) {
  testing::TempFolder folder;
  std::filesystem::path file = folder / "config/quillmere/settings";
  SettingsStore store = SettingsStore::open(file);
  EXPECT_TRUE(store.values().empty());
  store.set("native_recent_folders", "/a\n/b\\c\r\n");
  store.set("native_empty", "");
  // Neither key could be read back from a key=value line, so both are dropped without making the
  // flush fail: of four entries set, two are kept.
  store.set("bad=key", "ignored");
  store.set("", "ignored");
  ASSERT_TRUE(store.flush());

  SettingsStore reread = SettingsStore::open(file);
  EXPECT_EQ(reread.get("native_recent_folders"), "/a\n/b\\c\r\n");
  EXPECT_EQ(reread.get("native_empty"), "");
  EXPECT_EQ(reread.values().size(), 2u);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(SettingsStore, UnreadableOrForeignFilesGiveDefaults) {
  testing::TempFolder folder;
  // The line is well formed, but the header that "mixed" starts with is absent, so nothing is
  // taken.
  folder.file("foreign", "key=value\n");
  EXPECT_TRUE(SettingsStore::open(folder / "foreign").values().empty());
  EXPECT_TRUE(SettingsStore::open(folder / "missing").values().empty());
  // Malformed lines are skipped, the rest is kept.
  folder.file("mixed", "quillmere-settings 1\nno separator\nbad=\\q\ngood=1\n=x\n");
  // After the header only good=1 counts: the others have no '=', an unknown escape \q and an empty
  // key.
  SettingsStore mixed = SettingsStore::open(folder / "mixed");
  EXPECT_EQ(mixed.values().size(), 1u);
  EXPECT_EQ(mixed.get("good"), "1");
}

TEST(SettingsStore, AFailedWriteLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  testing::TempFolder folder;
  std::filesystem::path file = folder / "settings";
  SettingsStore store = SettingsStore::open(file);
  store.set("a", "1");
  ASSERT_TRUE(store.flush());
  std::string before = read_file(file);
  store.set("a", "2");
  // Without write permission on the folder no file can be created or renamed in it, though the old
  // file itself stays writable. A flush that wrote in place would succeed here.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(store.flush());
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(read_file(file), before);
}

TEST(SettingsStore, DefaultFileFollowsXdgConfigHome) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied because setenv may invalidate what getenv returned; the saved pointers then serve only
  // to tell unset from empty.
  std::string config = saved_config ? saved_config : "", home = saved_home ? saved_home : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(SettingsStore::default_file(), std::filesystem::path("/cfg/quillmere/settings"));
  setenv("XDG_CONFIG_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(SettingsStore::default_file(), std::filesystem::path("/home/u/.config/quillmere/settings"));
  saved_config ? setenv("XDG_CONFIG_HOME", config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  saved_home ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace quillmere::platform
