// The title bar's update badge in headless frames of the top panel: with an
// update host and a key, a signed manifest from a local HTTPS server is
// offered, a click on the badge downloads it and the badge follows the
// download; a build without a key or a host offers none.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "app/update/local_https_server.h"
#include "app/update/update_test_key.h"
#include "archives/zip_archive.h"
#include "core/support/temp_folder.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/localization/localization.h"
#include "native/update/update_install.h"
#include "native/update/update_signature.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Kind = NativeUpdateState::Kind;

class UpdateBadgeFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    app->icon_textures.upload = nullptr;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr) saved_cache = cache;
    ::setenv("XDG_CACHE_HOME", (temp / "cache").c_str(), 1);
  }
  void TearDown() override {
    ImGui::DestroyContext();
    if (saved_cache) {
      ::setenv("XDG_CACHE_HOME", saved_cache->c_str(), 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
  }

  void frame(bool pressed = false) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1400, 800});
    io.MousePos = pointer;
    io.MouseDown[0] = pressed;
    native_accessibility_tree().set_active(true);
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    testing::RecordingFrame shell_frame;
    std::vector<NativeQuillmereCommand> raised;
    app->show_top_panel(shell_frame, raised);
    ImGui::Render();
  }
  // The badge's label as drawn, if it was.
  std::optional<std::string> badge() {
    for (const NativeAccessibilityNode& node : native_accessibility_tree().nodes()) {
      if (node.label.starts_with("Update") || node.label.starts_with("Downloading") ||
          node.label.starts_with("Restarting")) {
        return node.label;
      }
    }
    return std::nullopt;
  }
  // Moves the pointer across the title bar's row until the badge is under it.
  bool point_at_badge() {
    std::optional<ImGuiID> id;
    for (const NativeAccessibilityNode& node : native_accessibility_tree().nodes()) {
      if (badge() && node.label == *badge()) id = static_cast<ImGuiID>(node.id);
    }
    if (!id) return false;
    for (float y = 4; y < 48; y += 6) {
      for (float x = 1396; x > 700; x -= 6) {
        pointer = {x, y};
        frame();
        if (GImGui->HoveredId == *id) return true;
      }
    }
    return false;
  }
  void click() {
    frame(true);
    frame(false);
  }
  // Frames of the loop's update step until `done` holds (20 s at most).
  template <class Done>
  bool take_messages_until(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      app->accept_update_messages();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  quillmere::testing::TempFolder temp;
  std::optional<std::string> saved_cache;
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(temp.path());
  ImVec2 pointer{-1, -1};
};

TEST_F(UpdateBadgeFrames, AClickOnTheBadgeDownloadsTheOfferedUpdate) {
  testing::LocalHttpsServer server(temp / "server");
  ASSERT_TRUE(server.running());
  testing::UpdateTestKey key;
  // An installed program folder's archive and its signed manifest.
  const fs::path bundle = temp / "src" / "quillmere-9.9.9";
  fs::create_directories(bundle / "share" / "quillmere");
  fs::create_directories(bundle / "bin");
  std::ofstream(bundle / native_update_bundle_marker) << "quillmere\n";
  std::ofstream(bundle / "bin" / "quillmere-native") << "#!/bin/sh\n";
  ASSERT_TRUE(create_zip_archive({bundle}, server.www() / "q.zip"));
  NativeUpdateManifest manifest{{9, 9, 9}, server.url("/q.zip"), *native_file_sha256(server.www() / "q.zip"),
                                std::nullopt, std::nullopt};
  manifest.signature = key.sign(manifest);
  fs::create_directories(server.www() / "downloads");
  std::ofstream(server.www() / "downloads" / "latest.json")
      << R"({"version":"9.9.9","url":")" << manifest.url << R"(","sha256":")" << manifest.sha256
      << R"(","signature":")" << *manifest.signature << "\"}";
  app->update.settings.host = server.origin();
  app->update.settings.extra_certificate = server.certificate();
  app->update.public_key = key.public_hex();

  app->maybe_start_update_check(app->now());
  ASSERT_TRUE(take_messages_until([&] { return app->update_state.kind == Kind::Available; }));
  frame();
  EXPECT_EQ(badge(), "Update to 9.9.9");
  ASSERT_TRUE(point_at_badge());
  click();
  EXPECT_EQ(app->update_state.kind, Kind::Downloading);
  frame();
  EXPECT_TRUE(badge() && badge()->starts_with("Downloading update ")) << badge().value_or("none");
  // The update is staged; a program of the build tree is never replaced, so
  // the install that follows fails and the badge offers a retry.
  ASSERT_TRUE(take_messages_until([&] { return app->update_state.kind != Kind::Downloading; }));
  EXPECT_TRUE(fs::exists(temp / "cache" / "quillmere" / "update" / "9.9.9"));
  EXPECT_EQ(app->update_state.kind, Kind::Failed);
  frame();
  EXPECT_EQ(badge(), "Update failed — retry");
}

TEST_F(UpdateBadgeFrames, ABuildWithoutAKeyOrAHostOffersNoUpdate) {
  const NativeUpdateManifest manifest{{9, 9, 9}, "https://127.0.0.1:1/q.zip", "00", std::nullopt, std::nullopt};
  const struct Case {
    const char* host;
    const char* key;
    const char* reason;
  } cases[] = {
      {"https://127.0.0.1:1", "", "Updates can't be installed: this build has no key to check them with."},
      {"", "00ff", "Updates can't be installed: this build has no update server."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    app->update.settings.host = c.host;
    app->update.public_key = c.key;
    // Even a manifest a manual check found is not offered in the title bar.
    app->update.offered = manifest;
    app->update_state = {Kind::Available, manifest.version, 0};
    frame();
    EXPECT_EQ(badge(), std::nullopt);
    app->start_update_download();
    EXPECT_EQ(app->update_state.kind, Kind::Available);
    // The automatic check asks nothing.
    app->update.last_check.reset();
    app->maybe_start_update_check(app->now());
    EXPECT_FALSE(app->update.job_running);
    EXPECT_EQ(native_update_install_unavailable_reason(app->update.settings, app->update.public_key), c.reason);
  }

}

}  // namespace
}  // namespace quillmere::native
