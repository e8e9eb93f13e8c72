// The Git checkout-excluded view in the window, over a real sparse checkout:
// the snapshot taken from its background job, the placeholders among the
// displayed entries, the option's setter, the guard of the file actions, the
// virtual folder with its history, and the folder tree's rows.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/app/window_test_support.h"
#include "app/app_state/git_test_repository.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace testing::git_fixture;
using Names = std::vector<std::string>;
using K = NativeCommandKind;

Names displayed_names(NativeQuillmereApp& app) {
  Names names;
  auto shown = app.displayed_entries();
  EXPECT_TRUE(shown) << shown.error().display_text();
  if (shown) {
    for (const FileEntry& entry : *shown) names.push_back(entry.name.str());
  }
  return names;
}

// Runs the frame step until the folder's snapshot arrived (seconds at most).
bool wait_for_snapshot(NativeQuillmereApp& app) {
  for (int i = 0; i < 1000; ++i) {
    if (app.take_git_checkout_excluded_snapshot()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A window on a sparse checkout (README and src checked out) with the
// option turned on once the snapshot has arrived.
struct SparseWindow {
  TempFolder temp;
  fs::path repo = skip_worktree_repository(temp);
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(repo);

  bool show_items() {
    app->set_show_git_checkout_excluded_items(true);
    if (!app->git_checkout_excluded.show_when_ready) return true;
    return wait_for_snapshot(*app);
  }
};

TEST(GitCheckoutExcludedWindow, PlaceholdersJoinTheFolderWhileTheOptionIsOnAndNoQuery) {
  SKIP_WITHOUT_GIT();
  SparseWindow w;
  // Off by default: the folder shows what is on disk only.
  EXPECT_EQ(displayed_names(*w.app), (Names{"src", "README"}));
  ASSERT_TRUE(w.show_items());
  EXPECT_TRUE(w.app->folder_options.folder_options_view.show_git_checkout_excluded);
  EXPECT_EQ(w.app->status.status_message, native_text("status.git_checkout_excluded_shown"));
  EXPECT_TRUE(w.app->current_folder_offers_git_checkout_excluded_view());
  // Sorted among the real items, folders first.
  EXPECT_EQ(displayed_names(*w.app), (Names{":(top)src", "docs", "other", "src", "README"}));
  EXPECT_TRUE(w.app->entry_is_git_checkout_excluded(w.repo / "docs"));
  EXPECT_FALSE(w.app->entry_is_git_checkout_excluded(w.repo / "src"));
  FileEntry docs;
  docs.name = "docs";
  docs.set_path(w.repo / "docs");
  docs.is_dir = true;
  EXPECT_EQ(w.app->file_entry_type_label_for_view(docs), native_text("git.checkout_excluded.type"));
  // The Tiles and Content views' second line says so too, with no size.
  EXPECT_EQ(w.app->file_entry_metadata_label_for_view(docs), native_text("git.checkout_excluded.type"));

  // The content filter applies to them too.
  w.app->file_view.content_filter = NativeContentFilter::Documents;
  EXPECT_EQ(displayed_names(*w.app), Names{});
  w.app->file_view.content_filter = NativeContentFilter::All;

  // Never while a query is in force.
  ASSERT_TRUE(w.app->set_search_query("  "));
  EXPECT_EQ(displayed_names(*w.app).size(), 5u);  // only spaces: no query
  w.app->search_box.search_query = "docs";
  w.app->displayed.invalidate();
  EXPECT_TRUE(w.app->displayed_entries_source()->placeholders == nullptr);
  w.app->search_box.search_query.clear();

  // A real item made with a placeholder's name wins; the snapshot made
  // again after the folder changed lists no placeholder for it.
  std::ofstream(w.repo / "docs") << "now a file";
  EXPECT_FALSE(w.app->entry_is_git_checkout_excluded(w.repo / "docs"));

  w.app->set_show_git_checkout_excluded_items(false);
  EXPECT_EQ(w.app->status.status_message, native_text("status.git_checkout_excluded_hidden"));
  EXPECT_FALSE(w.app->entry_is_git_checkout_excluded(w.repo / "other"));
}

TEST(GitCheckoutExcludedWindow, TheOptionStaysOffOutsideASparseCheckoutAndOffTheFolders) {
  SKIP_WITHOUT_GIT();
  TempFolder temp;
  const fs::path full = committed_repository(temp, "full");
  for (const fs::path& folder : {full, temp.folder("plain")}) {
    auto app = testing::app_on(folder);
    app->set_show_git_checkout_excluded_items(true);
    if (app->git_checkout_excluded.show_when_ready) {
      ASSERT_TRUE(wait_for_snapshot(*app));
    }
    EXPECT_FALSE(app->folder_options.folder_options_view.show_git_checkout_excluded) << folder;
    EXPECT_EQ(app->status.status_message, native_text("status.git_checkout_excluded_unavailable"));
    EXPECT_FALSE(app->current_folder_offers_git_checkout_excluded_view());
  }
  auto home = testing::app_on(full);
  home->navigate_home();
  home->set_show_git_checkout_excluded_items(true);
  EXPECT_FALSE(home->git_checkout_excluded.show_when_ready);
  EXPECT_FALSE(home->folder_options.folder_options_view.show_git_checkout_excluded);
  EXPECT_EQ(home->status.status_message, native_text("status.git_checkout_excluded_unavailable"));
}

TEST(GitCheckoutExcludedWindow, FileActionsRefuseASelectionHoldingAPlaceholder) {
  SKIP_WITHOUT_GIT();
  SparseWindow w;
  ASSERT_TRUE(w.show_items());
  const std::vector<fs::path> selection = {w.repo / "README", w.repo / "docs"};
  const std::string blocked = native_git_checkout_excluded_blocked_error().display_text();
  for (K kind : {K::Delete, K::PermanentDelete, K::StartRename, K::Properties, K::CreateShortcut, K::OpenInNewTab,
                 K::OpenInNewWindow}) {
    w.app->state.selected_paths = selection;
    w.app->state.focus_path = selection.back();
    w.app->status = {};
    Result<NativeCommandOutcome> done = w.app->perform_command(kind);
    ASSERT_FALSE(done) << static_cast<int>(kind);
    EXPECT_EQ(done.error().kind(), ErrorKind::InvalidInput);
    EXPECT_EQ(done.error().display_text(), blocked);
    EXPECT_EQ(w.app->status.status_message, blocked);
    EXPECT_EQ(w.app->status.error_message, blocked);
    EXPECT_EQ(w.app->state.selected_paths, selection);
  }
  EXPECT_TRUE(fs::exists(w.repo / "README"));

  // The clipboard takes the real items only, and refuses placeholders alone.
  EXPECT_EQ(w.app->selected_paths_excluding_git_checkout_excluded(), (std::vector<fs::path>{w.repo / "README"}));
  w.app->state.selected_paths = {w.repo / "docs"};
  Result<NativeCommandOutcome> copied = w.app->perform_command(K::Copy);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().message(), "no selected real file for copy command");
}

TEST(GitCheckoutExcludedWindow, APlaceholderFolderOpensAsAVirtualFolderWithHistory) {
  SKIP_WITHOUT_GIT();
  SparseWindow w;
  ASSERT_TRUE(w.show_items());
  w.app->history.forward = {w.repo / "src"};
  w.app->state.select_path_with_mode(w.repo / "docs", NativeSelectionMode::Replace);
  ASSERT_TRUE(w.app->perform_command(K::Open));
  EXPECT_EQ(w.app->state.current_path, w.repo / "docs");
  EXPECT_TRUE(w.app->current_folder_is_git_checkout_excluded_virtual());
  EXPECT_EQ(w.app->history.back.back(), w.repo);
  EXPECT_TRUE(w.app->history.forward.empty());
  // Its placeholders are its entries, listed once.
  EXPECT_EQ(displayed_names(*w.app), (Names{"guide", "a.md"}));
  EXPECT_TRUE(w.app->entry_is_git_checkout_excluded(w.repo / "docs/a.md"));
  EXPECT_FALSE(w.app->folder_watch.watches(w.repo / "docs"));

  // Nothing to hand on, and the periodic rescan leaves it alone.
  Result<NativeCommandOutcome> path = w.app->perform_command(K::CopyAsPath);
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().message(), "no selected real file for copy path command");
  w.app->run_periodic_rescans(w.app->now() + std::chrono::hours(1));
  EXPECT_FALSE(w.app->folder_rescan.running());

  // Opening it again adds no history; Refresh asks git again in the background.
  const std::size_t back = w.app->history.back.size();
  ASSERT_TRUE(w.app->navigate_to_with_history(w.repo / "docs"));
  EXPECT_EQ(w.app->history.back.size(), back);
  ASSERT_TRUE(w.app->perform_command(K::Refresh));
  EXPECT_EQ(w.app->status.status_message, native_text("status.folder_refreshed"));
  ASSERT_TRUE(wait_for_snapshot(*w.app));
  EXPECT_EQ(displayed_names(*w.app), (Names{"guide", "a.md"}));

  // A folder deeper down, then Back to the real parent.
  ASSERT_TRUE(w.app->navigate_to_with_history(w.repo / "docs/guide"));
  EXPECT_EQ(displayed_names(*w.app), (Names{"intro.md"}));
  w.app->state.select_path_with_mode(w.repo / "docs/guide/intro.md", NativeSelectionMode::Replace);
  Result<NativeCommandOutcome> opened = w.app->perform_command(K::Open);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().display_text(), native_git_checkout_excluded_blocked_error().display_text());
  w.app->history.back = {w.repo};
  ASSERT_TRUE(w.app->go_back());
  EXPECT_EQ(w.app->state.current_path, w.repo);
  EXPECT_FALSE(w.app->current_folder_is_git_checkout_excluded_virtual());

  // With the option off a missing folder is an ordinary navigation error.
  w.app->set_show_git_checkout_excluded_items(false);
  EXPECT_FALSE(w.app->navigate_to_with_history(w.repo / "docs"));
}

// Back and Forward reach virtual folders as Open did: from Git's records,
// at once (the real folder's own snapshot may still be on its way), without
// changing the lists beyond their step.
TEST(GitCheckoutExcludedWindow, BackAndForwardStepThroughVirtualFolders) {
  SKIP_WITHOUT_GIT();
  SparseWindow w;
  ASSERT_TRUE(w.show_items());
  ASSERT_TRUE(w.app->navigate_to_with_history(w.repo / "docs"));
  ASSERT_TRUE(w.app->navigate_to_with_history(w.repo / "docs/guide"));
  ASSERT_EQ(w.app->history.back, (std::vector<fs::path>{w.repo, w.repo / "docs"}));

  ASSERT_TRUE(w.app->go_back());  // into a virtual folder
  EXPECT_EQ(w.app->state.current_path, w.repo / "docs");
  EXPECT_TRUE(w.app->current_folder_is_git_checkout_excluded_virtual());
  EXPECT_EQ(displayed_names(*w.app), (Names{"guide", "a.md"}));
  EXPECT_EQ(w.app->status.status_message, native_text("status.back"));
  ASSERT_TRUE(w.app->go_back());  // the real folder, listed and watched
  EXPECT_EQ(w.app->state.current_path, w.repo);
  EXPECT_TRUE(w.app->folder_watch.watches(w.repo));

  ASSERT_TRUE(w.app->go_forward());  // before the real folder's snapshot came
  EXPECT_EQ(w.app->state.current_path, w.repo / "docs");
  EXPECT_EQ(displayed_names(*w.app), (Names{"guide", "a.md"}));
  EXPECT_FALSE(w.app->folder_watch.watches(w.repo / "docs"));
  ASSERT_TRUE(w.app->go_forward());
  EXPECT_EQ(w.app->state.current_path, w.repo / "docs/guide");
  EXPECT_EQ(displayed_names(*w.app), (Names{"intro.md"}));
  EXPECT_EQ(w.app->status.status_message, native_text("status.forward"));
  EXPECT_EQ(w.app->history.back, (std::vector<fs::path>{w.repo, w.repo / "docs"}));
  EXPECT_TRUE(w.app->history.forward.empty());

  // With the option off, a step to a folder that is not on disk fails as a
  // read does, and the lists stay moved.
  ASSERT_TRUE(w.app->go_back());
  w.app->set_show_git_checkout_excluded_items(false);
  w.app->history.back = {w.repo / "docs/guide"};
  EXPECT_FALSE(w.app->go_back());
  EXPECT_TRUE(w.app->history.back.empty());
}

TEST(GitCheckoutExcludedWindow, TheFolderTreeShowsTheFoldersLeftOutInItsOrder) {
  SKIP_WITHOUT_GIT();
  SparseWindow w;
  w.app->state.tree_root = w.repo;
  auto labels = [&] {
    Names names;
    auto rows = w.app->navigation_folder_tree_rows();
    EXPECT_TRUE(rows);
    for (const FolderTreeRow& row : *rows) {
      names.push_back(std::string(row.depth, ' ') + row.label + (row.has_children ? "+" : ""));
    }
    return names;
  };
  EXPECT_EQ(labels(), (Names{"plain+", " src+"}));
  ASSERT_TRUE(w.show_items());
  w.app->state.expanded_tree_paths = {w.repo / "docs"};
  // Among the real folders by name; docs expanded shows guide, which has no
  // folder below it.
  EXPECT_EQ(labels(), (Names{"plain+", " :(top)src", " docs+", "  guide", " other", " src+"}));
  w.app->set_show_git_checkout_excluded_items(false);
  EXPECT_EQ(labels(), (Names{"plain+", " src+"}));
}

}  // namespace
}  // namespace quillmere::native
