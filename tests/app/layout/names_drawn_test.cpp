// Names with control characters and bytes that are not UTF-8, as the whole
// window draws them: the folder tree, the title, the breadcrumbs and every
// view of the file list show each on one line, in the same visible form,
// never as "/" and never broken onto a second row.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/support/scaled_window.h"
#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/share_names.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::DrawnRun;
using quillmere::testing::ScaledWindow;

struct OddName {
  std::string bytes;
  std::string shown;
  std::string tail;  // the part after a line break, which must not make a row of its own
};

const OddName kOddNames[] = {
    {"new\nline", "new\u240Aline", "line"},
    {"ctl\x01\x07\tname", "ctl\u2401\u2407\u2409name", "name"},
    {"latin1-\xE9t\xE9", "latin1-\uFFFDt\uFFFD", "t\uFFFD"},
    {"sep\u2028arated", "sep\u2424arated", "arated"},
};

int runs_exactly(const std::vector<DrawnRun>& runs, const std::string& text) {
  int count = 0;
  for (const DrawnRun& run : runs) count += run.text == text ? 1 : 0;
  return count;
}

TEST(NamesDrawn, TheTreeTheTitleAndEveryViewShowOneVisibleLine) {
  quillmere::testing::TempFolder temp;
  const fs::path here = temp.folder("here");
  for (const OddName& name : kOddNames) temp.folder(fs::path("here") / name.bytes);
  const fs::path odd_folder = temp.folder(fs::path("here") / kOddNames[2].bytes);

  for (const NativeFileViewMode mode :
       {NativeFileViewMode::Details, NativeFileViewMode::LargeIcons, NativeFileViewMode::Tiles}) {
    SCOPED_TRACE(mode.token());
    ScaledWindow window(here, 1, {1400, 900});
    window.app->state.tree_root = temp.path();
    window.app->state.expanded_tree_paths.push_back(here);
    window.app->set_file_view_mode(mode);
    window.frames(2);
    // Once in the tree and once in the view, when the fonts have the
    // symbols' glyphs (they are found on a thread of their own).
    const auto every_name_twice = [&] {
      const std::vector<DrawnRun> runs = window.runs();
      for (const OddName& name : kOddNames) {
        if (runs_exactly(runs, name.shown) < 2) return false;
      }
      return true;
    };
    EXPECT_TRUE(window.frames_until(every_name_twice));
    const std::vector<DrawnRun> runs = window.runs();
    for (const OddName& name : kOddNames) {
      SCOPED_TRACE(name.shown);
      EXPECT_GE(runs_exactly(runs, name.shown), 2);
      EXPECT_EQ(runs_exactly(runs, name.tail), 0) << "a row broken at its line break";
    }
  }

  // Opened, the odd folder names the tab and the breadcrumb the same way.
  ScaledWindow window(odd_folder, 1, {1400, 900});
  window.app->state.tree_root = temp.path();
  ASSERT_TRUE(window.frames_until([&] { return window.app->navigation_tree.snapshot.has_value(); }));
  // The breadcrumb and the tree's row; the window's title.
  EXPECT_GE(runs_exactly(window.runs(), kOddNames[2].shown), 2);
  ASSERT_FALSE(window.frame.titles.empty());
  EXPECT_EQ(window.frame.titles.back(), kOddNames[2].shown);
}

// A share's folder is drawn by the share's name, in the tree and as the
// breadcrumbs' root, and titles the window; gvfs's name for it shows nowhere.
TEST(NamesDrawn, AShareIsDrawnByItsName) {
  quillmere::testing::TempFolder temp;
  const fs::path share = temp.folder("gvfs/dav:host=127.0.0.1,port=18741,ssl=false");
  const fs::path sub = temp.folder("gvfs/dav:host=127.0.0.1,port=18741,ssl=false/sub");
  native_set_share_names({platform::MountRecord{share, "gvfs", "dav://127.0.0.1:18741/", "127.0.0.1:18741"}});
  {
    ScaledWindow window(sub, 1, {1400, 900});
    window.app->state.tree_root = share;
    window.frames(2);
    ASSERT_TRUE(window.frames_until([&] { return window.app->navigation_tree.snapshot.has_value(); }));
    const std::vector<DrawnRun> runs = window.runs();
    EXPECT_EQ(runs_exactly(runs, "127.0.0.1:18741"), 2) << "the tree's root and the breadcrumbs' first";
    EXPECT_TRUE(quillmere::testing::runs_with(runs, "dav:host").empty());
    ASSERT_FALSE(window.frame.titles.empty());
    EXPECT_EQ(window.frame.titles.back(), "sub");
  }
  native_set_share_names({});
}

}  // namespace
}  // namespace quillmere::native
