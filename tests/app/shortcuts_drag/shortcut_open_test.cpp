// The window's Open command follows shortcuts.
#include <gtest/gtest.h>

#include "app/shortcuts_drag/lnk_builder.h"
#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"
#include "native/shortcuts_drag/shortcut_creation.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
namespace lnk = testing::lnk;

std::unique_ptr<NativeQuillmereApp> app_on(const fs::path& folder) {
  auto state = NativeQuillmereState::load(folder);
  EXPECT_TRUE(state.has_value());
  return std::make_unique<NativeQuillmereApp>(std::move(*state), std::chrono::steady_clock::now());
}

TEST(ShortcutOpen, OpeningAShortcutOfAFolderGoesToTheFolder) {
  testing::TempFolder temp;
  const fs::path reports = temp.folder("Reports");
  const fs::path shortcut = temp / "Reports - Alias";
  ASSERT_TRUE(create_native_shortcut(reports, shortcut).has_value());
  for (const char* companion : {".lnk", ".alias"}) {
    SCOPED_TRACE(companion);
    auto app = app_on(temp.path());
    app->state.select_path_with_mode(shortcut.string() + companion, NativeSelectionMode::Replace);
    auto opened = app->open_selected_path_with_browse_folders_policy_and_default_opener();
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    EXPECT_EQ(opened->path, reports);
    EXPECT_EQ(app->state.current_path, reports);
    EXPECT_EQ(app->history.back, std::vector<fs::path>{temp.path()});
  }
}

TEST(ShortcutOpen, ABrokenShortcutLeavesTheWindowWhereItWas) {
  testing::TempFolder temp;
  const fs::path gone = temp.folder("Gone");
  const fs::path shortcut = temp / "Gone - Alias";
  ASSERT_TRUE(create_native_shortcut(gone, shortcut).has_value());
  fs::remove(gone);
  const fs::path garbage = temp.file("garbage.lnk", "not a shell link");
  struct Case {
    fs::path path;
    std::string message;
  };
  const Case cases[] = {
      {shortcut.string() + ".lnk", "“Gone - Alias.lnk” points to “" + gone.string() + "”, which no longer exists."},
      {garbage, "“garbage.lnk” can't be followed: Quillmere can't read where it points. (unsupported Shell Link header "
                "size)"}};
  for (const Case& c : cases) {
    auto app = app_on(temp.path());
    app->state.select_path_with_mode(c.path, NativeSelectionMode::Replace);
    auto opened = app->open_selected_path_with_browse_folders_policy_and_default_opener();
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().message(), c.message);
    EXPECT_EQ(app->state.current_path, temp.path());
    EXPECT_TRUE(app->history.back.empty());
  }
}

// A shortcut to a share GIO mounted opens through the share's folder as the
// window last heard of it from GIO: the frame asks GIO nothing (it can wait
// on D-Bus for 25 s), and without that answer the share is looked for in the
// volumes folder.
TEST(ShortcutOpen, AShortcutToAShareUsesTheWindowsLastAnswerFromGio) {
  testing::TempFolder temp;
  const fs::path share = temp.folder("gvfs/smb-share:server=nas,share=media");
  const fs::path film = temp.file("gvfs/smb-share:server=nas,share=media/Films/x.mkv", "x");
  const fs::path shortcut =
      temp.file("x.lnk", lnk::header(0x2) +
                             lnk::network_link_info({.net_name = "\\\\nas\\media", .suffix = "Films\\x.mkv"}) +
                             lnk::terminal());
  auto app = app_on(temp.path());
  app->volumes.gio_network.reader = [] { return std::vector<platform::MountRecord>{}; };
  app->volumes.gio_network.mounts = {{share, "gvfs", "smb://nas/media/"}};
  EXPECT_EQ(app->resolve_shortcut_target(shortcut), film);
  EXPECT_EQ(app->resolve_shortcut_target(film), film);

  app->volumes.gio_network.mounts.clear();
  auto missing = app->resolve_shortcut_target(shortcut);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  // A read for the next try runs on a job of its own, never in the call.
  EXPECT_TRUE(app->volumes.gio_network.running());
}

}  // namespace
}  // namespace quillmere::native
