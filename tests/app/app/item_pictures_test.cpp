// The views' pictures in frames of the toolkit without a window: the
// thumbnail service runs its work at once and records what it was asked and
// what it uploaded; what a frame drew is read from its draw lists.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "native/file_list/listing/folder_changes.h"
#include "native/file_list/listing/folder_rescan_job.h"
#include "native/preview_details/thumbnail_cache.h"
#include "native/preview_details/thumbnail_requests.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using testing::app_on;
using namespace std::chrono_literals;

// Draws the file workspace in toolkit frames and compares which thumbnails were requested with
// which textures were drawn. open() fills a temporary folder, builds the window and swaps in a
// recording thumbnail service; frame() then draws once and returns the thumbnail texture ids found
// in the draw lists. The service notes each generated request in asked_ and numbers its textures
// from kFirstTexture, which ties the two sides together. A picture asked for in one frame is drawn
// in the next, so most tests go through settled_frame().
class ItemPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    quillmere::testing::prepare_headless_toolkit_io({1000, 700});
  }
  void TearDown() override {
    // As a member the window would outlive TearDown, so it is released here while the toolkit
    // context still exists.
    app_.reset();
    ImGui::DestroyContext(context_);
  }

  void open(const std::vector<std::string>& names, NativeFileViewMode mode) {
    for (const std::string& name : names) {
      // A trailing slash marks a folder: "a/" creates the folder a. Names must not be empty, since
      // back() is read first.
      if (name.back() == '/') {
        fs::create_directory(temp_.path() / name.substr(0, name.size() - 1));
      } else {
        temp_.file(name, "x");
      }
    }
    app_ = app_on(temp_.path());
    app_->file_view.view_mode = mode;
    // Swapped in before the first frame, so that no request goes to the window's own service.
    use_recording_thumbnails();
  }

  // A fresh service: nothing made yet, nothing asked.
  void use_recording_thumbnails() {
    // Only the record is cleared. next_texture_ keeps counting, so an id from an earlier service
    // is never handed out again.
    asked_.clear();
    NativeThumbnailServiceParts parts;
    parts.root = temp_.path() / ".cache";
    // A 40 x 20 picture for every request, made at once.
    parts.generator = [this](const NativeThumbnailRequest& request) -> Result<NativeColorImage> {
      asked_.push_back(request);
      // Four bytes a pixel: 40 * 20 * 4 is 3,200 bytes, all 200.
      return NativeColorImage{40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 200)};
    };
    // Nothing is ever found in the stored cache, so requests go on to the generator and get
    // recorded.
    parts.cached_reader = [](const NativeThumbnailRequest&) { return std::optional<NativeColorImage>(); };
    // The job runs inside the call, which spares the tests any waiting for a worker.
    parts.spawn = [](std::function<void()> job) { job(); };
    parts.uploader = [this](const NativeColorImage&, const std::string&) -> NativeThumbnailTextureHandle {
      auto texture = std::make_shared<Texture>(next_texture_++);
      return texture;
    };
    app_->thumbnails = NativeWindowThumbnails(NativeThumbnailCache(std::move(parts)));
  }

  // One frame of the workspace; gives the textures its draw lists use
  // (the font atlas's excepted).
  std::set<std::uintptr_t> frame() {
    ImGuiIO& io = ImGui::GetIO();
    // The pointer is kept outside the display so that no item is hovered.
    io.MousePos = {-1, -1};
    ImGui::NewFrame();
    app_->thumbnails.begin_frame();
    app_->icon_textures.begin_frame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("view", nullptr, ImGuiWindowFlags_NoDecoration);
    std::vector<NativeQuillmereCommand> raised;
    app_->show_file_workspace(raised);
    ImGui::End();
    ImGui::Render();
    std::set<std::uintptr_t> used;
    // The draw data belongs to the toolkit and holds only until the next NewFrame, so the ids are
    // copied out here.
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i) {
      for (const ImDrawCmd& command : data->CmdLists[i]->CmdBuffer) {
        const auto id = reinterpret_cast<std::uintptr_t>(command.TextureId);
        // Ids below 1000 are not from the recording service. The set keeps a texture once however
        // often it is drawn.
        if (id >= kFirstTexture) used.insert(id);
      }
    }
    return used;
  }
  // Two frames: the first asks, the second draws what arrived.
  std::set<std::uintptr_t> settled_frame() {
    frame();
    return frame();
  }

  std::vector<std::uint32_t> asked_sizes(NativeThumbnailMode mode) const {
    std::vector<std::uint32_t> sizes;
    for (const NativeThumbnailRequest& request : asked_) {
      if (request.mode == mode) sizes.push_back(request.size);
    }
    return sizes;
  }
  // Compares the file name alone, in any mode and at any size.
  std::size_t asked_for(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(asked_.begin(), asked_.end(), [&](const NativeThumbnailRequest& r) {
      return r.source.filename() == name;
    }));
  }

  struct Texture final : NativeThumbnailTexture {
    explicit Texture(std::uintptr_t id) : id_(id) {}
    std::uintptr_t id() const override { return id_; }
    std::uintptr_t id_;
  };
  static constexpr std::uintptr_t kFirstTexture = 1000;

  ImGuiContext* context_ = nullptr;
  quillmere::testing::TempFolder temp_;
  std::unique_ptr<NativeQuillmereApp> app_;
  std::vector<NativeThumbnailRequest> asked_;
  std::uintptr_t next_texture_ = kFirstTexture;
};

TEST_F(ItemPictures, EachViewAsksAtItsSizeAndDrawsWhatArrives) {
  struct Case {
    NativeFileViewMode mode;
    std::uint32_t preview_pixels;
  };
  // Pairs each view with the pixel size it must request, which several views share.
  const Case cases[] = {
      {NativeFileViewMode::SmallIcons, 48},  {NativeFileViewMode::MediumIcons, 128},
      {NativeFileViewMode::LargeIcons, 128}, {NativeFileViewMode::ExtraLargeIcons, 256},
      {NativeFileViewMode::Tiles, 128},      {NativeFileViewMode::Content, 128},
      {NativeFileViewMode::List, 32},        {NativeFileViewMode::Details, 32},
  };
  open({"photo.png"}, NativeFileViewMode::Details);
  for (const Case& c : cases) {
    // Without a fresh service, a 128 pixel picture made for Medium icons could answer Large icons
    // too, and no request would be recorded.
    use_recording_thumbnails();
    app_->file_view.view_mode = c.mode;
    const std::set<std::uintptr_t> drawn = settled_frame();
    // Comparing the whole list also fails on a repeated request: two frames must ask exactly once.
    EXPECT_EQ(asked_sizes(NativeThumbnailMode::Preview), std::vector<std::uint32_t>{c.preview_pixels})
        << NativeFileViewMode(c.mode).token();
    EXPECT_EQ(drawn.size(), 1u) << NativeFileViewMode(c.mode).token();
  }
}

TEST_F(ItemPictures, FoldersShareOneGenericIcon) {
  open({"a/", "b/", "c/"}, NativeFileViewMode::LargeIcons);
  const std::set<std::uintptr_t> drawn = settled_frame();
  // One icon request for all three folders, one texture drawn three times.
  EXPECT_EQ(asked_sizes(NativeThumbnailMode::Icon), std::vector<std::uint32_t>{128});
  EXPECT_EQ(drawn.size(), 1u);
  // The shared icon is requested under none of the folders' own names.
  EXPECT_EQ(asked_for("a") + asked_for("b") + asked_for("c"), 0u);
}

TEST_F(ItemPictures, IconsOnlyOptionAndLongImageFoldersInRows) {
  std::vector<std::string> names;
  for (int i = 0; i < 70; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%02d.png", i);
    names.push_back(name);
  }
  open(names, NativeFileViewMode::Details);
  // 70 images: the rows keep their kind icons.
  settled_frame();
  EXPECT_TRUE(asked_.empty());
  // The icon views still show pictures, but only for what is on screen.
  app_->file_view.view_mode = NativeFileViewMode::ExtraLargeIcons;
  settled_frame();
  EXPECT_FALSE(asked_.empty());
  EXPECT_LT(asked_.size(), names.size());
  // "Always show icons, never thumbnails".
  asked_.clear();
  app_->folder_options.folder_options_view.always_icons = true;
  app_->file_view.view_mode = NativeFileViewMode::SmallIcons;
  // The service is the same one that just made pictures, yet none of its textures may be drawn.
  EXPECT_TRUE(settled_frame().empty());
  EXPECT_TRUE(asked_.empty());
}

TEST_F(ItemPictures, OnlyVisibleRowsOfALongFolderAsk) {
  std::vector<std::string> names;
  for (int i = 0; i < 500; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%03d.pdf", i);
    names.push_back(name);
  }
  for (NativeFileViewMode mode : {NativeFileViewMode::List, NativeFileViewMode::Details, NativeFileViewMode::Content}) {
    // The 500 files are written once. Later modes reuse the window with an empty service, so each
    // count starts from zero.
    if (!app_) {
      open(names, mode);
    } else {
      app_->file_view.view_mode = mode;
      use_recording_thumbnails();
    }
    settled_frame();
    EXPECT_GT(asked_.size(), 3u) << NativeFileViewMode(mode).token();
    // The bounds are loose on purpose: more than a few rows must ask, but far fewer than 500.
    EXPECT_LT(asked_.size(), 60u) << NativeFileViewMode(mode).token();
  }
}

TEST_F(ItemPictures, SteadyFramesBuildNoRequestsForRowsAlreadyShown) {
  std::vector<std::string> names;
  for (int i = 0; i < 500; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%03d.pdf", i);
    names.push_back(name);
  }
  for (NativeFileViewMode mode : {NativeFileViewMode::Details, NativeFileViewMode::LargeIcons}) {
    if (!app_) {
      open(names, mode);
    } else {
      app_->file_view.view_mode = mode;
    }
    settled_frame();
    // made() counts requests built, not pictures generated, so it would also reveal rows
    // rebuilding a request that the cache then answers.
    const std::uint64_t made = app_->thumbnails.requests.made();
    EXPECT_GT(made, 3u);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(app_->thumbnails.requests.made(), made) << NativeFileViewMode(mode).token();
  }
  // A file changed on disk is asked afresh: its request names its new time.
  ASSERT_TRUE(app_->state.entries.change([](std::vector<FileEntry>& entries) {
    // The time is optional and is read without a check, so the listing must have filled it in.
    entries.front().modified = *entries.front().modified + 5s;
    return true;
  }));
  const std::uint64_t made = app_->thumbnails.requests.made();
  frame();
  EXPECT_GT(app_->thumbnails.requests.made(), made);
}

TEST_F(ItemPictures, FolderRowsReadTheirCustomIconOnceUntilTheFolderChanges) {
  open({"marked/", "plain/"}, NativeFileViewMode::Details);
  std::vector<fs::path> probed;
  // Wraps the real check to note every folder it reads, and is installed before the first frame so
  // that none is missed.
  app_->thumbnails.folder_icons = NativeCustomFolderIconAnswers([&](const fs::path& folder) {
    probed.push_back(folder);
    return native_directory_has_custom_icon(folder);
  });
  for (int i = 0; i < 4; ++i) frame();
  // Four frames, two folders, one read each.
  EXPECT_EQ(probed.size(), 2u);
  EXPECT_EQ(asked_for("marked"), 0u);

  // A quick listing (no times) asks whether a folder has one before any request.
  const std::vector<FileEntry> listed(app_->state.entries.begin(), app_->state.entries.end());
  ASSERT_TRUE(app_->state.entries.change([](std::vector<FileEntry>& entries) {
    for (FileEntry& entry : entries) entry.modified.reset();
    return true;
  }));
  for (int i = 0; i < 4; ++i) frame();
  // Without times each folder is read once more, 2 + 2, and not again in the later frames.
  EXPECT_EQ(probed.size(), 4u);
  app_->state.entries.assign(listed);
  // This frame takes up the restored entries before the record is cleared, so any read they cause
  // is not counted below.
  frame();
  probed.clear();

  // A custom icon appears: the kept answer is not read again in the frames…
  temp_.file("marked/Icon\r", "");
  frame();
  EXPECT_TRUE(probed.empty());
  EXPECT_EQ(asked_for("marked"), 0u);

  // …but once the folder's watch reports the change.
  testing::RecordingFrame shell_frame;
  NativeInstant clock = std::chrono::steady_clock::now();
  // The window reads this variable by reference, so adding to clock moves its time without real
  // waiting.
  app_->window.clock = [&] { return clock; };
  auto [sender, receiver] = platform::make_channel<NativeFolderChangeEvent>();
  app_->folder_watch.folder_change_receiver.emplace(std::move(receiver));
  sender.send({temp_.path() / "marked", false});
  for (int i = 0; i < 3; ++i) {
    clock += 1s;
    app_->run_frame_logic(shell_frame);
  }
  settled_frame();
  // Both folders are read again, though the event named only marked. Just that one now has an icon
  // to request.
  EXPECT_EQ(probed.size(), 2u);
  EXPECT_EQ(asked_for("marked"), 1u);
  EXPECT_EQ(asked_for("plain"), 0u);

  // Gone again, and seen by the periodic rescan even though the folder's
  // own listing did not change.
  fs::remove(temp_.path() / "marked" / "Icon\r");
  auto [rescan_sender, rescan_receiver] = platform::make_channel<NativeFolderRescanResult>();
  app_->folder_rescan.await(temp_.path(), std::move(rescan_receiver));
  app_->folder_rescan.started = clock;
  NativeFolderRescanResult same{temp_.path(), std::vector<FileEntry>{}};
  // The entry list is empty because the result is flagged unchanged; the folders shown stay as
  // they were.
  same.unchanged = true;
  rescan_sender.send(std::move(same));
  app_->accept_folder_rescan_result();
  // Drops the earlier request for marked, which would otherwise be counted in the last check.
  asked_.clear();
  settled_frame();
  // The record was not cleared since the watch event: 2 reads then and 2 now.
  EXPECT_EQ(probed.size(), 4u);
  EXPECT_EQ(asked_for("marked"), 0u);
}

}  // namespace
}  // namespace quillmere::native
