// The preview pane drawn in headless frames over a real folder: each kind of
// file is read on a background job, shown once the read ends, and the
// archive listing reaches the clipboard with its toast.
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/preview_details/english_texts.h"
#include "app/preview_details/picture_fixtures.h"
#include "native/accessibility/accessibility_tree.h"
#include "app/app/file_operation_test_app.h"
#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/preview_details/details_sections.h"
#include "native/preview_details/thumbnail_generation.h"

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
    // The thumbnail workers write into the folder (a ".qltmp-" file, then the
    // PNG): they end before it goes.
    for (std::thread& worker : workers_) worker.join();
    ImGui::DestroyContext();
    app_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void frame() {
    quillmere::testing::prepare_headless_toolkit_io({1000, 700});
    native_accessibility_tree().set_active(true);  // read as assistive technology reads it
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 700});
    ImGui::Begin("pane");
    app_->show_side_pane_body(220, 400);
    ImGui::End();
    ImGui::Render();
  }
  // The real generator into a cache folder of the test; textures are
  // counted names, as there is no GL context.
  void use_test_thumbnails() {
    NativeThumbnailServiceParts parts;
    parts.root = folder_ / ".cache" / "v2";
    parts.generator = [](const NativeThumbnailRequest& request) {
      return generate_thumbnail_color_image(request, {});
    };
    parts.spawn = [this](std::function<void()> job) { workers_.emplace_back(std::move(job)); };
    parts.uploader = [this](const NativeColorImage&, const std::string& name) -> NativeThumbnailTextureHandle {
      uploads_.push_back(name);
      return std::make_shared<NamedTexture>(uploads_.size());
    };
    app_->thumbnails = NativeWindowThumbnails(NativeThumbnailCache(std::move(parts)));
  }
  struct NamedTexture final : NativeThumbnailTexture {
    explicit NamedTexture(std::uintptr_t id) : id_(id) {}
    std::uintptr_t id() const override { return id_; }
    std::uintptr_t id_;
  };
  // Whether the service was asked for the request (pending, made or failed).
  bool asked(const std::optional<NativeThumbnailRequest>& request) const {
    return request && app_->thumbnails.service.entry(NativeThumbnailCacheKey::from_request(*request)) != nullptr;
  }
  FileEntry entry_of(const char* name) const {
    return native_file_entry_from_path(folder_ / name).value();
  }
  // The files made by a test, listed.
  void relist() { app_->state.entries.assign(NativeQuillmereState::load(folder_).value().entries.list()); }
  bool uploaded(const std::string& name) const {
    return std::ranges::find(uploads_, name) != uploads_.end();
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
  std::vector<std::string> uploads_;
  std::vector<std::thread> workers_;  // started by the service on the test's thread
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

  // Named as text but holding zero bytes: not laid out as text.
  std::ofstream(folder_ / "nul.txt", std::ios::binary) << std::string("MZ\0\0\0text", 10);
  relist();
  select("nul.txt");
  ASSERT_TRUE(frames_until([&] {
    return app_->preview_pane.text_cache && app_->preview_pane.text_cache->version.path == folder_ / "nul.txt";
  }));
  frame();
  EXPECT_TRUE(app_->preview_pane.text_cache->result->holds_zero_byte);
  ASSERT_TRUE(app_->preview_pane.text_layout);
  EXPECT_NE(app_->preview_pane.text_layout->version.path, folder_ / "nul.txt");
}

TEST_F(PreviewPaneFrames, ArchiveEntriesAndTheCopiedListing) {
  if (!has_bsdtar_) GTEST_SKIP() << "bsdtar is not installed";
  select("pack.zip");
  ASSERT_TRUE(frames_until([&] { return app_->preview_pane.archive_cache.has_value(); }));
  ASSERT_TRUE(app_->preview_pane.archive_cache->result);
  EXPECT_EQ(app_->preview_pane.archive_cache->result->total_entries, 2u);

  const auto entry = app_->selected_entry();
  ASSERT_TRUE(entry);
  app_->request_archive_listing_copy(*entry);
  ASSERT_TRUE(frames_until([&] { return clipboard_.has_value(); }));
  EXPECT_EQ(*clipboard_, "Name\tType\tSize\nnotes.txt\tFile\t10 bytes\nreadme.md\tFile\t" +
                             std::to_string(fs::file_size(folder_ / "readme.md")) + " bytes");
  ASSERT_TRUE(app_->status.toast);
  EXPECT_EQ(app_->status.toast->first, "Copied to the clipboard.");
  EXPECT_FALSE(app_->status.error_message);

  // Extract All under the count extracts it as a double-click does: into a
  // new folder beside it, which is then selected.
  NativeAccessibilityTree& tree = native_accessibility_tree();
  frame();
  const NativeAccessibilityNode* extract = tree.find_by_identifier("preview-extract-all");
  ASSERT_NE(extract, nullptr);
  EXPECT_EQ(extract->label, "Extract All");
  EXPECT_FALSE(app_->extract_archive_asked_by_preview());
  tree.submit({extract->id, NativeAccessibilityAction::Click, {}});
  frame();
  ASSERT_TRUE(app_->extract_archive_asked_by_preview());
  ASSERT_TRUE(testing_support::run_until_idle(*app_));
  EXPECT_FALSE(app_->status.error_message);
  ASSERT_EQ(app_->state.selected_paths.size(), 1u);
  EXPECT_NE(app_->state.selected_paths.front(), folder_ / "pack.zip");
  EXPECT_TRUE(fs::exists(app_->state.selected_paths.front() / "readme.md"));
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

TEST_F(PreviewPaneFrames, APictureAtThePaneSizeClassWithItsZoomKeptPerPicture) {
  use_test_thumbnails();
  testing::write_file(folder_ / "red.png", testing::png_bytes(testing::solid_image(10, 10, {255, 0, 0})));
  testing::write_file(folder_ / "blue.png", testing::png_bytes(testing::solid_image(40, 20, {0, 0, 255})));
  relist();
  select("red.png");
  // The pane's preview area (about 380 x 260 points at one pixel per point)
  // asks for the 640-pixel class; its picture is the one shown.
  const std::string red = "quicklook:Preview:640:" + (folder_ / "red.png").string();
  ASSERT_TRUE(frames_until([&] { return uploaded(red); }));
  frame();
  EXPECT_EQ(app_->preview_pane.image_zoom_path, folder_ / "red.png");
  EXPECT_FALSE(app_->preview_pane.image_zoom);

  // Another picture starts at fit; a text file in between keeps the zoom.
  app_->preview_pane.image_zoom = 2.0f;
  select("notes.txt");
  ASSERT_TRUE(frames_until([&] { return app_->preview_pane.text_layout.has_value(); }));
  select("red.png");
  frame();
  EXPECT_EQ(app_->preview_pane.image_zoom, 2.0f);
  select("blue.png");
  ASSERT_TRUE(frames_until([&] { return app_->preview_pane.image_zoom_path == folder_ / "blue.png"; }));
  EXPECT_FALSE(app_->preview_pane.image_zoom);
}

// A picture that cannot be made (a damaged JPEG) is said to be unavailable
// once its generation failed, not "being prepared" for good.
TEST_F(PreviewPaneFrames, APictureThatCannotBeMadeIsNotWaitedFor) {
  use_test_thumbnails();
  std::ofstream(folder_ / "broken.jpg", std::ios::binary) << std::string("\xFF\xD8\xFF\xE0 not a picture", 18);
  relist();
  select("broken.jpg");
  const FileEntry broken = entry_of("broken.jpg");
  const auto large = native_preview_thumbnail_request_for_entry_at_size(broken, app_->thumbnails.root(), 640);
  const auto small = native_preview_thumbnail_request_for_entry_at_size(broken, app_->thumbnails.root(), 320);
  ASSERT_TRUE(large && small);
  ASSERT_TRUE(frames_until([&] { return asked(large); }));
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  ASSERT_TRUE(frames_until(
      [&] { return app_->thumbnails.service.gave_up_on(*large) && app_->thumbnails.service.gave_up_on(*small); }));
  EXPECT_TRUE(uploads_.empty());
}

TEST_F(PreviewPaneFrames, APdfOfThreePagesIsAskedForPageByPage) {
  use_test_thumbnails();
  testing::write_file(folder_ / "three.pdf", testing::pdf_bytes({{}, {}, {}}));
  testing::write_file(folder_ / "one.pdf", testing::pdf_bytes({{}}));
  relist();
  const fs::path& root = app_->thumbnails.root();
  const FileEntry three = entry_of("three.pdf");
  select("three.pdf");
  ASSERT_TRUE(frames_until([&] {
    return app_->preview_pane.pdf_pages && app_->preview_pane.pdf_pages->page_count == std::size_t{3};
  }));
  frame();
  EXPECT_TRUE(asked(native_pdf_page_preview_request_for_entry(three, root, 640, 0)));
  EXPECT_EQ(app_->sync_preview_pdf_page(three), std::pair(std::size_t{0}, std::size_t{3}));

  app_->preview_pane.pdf_pages->current_page = 2;
  frame();
  EXPECT_TRUE(asked(native_pdf_page_preview_request_for_entry(three, root, 640, 2)));

  // A PDF of one page is one document picture.
  const FileEntry one = entry_of("one.pdf");
  select("one.pdf");
  ASSERT_TRUE(frames_until([&] { return asked(native_preview_thumbnail_request_for_entry_at_size(one, root, 640)); }));
  EXPECT_FALSE(app_->sync_preview_pdf_page(one));
  EXPECT_FALSE(asked(native_pdf_page_preview_request_for_entry(one, root, 640, 0)));
}

TEST_F(PreviewPaneFrames, HtmlIsAPictureUntilItsSourceIsAskedFor) {
  use_test_thumbnails();
  std::ofstream(folder_ / "page.html") << "<p>hello</p>";
  relist();
  const FileEntry page = entry_of("page.html");
  select("page.html");
  frame();
  EXPECT_TRUE(asked(native_html_preview_request_for_entry_at_size(page, app_->thumbnails.root(), 640)));
  // A page costs a renderer start at any size: the small picture is taken
  // only from the disk, not made beside the large one.
  frame();
  EXPECT_FALSE(asked(native_html_preview_request_for_entry_at_size(page, app_->thumbnails.root(), 320)));
  EXPECT_FALSE(app_->preview_pane.text_cache);
  app_->preview_pane.html_show_source = true;
  ASSERT_TRUE(frames_until([&] { return app_->preview_pane.text_layout.has_value(); }));
  EXPECT_EQ(app_->preview_pane.text_cache->result->text, "<p>hello</p>");
}

TEST_F(PreviewPaneFrames, AFolderShowsItsIconWhileItsContentsAreCounted) {
  use_test_thumbnails();
  fs::create_directory(folder_ / "sub");
  std::ofstream(folder_ / "sub" / "a.txt") << "abc";
  relist();
  select("sub");
  ASSERT_TRUE(frames_until([&] { return app_->folder_details.loaded(); }));
  frame();
  EXPECT_EQ(app_->folder_details.path, folder_ / "sub");
  EXPECT_TRUE(asked(native_thumbnail_request_for_source_path_with_resource_and_version(
      folder_ / "sub", app_->thumbnails.root(), NativeThumbnailMode::Icon, 256, std::nullopt, std::nullopt).value()));
  EXPECT_FALSE(native_folder_summary_lines(app_->folder_details.details).empty());
}

}  // namespace
}  // namespace quillmere::native
