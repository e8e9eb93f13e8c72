/*
 * Checks the rules for moving between folders: history steps, the parent folder, how an item
 * opens, which volume roots are listed and which disk changes concern the folder shown. Most tests
 * run a table of inputs through one function and trace the input on failure. The volume root tests
 * create real folders instead, since their answer depends on what exists on disk. History and
 * parent steps return either a path or an error, and the error kind and text are checked too.
 */
#include "native/navigation/navigation_rules.h"

#include <gtest/gtest.h>

#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

// A step takes the last path of the first stack, puts the current folder on the second and returns
// the path taken; the caller then makes it current. From /c the first step gives /b and leaves
// forward as {/c}, the second gives /a and {/c, /b}. Going forward is the same call with the
// stacks swapped, so two steps restore the start.
TEST(NavigationHistory, BackTwiceThenForwardTwiceReturnsWhereItBegan) {
  Paths back = {"/a", "/b"};
  Paths forward;
  fs::path current = "/c";
  for (const char* expected : {"/b", "/a"}) {
    auto step = native_take_history_step(back, forward, current, native_no_back_history_message);
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(*step, expected);
    current = *step;
  }
  EXPECT_EQ(forward, (Paths{"/c", "/b"}));
  for (const char* expected : {"/b", "/c"}) {
    auto step = native_take_history_step(forward, back, current, native_no_forward_history_message);
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(*step, expected);
    current = *step;
  }
  EXPECT_EQ(back, (Paths{"/a", "/b"}));
  EXPECT_TRUE(forward.empty());
}

// The check for an empty stack must come before the current folder is stored, or /c would turn up
// in the forward list after a failed step.
TEST(NavigationHistory, AnEmptyStackFailsAndChangesNothing) {
  Paths back;
  Paths forward = {"/x"};
  auto step = native_take_history_step(back, forward, "/c", native_no_back_history_message);
  ASSERT_FALSE(step.has_value());
  EXPECT_EQ(step.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(step.error().message(), "no back navigation history");
  EXPECT_EQ(forward, Paths{"/x"});
}

// A trailing slash does not count as a level: "/a/b/" goes to "/a", where parent_path of the
// standard library would give "/a/b". Both "/" and "//" are the root.
TEST(NavigationRules, UpGoesToTheParentUntilTheRoot) {
  struct Case {
    const char* current;
    const char* parent;  // nullptr: no parent
  };
  const Case cases[] = {{"/a/b", "/a"}, {"/a", "/"}, {"/a/b/", "/a"}, {"/", nullptr}, {"//", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    auto up = native_up_target(c.current);
    if (c.parent) {
      ASSERT_TRUE(up.has_value());
      EXPECT_EQ(*up, c.parent);
    } else {
      ASSERT_FALSE(up.has_value());
      EXPECT_EQ(up.error().kind(), ErrorKind::InvalidInput);
      EXPECT_EQ(up.error().message(), "no parent folder");
    }
  }
}

// A folder whose name ends in .app, in any letter case, opens like a file, even when folders get
// their own window. The ending needs a name before it, so ".app" is an ordinary folder. For files
// the window option makes no difference.
TEST(NavigationRules, OpenActionFollowsTheKindAndTheBrowseOption) {
  struct Case {
    const char* path;
    bool is_folder;
    bool own_window;
    NativeOpenAction expected;
  };
  const Case cases[] = {
      {"/x/readme.txt", false, false, NativeOpenAction::DefaultApplication},
      {"/x/archive.zip", false, true, NativeOpenAction::DefaultApplication},
      {"/x/Tool.APP", true, false, NativeOpenAction::DefaultApplication},
      {"/x/Tool.app", true, true, NativeOpenAction::DefaultApplication},
      {"/x/folder.apps", true, false, NativeOpenAction::InPlace},
      {"/x/.app", true, false, NativeOpenAction::InPlace},
      {"/x/app", true, false, NativeOpenAction::InPlace},
      {"/x/Docs", true, true, NativeOpenAction::NewWindow},
      {"/x/Docs", true, false, NativeOpenAction::InPlace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(native_open_action(c.path, c.is_folder, c.own_window), c.expected);
  }
}

// Missing paths and files drop out, and "alpha/" is the same root as "alpha". A link to a folder
// stays, under its own path. Plain byte order would put "Beta" before "alpha"; the two folders
// named alpha are then ordered by path.
TEST(NavigationRules, VolumeRootsAreExistingFoldersSortedByNameIgnoringCase) {
  testing::TempFolder temp;
  temp.folder("Beta");
  temp.folder("alpha");
  temp.folder("x/alpha");
  temp.file("file");
  fs::create_directory_symlink(temp / "Beta", temp / "gamma-link");
  const Paths roots = native_volume_roots_from_candidates(
      {temp / "Beta", temp / "missing", temp / "x/alpha", temp / "file", temp / "alpha", temp / "gamma-link",
       temp / "alpha/", temp / "alpha"});
  EXPECT_EQ(roots, (Paths{temp / "alpha", temp / "x/alpha", temp / "Beta", temp / "gamma-link"}));
}

// All three are named "disk", so the name decides nothing and the path has to.
TEST(NavigationRules, VolumeRootsOfOneNameAreOrderedComponentByComponent) {
  testing::TempFolder temp;
  temp.folder("media/a-b/disk");
  temp.folder("media/a/disk");
  temp.folder("media/a.b/disk");
  // As whole texts "-" and "." sort before "/"; by components "a" is first.
  EXPECT_EQ(native_volume_roots_from_candidates(
                {temp / "media/a-b/disk", temp / "media/a.b/disk", temp / "media/a/disk"}),
            (Paths{temp / "media/a/disk", temp / "media/a-b/disk", temp / "media/a.b/disk"}));
}

// "/dx/file" begins with the text "/d" but lies in another folder, so comparing text prefixes
// would be wrong.
TEST(NavigationRules, OnlyTheFolderAndItsDirectChildrenAreAffected) {
  struct Case {
    const char* changed;
    bool affects;
  };
  const Case cases[] = {{"/d", true},       {"/d/", true},   {"/d/file", true}, {"/d/sub/file", false},
                        {"/dx/file", false}, {"/", false},    {"/e/file", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changed);
    EXPECT_EQ(native_folder_change_affects_current_folder(c.changed, "/d"), c.affects);
  }
  // The root already ends in its separator, so adding another before comparing would miss its
  // children.
  EXPECT_TRUE(native_folder_change_affects_current_folder("/file", "/"));
}

// A trailing slash is no change of folder, but the same two paths in another order are a change.
// The entries carry only a path, so the test says nothing about a changed size or date.
TEST(NavigationRules, QuickListingComparesFolderCountAndPathsByPosition) {
  auto entry = [](const char* path) {
    FileEntry e;
    e.set_path(path);
    return e;
  };
  const std::vector<FileEntry> shown = {entry("/d/a"), entry("/d/b")};
  EXPECT_FALSE(native_quick_listing_changed("/d", "/d/", shown, shown));
  EXPECT_TRUE(native_quick_listing_changed("/e", "/d", shown, shown));
  EXPECT_TRUE(native_quick_listing_changed("/d", "/d", shown, std::vector{entry("/d/a")}));
  EXPECT_TRUE(native_quick_listing_changed("/d", "/d", shown, std::vector{entry("/d/b"), entry("/d/a")}));
}

// Linux gives ENOSPC when the limit of inotify watches is reached. Only the kind is fixed here;
// the text may vary.
TEST(NavigationRules, AWatchErrorBecomesAnOtherError) {
  const IoError error = native_notify_error_to_io(ENOSPC);
  EXPECT_EQ(error.kind(), ErrorKind::Other);
  EXPECT_FALSE(error.message().empty());
}

}  // namespace
}  // namespace quillmere::native
