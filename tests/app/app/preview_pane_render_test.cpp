// The preview pane drawn in headless frames over a real folder: each kind of
// file is read on a background job, shown once the read ends, and the
// archive listing reaches the clipboard with its toast.
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/preview_details/english_texts.h"
#include "native/accessibility/accessibility_tree.h"
#include "app/app/window_test_support.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

class PreviewPaneFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "preview-pane-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::ofstream(folder_ / "readme.md") << "# Title\n\nSome **bold** text.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n";
    std::ofstream(folder_ / "notes.txt") << "100% plain";
    std::ofstream(folder_ / "LICENSE") << "plain words";
    std::ofstream(folder_ / "blob", std::ios::binary) << std::string("a\0b", 3);
    std::ofstream(folder_ / "empty.txt") << "";
    has_bsdtar_ = std::system("command -v bsdtar >/dev/null 2>&1") == 0;
    if (has_bsdtar_) {
      const std::string command = "cd '" + folder_.string() + "' && bsdtar --format zip -cf pack.zip notes.txt readme.md";
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
    app_ = testing::app_on(folder_);
    app_->right_pane.right_pane_visible = true;
    app_->right_pane.right_pane_shows_details = false;
    app_->window.write_clipboard_text = [this](const std::string& text) -> Status {
      clipboard_ = text;
      return {};
    };
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
  }
  void TearDown() override {
    ImGui::DestroyContext();
    app_.reset();
    fs::remove_all(folder_);
  }

  void frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {1000, 700};
    io.DeltaTime = 1.0f / 60;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 700});
    ImGui::Begin("pane");
    app_->show_side_pane_body(220, 400);
    ImGui::End();
    ImGui::Render();
  }
  // Frames until the condition holds (the reads end on their own threads).
  template <class Condition>
  bool frames_until(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      frame();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void select(const char* name) { app_->state.selected_paths = {folder_ / name}; }

  fs::path folder_;
  bool has_bsdtar_ = false;
  std::unique_ptr<NativeQuillmereApp> app_;
  std::optional<std::string> clipboard_;
};

TEST_F(PreviewPaneFrames, TextAndMarkdownAreReadInTheBackgroundThenDrawn) {
  select("readme.md");
  ASSERT_TRUE(frames_until([&] { return app_->preview_pane.markdown_cache.has_value(); }));
  const auto& document = app_->preview_pane.markdown_cache->document;
  ASSERT_EQ(document.blocks.size(), 3u);
  EXPECT_EQ(document.blocks[2].kind, NativeMarkdownBlockKind::Table);
  EXPECT_EQ(app_->preview_pane.markdown_cache->layouts.size(), 3u);

  // A plain text file empties the Markdown cache; its layout is kept.
  select("notes.txt");
  ASSERT_TRUE(frames_until([&] { return app_->preview_pane.text_layout.has_value(); }));
  EXPECT_FALSE(app_->preview_pane.markdown_cache);
  ASSERT_TRUE(app_->preview_pane.text_cache);
  EXPECT_EQ(app_->preview_pane.text_cache->result->text, "100% plain");

  // A file of no known kind is text only when its sample is.
  select("LICENSE");
  ASSERT_TRUE(frames_until([&] {
    return app_->preview_pane.text_cache && app_->preview_pane.text_cache->version.path == folder_ / "LICENSE";
  }));
  EXPECT_TRUE(app_->preview_pane.text_cache->result->is_text);
  select("blob");
  ASSERT_TRUE(frames_until([&] {
    return app_->preview_pane.text_cache && app_->preview_pane.text_cache->version.path == folder_ / "blob";
  }));
  EXPECT_FALSE(app_->preview_pane.text_cache->result->is_text);
}

TEST_F(PreviewPaneFrames, ArchiveEntriesAndTheCopiedListing) {
  if (!has_bsdtar_) GTEST_SKIP() << "bsdtar is not installed";
  select("pack.zip");
  ASSERT_TRUE(frames_until([&] { return app_->preview_pane.archive_cache.has_value(); }));
  ASSERT_TRUE(app_->preview_pane.archive_cache->result);
  EXPECT_EQ(app_->preview_pane.archive_cache->result->total_entries, 2u);

  const auto entry = app_->preview_selected_entry();
  ASSERT_TRUE(entry);
  app_->request_archive_listing_copy(*entry);
  ASSERT_TRUE(frames_until([&] { return clipboard_.has_value(); }));
  EXPECT_EQ(*clipboard_, "Name\tType\tSize\nnotes.txt\tFile\t10 bytes\nreadme.md\tFile\t" +
                             std::to_string(fs::file_size(folder_ / "readme.md")) + " bytes");
  ASSERT_TRUE(app_->status.toast);
  EXPECT_EQ(app_->status.toast->first, "Copied to the clipboard.");
  EXPECT_FALSE(app_->status.error_message);
}

TEST_F(PreviewPaneFrames, NothingIsReadWhilePreviewsAreOff) {
  app_->folder_options.folder_options_view.preview_handlers = false;
  for (const char* name : {"notes.txt", "LICENSE", "pack.zip"}) {
    select(name);
    frame();
  }
  EXPECT_FALSE(app_->preview_pane.reads.running());
  EXPECT_FALSE(app_->preview_pane.text_cache);
}

}  // namespace
}  // namespace quillmere::native
