// Installing an update: which folder is an installed program, the archive's
// program folder, and the swap script run for real on a fake installation.

#include "native/update/update_install.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string read(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// An installed program folder whose program records that it was started.
void make_bundle(const fs::path& root, const std::string& version, const fs::path& started_marker) {
  write(root / native_update_bundle_marker, "quillmere\n");
  write(root / "bin" / "quillmere-native", "#!/bin/sh\necho " + version + " > '" + started_marker.string() + "'\n");
  fs::permissions(root / "bin" / "quillmere-native", fs::perms::owner_all);
  write(root / "version", version);
}

bool wait_for(const fs::path& path) {
  for (int i = 0; i < 100 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fs::exists(path);
}

TEST(UpdateInstall, OnlyAMarkedInstalledFolderIsABundle) {
  quillmere::testing::TempFolder folder;
  const fs::path root = folder.path() / "opt" / "quillmere";
  make_bundle(root, "1", folder.path() / "x");
  EXPECT_EQ(native_app_bundle_root_from_exe(root / "bin" / "quillmere-native"), root);
  // A build tree has no mark.
  write(folder.path() / "build" / "bin" / "quillmere-native", "");
  EXPECT_EQ(native_app_bundle_root_from_exe(folder.path() / "build" / "bin" / "quillmere-native"), std::nullopt);
  EXPECT_EQ(native_app_bundle_root_from_exe(root / "quillmere-native"), std::nullopt);

  // In an archive only the top level is looked at.
  const fs::path extracted = folder.path() / "extracted";
  make_bundle(extracted / "deep" / "quillmere", "2", folder.path() / "y");
  EXPECT_FALSE(native_find_app_bundle(extracted));
  make_bundle(extracted / "quillmere-1.2.33", "2", folder.path() / "y");
  EXPECT_EQ(native_find_app_bundle(extracted), extracted / "quillmere-1.2.33");

  EXPECT_TRUE(native_parent_is_writable(root));
  EXPECT_EQ(native_update_workdir("/cache", "/home/u", {1, 2, 33}), fs::path("/cache/quillmere/update/1.2.33"));
  EXPECT_EQ(native_update_workdir(nullptr, "/home/u", {1, 2, 33}),
            fs::path("/home/u/.cache/quillmere/update/1.2.33"));
  EXPECT_EQ(native_update_workdir(nullptr, nullptr, {1, 2, 33}), std::nullopt);
}

TEST(UpdateInstall, TheScriptQuotesEveryPath) {
  EXPECT_EQ(native_shell_quote("it's"), "'it'\\''s'");
  const std::string script = native_render_updater_script("/a b/it's", "/new\nline", "/a b/it's.bak", "/log", 42,
                                                          "/a b/it's/bin/quillmere-native");
  EXPECT_NE(script.find("mv -- '/a b/it'\\''s' '/a b/it'\\''s.bak'\n"), std::string::npos) << script;
  EXPECT_NE(script.find("if cp -a -- '/new\nline' '/a b/it'\\''s'; then\n"), std::string::npos) << script;
  EXPECT_NE(script.find("  kill -0 42 2>/dev/null || break\n"), std::string::npos);
  EXPECT_NE(script.find("setsid -f -- '/a b/it'\\''s/bin/quillmere-native'"), std::string::npos);
}

// The staged folder's desktop entry names the program where the swap puts
// it, quoted as the Desktop Entry Specification asks, whatever folder the
// archive was installed into when it was made.
TEST(UpdateInstall, TheStagedDesktopEntryStartsTheProgramWhereTheSwapPutsIt) {
  struct Case {
    const char* program;
    const char* exec;
  };
  for (const Case& c :
       {Case{"/home/u/.local/opt/quillmere/bin/quillmere-native", "/home/u/.local/opt/quillmere/bin/quillmere-native"},
        Case{"/home/u/My Apps/bin/quillmere-native", R"("/home/u/My Apps/bin/quillmere-native")"},
        // Each of " ` $ \ escaped in the quotes, then the key file doubles each \; % doubled.
        Case{R"(/o/a"b`c$d\e%f/bin/q)", R"("/o/a\\"b\\`c\\$d\\\\e%%f/bin/q")"}}) {
    EXPECT_EQ(native_desktop_entry_exec(c.program), c.exec) << c.program;
  }

  quillmere::testing::TempFolder folder;
  const fs::path staged = folder.path() / "staged";
  const fs::path entry = staged / native_desktop_entry_file;
  write(entry,
        "[Desktop Entry]\nType=Application\nName=Quillmere\nExec=\"/build machine/x %%y/bin/quillmere-native\" %f\n"
        "MimeType=inode/directory;\n[Desktop Action other]\nExec=/elsewhere --other\n");
  fs::permissions(entry,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
  ASSERT_TRUE(native_point_desktop_entry_at(staged, "/home/u/My Apps/bin/quillmere-native"));
  EXPECT_EQ(read(entry),
            "[Desktop Entry]\nType=Application\nName=Quillmere\nExec=\"/home/u/My Apps/bin/quillmere-native\" %f\n"
            "MimeType=inode/directory;\n[Desktop Action other]\nExec=/elsewhere --other\n");
  EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  // With the launcher beside the program, a path that needs quoting is left
  // to it, as the install does; a plain path is named again, without it.
  write(staged / "bin" / "quillmere", "#!/bin/sh\n");
  ASSERT_TRUE(native_point_desktop_entry_at(staged, "/home/u/My Apps/bin/quillmere-native"));
  EXPECT_EQ(read(entry),
            "[Desktop Entry]\nType=Application\nName=Quillmere\nTryExec=quillmere\nExec=quillmere %f\n"
            "MimeType=inode/directory;\n[Desktop Action other]\nExec=/elsewhere --other\n");
  ASSERT_TRUE(native_point_desktop_entry_at(staged, "/home/u/opt/quillmere/bin/quillmere-native"));
  EXPECT_EQ(read(entry),
            "[Desktop Entry]\nType=Application\nName=Quillmere\nExec=/home/u/opt/quillmere/bin/quillmere-native %f\n"
            "MimeType=inode/directory;\n[Desktop Action other]\nExec=/elsewhere --other\n");

  // A folder without an entry is left as it is; an entry that is a link is refused.
  const fs::path bare = folder.path() / "bare";
  fs::create_directories(bare);
  EXPECT_TRUE(native_point_desktop_entry_at(bare, "/p/bin/quillmere-native"));
  EXPECT_FALSE(fs::exists(bare / "share"));
  const fs::path linked = folder.path() / "linked";
  fs::create_directories((linked / native_desktop_entry_file).parent_path());
  fs::create_symlink(entry, linked / native_desktop_entry_file);
  EXPECT_FALSE(native_point_desktop_entry_at(linked, "/p/bin/quillmere-native"));
  EXPECT_EQ(read(entry).find("/p/bin"), std::string::npos);
}

// The script swaps a fake installation once the process it waits for has
// ended, keeps nothing of the backup and starts the new program; while the
// process still runs it gives up and touches nothing.
TEST(UpdateInstall, TheScriptSwapsAfterTheProgramEndedAndGivesUpWhileItRuns) {
  quillmere::testing::TempFolder folder;
  const fs::path root = folder.path() / "it's here" / "quillmere";
  const fs::path staged = folder.path() / "stage" / "quillmere-1.2.33";
  const fs::path started = folder.path() / "started";
  make_bundle(root, "old", started);
  make_bundle(staged, "new", started);
  fs::path backup = root;
  backup += ".bak";

  // A process that lives on: the script must not swap under it.
  const pid_t running = ::fork();
  if (running == 0) {
    ::sleep(30);
    ::_exit(0);
  }
  const std::string waiting =
      native_render_updater_script(root, staged, backup, folder.path(), running, root / "bin" / "quillmere-native");
  ASSERT_TRUE(native_spawn_updater(folder.path() / "wait.sh", waiting));
  // The script waits about 10 s, longer on a loaded machine: the process is
  // ended only once the script has said it gave up, or the script would go on
  // to swap beside the second one below.
  const fs::path log = folder.path() / "updater.log";
  for (int i = 0; i < 1200 && read(log).find("update given up") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(read(log).find("update given up"), std::string::npos) << read(log);
  EXPECT_EQ(read(root / "version"), "old");
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_FALSE(fs::exists(started));
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);

  // A process that has ended (its pid reaped): swapped and started.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string script =
      native_render_updater_script(root, staged, backup, folder.path(), ended, root / "bin" / "quillmere-native");
  ASSERT_TRUE(native_spawn_updater(folder.path() / "updater.sh", script));
  ASSERT_TRUE(wait_for(started));
  EXPECT_EQ(read(started), "new\n");
  EXPECT_EQ(read(root / "version"), "new");
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_TRUE(fs::exists(folder.path() / "updater.log"));
}

}  // namespace
}  // namespace quillmere::native
