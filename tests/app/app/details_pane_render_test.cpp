// The item information in the window's own layout: the preview pane's
// information area counts a selected folder while it shows it, the details
// pane never asks for folder sizes, and the loader lets go of a folder that
// no pane shows; the selected entry and the summary of nothing selected;
// what both panes say of several, placeholder and vanished items.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <thread>

#include "app/app/window_test_support.h"
#include "app/preview_details/english_texts.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// Fixture that puts an app on a small temporary folder with its right pane open. A test sets the
// selection and the pane's mode straight on the app, draws frames, and then reads either the app's
// state or the text the pane wrote. Nothing is clicked, so layout positions don't matter here.
class DetailsPaneRender : public ::testing::Test {
 protected:
  // The file lengths are the numbers the tests expect: 5 bytes in a.jpg, 3 in b.jpg one level
  // down, 11 in notes.txt.
  void SetUp() override {
    temp_.file("photos/a.jpg", "jpeg!");
    temp_.file("photos/2024/b.jpg", "abc");
    temp_.file("notes.txt", "hello world");
    app_ = testing::app_on(temp_.path());
    app_->right_pane.right_pane_visible = true;
    context_ = ImGui::CreateContext();
    quillmere::testing::prepare_headless_toolkit_io({1200, 800});
  }
  // Runs before the fixture's members are destroyed, so app_ outlives the ImGui context.
  void TearDown() override { ImGui::DestroyContext(context_); }

  // Draws the whole window's contents once. Commands raised while drawing land in a local list and
  // are dropped, so nothing here carries them out.
  void frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("window", nullptr, ImGuiWindowFlags_NoDecoration);
    testing::RecordingFrame shell_frame;
    std::vector<NativeQuillmereCommand> raised;
    app_->show_contents(shell_frame, raised);
    ImGui::End();
    ImGui::Render();
  }

  // The texts one frame of the side pane alone writes, one line each.
  std::string pane_text() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 700});
    ImGui::Begin("pane");
    // Logging collects the text of the widgets submitted from here until LogFinish, which lets a
    // test read the pane without looking at pixels.
    ImGui::LogToBuffer();
    app_->show_side_pane_body(220, 400);
    // Copied before LogFinish, which empties the buffer.
    std::string text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::End();
    ImGui::Render();
    return text;
  }

  // Draws a frame about every 5 ms until the folder count is complete, for at most 10 seconds. On
  // a timeout it returns the unfinished totals, whose false `complete` then fails the caller's
  // comparison instead of hanging the test.
  NativeFolderContentsSummary counted_totals() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!app_->folder_details.details.contents.complete && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      frame();
    }
    return app_->folder_details.details.contents;
  }

  ::quillmere::testing::TempFolder temp_;
  // Declared after temp_, so the app is destroyed before the folder it works on.
  std::unique_ptr<NativeQuillmereApp> app_;
  ImGuiContext* context_ = nullptr;
};

TEST_F(DetailsPaneRender, TheLoaderCountsTheFolderThePreviewShowsAndLetsGoOfIt) {
  const fs::path photos = temp_ / "photos";
  app_->state.select_paths({photos});
  app_->right_pane.right_pane_shows_details = false;
  frame();
  ASSERT_TRUE(app_->folder_details.path);
  EXPECT_EQ(*app_->folder_details.path, photos);
  const NativeFolderContentsSummary totals = counted_totals();
  // Two files at any depth, one subfolder (2024), and 5 + 3 = 8 bytes. The allocated size depends
  // on the file system, so the result's own value is put in to leave it out of the comparison.
  EXPECT_EQ(totals, (NativeFolderContentsSummary{2, 1, 8, totals.allocated_bytes, true}));
  EXPECT_TRUE(app_->folder_details.details.permissions);

  // `counted` says whether the loader should hold a folder after one frame in this state.
  struct Step {
    const char* what;
    bool visible, details;
    std::vector<fs::path> selected;
    bool counted;
  };
  // The order matters, as every step runs on the same app. The first starts from the folder
  // counted above, and the second makes the loader take it up again, so that selecting a file has
  // something to let go of.
  const Step steps[] = {
      {"the details pane shows no folder sizes", true, true, {photos}, false},
      {"the preview again", true, false, {photos}, true},
      {"a file selected", true, false, {temp_ / "notes.txt"}, false},
      {"two items selected", true, false, {photos, temp_ / "notes.txt"}, false},
      {"the pane hidden", false, false, {photos}, false},
  };
  for (const Step& step : steps) {
    app_->right_pane.right_pane_visible = step.visible;
    app_->right_pane.right_pane_shows_details = step.details;
    app_->state.select_paths(step.selected);
    frame();
    EXPECT_EQ(app_->folder_details.path.has_value(), step.counted) << step.what;
  }
}

TEST_F(DetailsPaneRender, TheSelectedEntryAndTheSummaryOfNothingSelected) {
  EXPECT_FALSE(app_->selected_entry());
  // Only the folder's direct children count: photos and notes.txt, not the pictures inside.
  EXPECT_EQ(app_->empty_selection_summary().value_or(""), "2 items in folder");

  app_->state.select_paths({temp_ / "notes.txt"});
  auto entry = app_->selected_entry();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "notes.txt");
  EXPECT_EQ(entry->size, 11u);

  // A changed listing is looked through again.
  std::vector<FileEntry> changed = app_->state.entries.list();
  // Only the listing is altered. The file on disk still has 11 bytes, so a size of 99 must come
  // from the new list and not from an earlier lookup or the disk.
  for (FileEntry& listed : changed) {
    if (listed.name == "notes.txt") listed.size = 99;
  }
  app_->state.entries.assign(std::move(changed));
  entry = app_->selected_entry();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->size, 99u);

  app_->state.select_paths({temp_ / "gone.txt"});  // not displayed
  EXPECT_FALSE(app_->selected_entry());
  // Both items are listed, but a selected entry exists only for a selection of one.
  app_->state.select_paths({temp_ / "notes.txt", temp_ / "photos"});
  EXPECT_FALSE(app_->selected_entry());

  // Every selection draws in both panes.
  for (const bool details : {true, false}) {
    app_->right_pane.right_pane_shows_details = details;
    // No expectations follow the frames: this passes if drawing each selection, the empty and
    // vanished ones included, runs through.
    for (const auto& selected : std::vector<std::vector<fs::path>>{
             {}, {temp_ / "notes.txt"}, {temp_ / "gone.txt"}, {temp_ / "notes.txt", temp_ / "photos"}}) {
      app_->state.select_paths(selected);
      frame();
    }
  }
}

TEST_F(DetailsPaneRender, WhatThePanesSayOfSeveralPlaceholderAndVanishedItems) {
  temp_.file("one.bin", "x");
  temp_.file("two.bin", "yz");
  temp_.folder("empty");
  temp_.folder("gitdir");
  // A new app, made once the added items exist, so that its listing includes them. The pane must
  // be opened again, since that was set on the old app.
  app_ = testing::app_on(temp_.path());
  app_->right_pane.right_pane_visible = true;
  testing::make_git_placeholder_folder(*app_, temp_ / "gitdir");
  // The folder's path, which the details pane writes for several items and the preview does not.
  const std::string folder_line = temp_.path().string();

  struct Case {
    const char* what;
    bool details;
    std::vector<fs::path> selected;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  };
  // Sizes add up listed files only: one.bin and two.bin give 1 + 2 = 3 bytes, and photos adds
  // nothing. Selecting one.bin twice still gives 2 files and 3 bytes, not 4. With no listed file
  // there is no size line at all, and paths that aren't listed are counted simply as items.
  const Case cases[] = {
      {"preview of several",
       false,
       {temp_ / "one.bin", temp_ / "two.bin", temp_ / "photos"},
       {"3 items selected.", "Select a single item to preview."},
       {folder_line}},
      {"details of files and a folder",
       true,
       {temp_ / "one.bin", temp_ / "two.bin", temp_ / "photos"},
       {"2 files and 1 folder selected", "Total size: 3 bytes", folder_line},
       {}},
      {"details of one file and one folder",
       true,
       {temp_ / "notes.txt", temp_ / "photos"},
       {"1 file and 1 folder selected", "Total size: 11 bytes"},
       {}},
      {"details of folders only: no size",
       true,
       {temp_ / "photos", temp_ / "empty"},
       {"2 folders selected", folder_line},
       {"Total size"}},
      {"details of files only, one listed twice",
       true,
       {temp_ / "one.bin", temp_ / "two.bin", temp_ / "one.bin"},
       {"2 files selected", "Total size: 3 bytes"},
       {}},
      {"details of nothing listed: the selection counted",
       true,
       {temp_ / "gone-a", temp_ / "gone-b"},
       {"2 items selected", folder_line},
       {"Total size"}},
      {"preview of a vanished item", false, {temp_ / "gone.txt"}, {"The selected item can't be found."}, {}},
      {"details of a vanished item", true, {temp_ / "gone.txt"}, {"The selected item can't be found."}, {}},
      {"preview of a Git placeholder",
       false,
       {temp_ / "gitdir"},
       {"This Git item is not checked out, so there is no preview."},
       {}},
      {"details of a Git placeholder",
       true,
       {temp_ / "gitdir"},
       {"Not checked out", "This Git item is not checked out, so there is no preview."},
       {}},
  };
  // The cases share one app, so each sets both the mode and the selection and relies on nothing
  // from the case before.
  for (const Case& c : cases) {
    app_->right_pane.right_pane_shows_details = c.details;
    app_->state.select_paths(c.selected);
    pane_text();  // the first frame lays the pane out
    const std::string text = pane_text();
    // Each text may stand anywhere in the pane, so neither order nor extra lines matter; a failure
    // prints everything the pane wrote.
    for (const std::string& line : c.shown) EXPECT_NE(text.find(line), std::string::npos) << c.what << ":\n" << text;
    for (const std::string& line : c.not_shown) {
      EXPECT_EQ(text.find(line), std::string::npos) << c.what << ":\n" << text;
    }
  }
}

}  // namespace
}  // namespace quillmere::native
