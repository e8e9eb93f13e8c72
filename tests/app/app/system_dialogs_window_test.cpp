// Open with, Share, the server dialogs and About on the window: the commands
// open them, their buttons (pressed through the bridge in a headless frame)
// run their requests as background jobs, and no password stays anywhere.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "app/app/dialog_frame_driver.h"
#include "core/support/temp_folder.h"
#include "platform/settings_store.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;

// A stand-in for GIO's mount and unmount that records what it was given: it
// accepts alice with "pa ss" only, and knows no mount to leave.
struct FakeServers {
  std::mutex mutex;
  std::vector<std::string> mounts;
  std::vector<std::string> unmounts;
  std::vector<platform::GioMountCredentials> credentials;
  std::function<void(const std::string&)> on_mount;
  std::function<bool(const std::string&)> unmount_succeeds;

  NativeServerCommandOptions options(const std::shared_ptr<FakeServers>& self) const {
    NativeServerCommandOptions options;
    options.mount = [self](const std::string& location, const std::optional<platform::GioMountCredentials>& given,
                           const platform::GioRunOptions&) -> std::expected<void, platform::GioMountFailure> {
      std::lock_guard lock(self->mutex);
      self->mounts.push_back(location);
      if (self->on_mount) {
        self->on_mount(location);
        return {};
      }
      if (!given)
        return std::unexpected(platform::GioMountFailure{"the server asks for a user name and password", true});
      self->credentials.push_back(*given);
      if (given->user == "alice" && given->password == "pa ss") return {};
      return std::unexpected(platform::GioMountFailure{"the server did not accept the user name or password", true});
    };
    options.unmount = [self](const std::string& location,
                             const platform::GioRunOptions&) -> std::expected<void, platform::GioMountFailure> {
      std::lock_guard lock(self->mutex);
      self->unmounts.push_back(location);
      if (self->unmount_succeeds && self->unmount_succeeds(location)) return {};
      return std::unexpected(platform::GioMountFailure{"not mounted", false});
    };
    return options;
  }
};

struct Window {
  quillmere::testing::TempFolder folder;
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(folder.path());
  testing::DialogFrameDriver driver;
  std::shared_ptr<FakeServers> servers = std::make_shared<FakeServers>();

  Window() { app->system_dialogs.server_options = servers->options(servers); }

  // Frames until the waiting request has been taken.
  void settle() {
    for (int i = 0; i < 400 && app->system_dialogs.request; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      app->take_system_request_result();
    }
    driver.frame(*app);
  }
};

TEST(SystemDialogsWindow, ConnectToServerReportsABadAddressAndConnectsAGoodOne) {
  Window w;
  w.app->handle_ui_command(K::MapNetworkDrive);
  ASSERT_TRUE(w.app->system_dialogs.map_network_drive_dialog);
  EXPECT_EQ(w.app->status.status_message, "Connect to Server opened.");
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "Finish"));
  EXPECT_EQ(w.app->system_dialogs.map_network_drive_dialog->error_text, "network folder is required");
  ASSERT_TRUE(w.app->system_dialogs.network_error_dialog);
  EXPECT_EQ(w.app->status.status_message, "Network connection failed.");
  ASSERT_TRUE(w.driver.click(*w.app, "Try again"));
  EXPECT_FALSE(w.app->system_dialogs.network_error_dialog);
  EXPECT_EQ(w.app->status.status_message, "Connect to Server ready to retry.");

  w.app->system_dialogs.map_network_drive_dialog->folder_text = "webdav://127.0.0.1:9/share";
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "Finish"));
  // While the mount runs, Finish cannot be pressed again.
  w.driver.frame(*w.app);
  if (w.app->system_dialogs.request) {
    const NativeAccessibilityNode* finish = testing::DialogFrameDriver::node("Finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_FALSE(finish->enabled);
  }
  w.settle();
  // The server asked for a user, which the plain connect cannot answer.
  ASSERT_TRUE(w.app->system_dialogs.network_error_dialog);
  EXPECT_NE(w.app->status.error_message->find("failed to open network location: webdav://127.0.0.1:9/share"),
            std::string::npos);
  EXPECT_EQ(w.servers->mounts, std::vector<std::string>{"dav://127.0.0.1:9/share"});
}

TEST(SystemDialogsWindow, CredentialsGoOnlyToTheMountAndAFailureEmptiesThePassword) {
  Window w;
  w.app->handle_ui_command(K::MapNetworkDrive);
  w.app->system_dialogs.map_network_drive_dialog->folder_text = "\\\\nas\\media";
  w.app->system_dialogs.map_network_drive_dialog->connect_using_different_credentials = true;
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "Finish"));
  ASSERT_TRUE(w.app->system_dialogs.network_credential_dialog);
  EXPECT_EQ(w.app->system_dialogs.network_credential_dialog->target, "smb://nas/media");
  EXPECT_EQ(w.app->status.status_message, "Network credentials required.");

  w.app->system_dialogs.network_credential_dialog->user_name = "   ";
  w.app->system_dialogs.network_credential_dialog->password = "x";
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "OK"));
  EXPECT_EQ(w.app->system_dialogs.network_credential_dialog->error_text, "Enter a user name.");

  w.app->system_dialogs.network_credential_dialog->user_name = "  alice ";
  w.app->system_dialogs.network_credential_dialog->password = "wrong secret";
  w.driver.frame(*w.app);
  // The password field tells the bridge nothing of its value.
  const NativeAccessibilityNode* field = nullptr;
  for (const NativeAccessibilityNode& node : native_accessibility_tree().nodes()) {
    if (node.identifier == "network-password-input") field = &node;
  }
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->text_value && field->text_value->find("wrong") != std::string::npos);
  ASSERT_TRUE(w.driver.click(*w.app, "OK"));
  w.settle();
  ASSERT_TRUE(w.app->system_dialogs.network_credential_dialog);
  EXPECT_EQ(w.app->system_dialogs.network_credential_dialog->password, "");
  EXPECT_EQ(w.app->system_dialogs.network_credential_dialog->user_name, "  alice ");
  EXPECT_EQ(w.app->status.status_message, "Network credentials failed.");
  EXPECT_EQ(w.app->status.error_message->find("wrong"), std::string::npos);

  // "Remember my credentials" ticked: the mount is asked to keep the password.
  w.app->system_dialogs.network_credential_dialog->password = "pa ss";
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "Remember my credentials"));
  ASSERT_TRUE(w.driver.click(*w.app, "OK"));
  w.settle();
  EXPECT_FALSE(w.app->system_dialogs.network_credential_dialog);
  EXPECT_FALSE(w.app->system_dialogs.map_network_drive_dialog);
  EXPECT_EQ(w.app->status.status_message, "Connected to smb://nas/media.");
  EXPECT_EQ(w.servers->mounts, (std::vector<std::string>{"smb://nas/media", "smb://nas/media"}));
  ASSERT_EQ(w.servers->credentials.size(), 2u);
  EXPECT_EQ(w.servers->credentials[0].user, "alice");
  EXPECT_FALSE(w.servers->credentials[0].remember);
  EXPECT_EQ(w.servers->credentials[1].password, "pa ss");
  EXPECT_TRUE(w.servers->credentials[1].remember);

  // A save of the settings holds neither the password nor the user.
  platform::SettingsStore store;
  w.app->save_settings(store);
  for (const auto& [key, value] : store.values()) {
    EXPECT_EQ(value.find("pa ss"), std::string::npos) << key;
    EXPECT_EQ(value.find("alice"), std::string::npos) << key;
  }
}

// Typed and sent from the keyboard: the password field still has the
// keyboard when the sign-in fails, and yet is emptied, and the next attempt
// sends only what was typed after.
TEST(SystemDialogsWindow, AFailedSignInFromTheKeyboardEmptiesThePasswordField) {
  Window w;
  w.app->system_dialogs.network_credential_dialog = native_network_credential_dialog_for_map("smb://nas/media", "");
  w.driver.frame(*w.app);
  w.driver.frame(*w.app);
  w.driver.frame(*w.app, {}, "alice");
  w.driver.frame(*w.app, {testing::press(shell::Key::Tab)});
  w.driver.frame(*w.app, {}, "wrong");
  w.driver.frame(*w.app, {testing::press(shell::Key::Enter)});
  w.settle();
  ASSERT_TRUE(w.app->system_dialogs.network_credential_dialog);
  EXPECT_EQ(w.app->status.status_message, "Network credentials failed.");
  w.driver.frame(*w.app);
  EXPECT_EQ(w.app->system_dialogs.network_credential_dialog->password, "");
  w.driver.frame(*w.app, {testing::press(shell::Key::Space), testing::typed(" ")}, "pa ss");
  EXPECT_EQ(w.app->system_dialogs.network_credential_dialog->password, "pa ss");
  w.driver.frame(*w.app, {testing::press(shell::Key::Enter)});
  w.settle();
  EXPECT_FALSE(w.app->system_dialogs.network_credential_dialog);
  EXPECT_EQ(w.app->status.status_message, "Connected to smb://nas/media.");
}

// Enter presses OK wherever the focus is but on a button: ticking Remember
// with Space and pressing Enter signs in with it ticked.
TEST(SystemDialogsWindow, EnterOnTheRememberCheckBoxPressesOk) {
  Window w;
  w.app->system_dialogs.network_credential_dialog = native_network_credential_dialog_for_map("smb://nas/media", "");
  w.driver.frame(*w.app);
  w.driver.frame(*w.app);
  w.driver.frame(*w.app, {}, "alice");
  w.driver.frame(*w.app, {testing::press(shell::Key::Tab)});
  w.driver.frame(*w.app, {}, "pa ss");
  // Tab on to the check box.
  for (int i = 0; i < 8 && testing::DialogFrameDriver::focused_label(*w.app) != "Remember my credentials"; ++i) {
    w.driver.frame(*w.app, {testing::press(shell::Key::Tab)});
  }
  ASSERT_EQ(testing::DialogFrameDriver::focused_label(*w.app), "Remember my credentials");
  w.driver.frame(*w.app, {testing::press(shell::Key::Space)});
  ASSERT_TRUE(w.app->system_dialogs.network_credential_dialog->remember);
  w.driver.frame(*w.app, {testing::press(shell::Key::Enter)});
  w.settle();
  EXPECT_FALSE(w.app->system_dialogs.network_credential_dialog);
  EXPECT_EQ(w.app->status.status_message, "Connected to smb://nas/media.");
  std::lock_guard lock(w.servers->mutex);
  ASSERT_EQ(w.servers->credentials.size(), 1u);
  EXPECT_TRUE(w.servers->credentials[0].remember);
}

TEST(SystemDialogsWindow, DisconnectFailureOpensTheErrorAndKeepsTheServer) {
  Window w;
  w.app->volumes.network_volume_roots = {"/run/user/1/gvfs/dav:host=b", "/run/user/1/gvfs/dav:host=a"};
  w.app->handle_ui_command(K::DisconnectNetworkDrive);
  ASSERT_TRUE(w.app->system_dialogs.disconnect_network_drive_dialog);
  EXPECT_EQ(w.app->system_dialogs.disconnect_network_drive_dialog->selected_path,
            fs::path("/run/user/1/gvfs/dav:host=a"));
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "OK"));
  w.settle();
  ASSERT_TRUE(w.app->system_dialogs.network_error_dialog);
  EXPECT_EQ(w.app->system_dialogs.network_error_dialog->kind, NativeNetworkErrorKind::Disconnect);
  EXPECT_EQ(w.app->status.status_message, "Network disconnect failed.");
  EXPECT_EQ(*w.app->status.error_message, "failed to disconnect /run/user/1/gvfs/dav:host=a: not mounted");
  EXPECT_EQ(w.app->volumes.network_volume_roots.size(), 2u);
}

TEST(SystemDialogsWindow, AShareGioMountedIsListedAndDisconnectUnmountsItThroughGio) {
  Window w;
  // The mount makes the share's folder under a gvfs folder, the unmount
  // removes it; the reader stands in for GIO's volume monitor.
  const fs::path share = w.folder.path() / "gvfs" / "dav:host=far";
  w.servers->on_mount = [share](const std::string&) { fs::create_directories(share); };
  w.servers->unmount_succeeds = [](const std::string& location) { return fs::remove(location); };
  w.app->volumes.gio_network.reader = [share] {
    return std::vector<platform::MountRecord>{{share, "gvfs", "dav://far/"}};
  };
  const auto take_gio_answer = [&] {
    for (int i = 0; i < 400 && w.app->take_gio_network_roots(w.app->now()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };

  w.app->handle_ui_command(K::MapNetworkDrive);
  w.app->system_dialogs.map_network_drive_dialog->folder_text = "webdav://far/";
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "Finish"));
  w.settle();
  ASSERT_TRUE(w.app->status.status_message && w.app->status.status_message->starts_with("Connected to"))
      << w.app->status.status_message.value_or("");
  // GIO is asked on a job of its own; Network lists the share once it answers.
  EXPECT_TRUE(w.app->volumes.gio_network.running());
  take_gio_answer();
  EXPECT_EQ(w.app->volumes.network_volume_roots, std::vector<fs::path>{share});

  // Shown from inside the share, the window goes to Network once it is gone.
  ASSERT_TRUE(w.app->navigate_to_with_history(share));
  w.app->handle_ui_command(K::DisconnectNetworkDrive);
  ASSERT_TRUE(w.app->system_dialogs.disconnect_network_drive_dialog);
  EXPECT_EQ(w.app->system_dialogs.disconnect_network_drive_dialog->selected_path, share);
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "OK"));
  w.settle();
  EXPECT_FALSE(w.app->system_dialogs.network_error_dialog);
  EXPECT_EQ(w.servers->unmounts, std::vector<std::string>{share.string()});
  EXPECT_EQ(w.app->location_kind, NativeLocationKind::Network);
  EXPECT_EQ(w.app->status.status_message, "dav:host=far disconnected.");
  EXPECT_FALSE(fs::exists(share));
  EXPECT_TRUE(w.app->volumes.network_volume_roots.empty());
  // GIO's next answer keeps it away.
  take_gio_answer();
  EXPECT_TRUE(w.app->volumes.network_volume_roots.empty());
  EXPECT_TRUE(w.app->volumes.gio_network.roots.empty());
}

TEST(SystemDialogsWindow, EscapeClosesOpenWithAndConnectToServer) {
  Window w;
  const fs::path file = w.folder.path() / "notes.txt";
  std::ofstream(file) << "x";
  EXPECT_FALSE(w.app->perform_command(K::OpenWith));
  w.app->state.selected_paths = {file};
  w.app->handle_ui_command(K::OpenWith);
  ASSERT_TRUE(w.app->system_dialogs.open_with_dialog);
  EXPECT_EQ(w.app->status.status_message, "Open with opened.");
  shell::InputEventList events = {testing::press(shell::Key::Escape)};
  EXPECT_TRUE(w.app->take_dialog_keyboard(events));
  EXPECT_FALSE(w.app->system_dialogs.open_with_dialog);
  EXPECT_EQ(w.app->status.status_message, "Open with cancelled.");

  w.app->handle_ui_command(K::MapNetworkDrive);
  events = {testing::press(shell::Key::Escape)};
  EXPECT_TRUE(w.app->take_dialog_keyboard(events));
  EXPECT_FALSE(w.app->system_dialogs.map_network_drive_dialog);
  EXPECT_EQ(w.app->status.status_message, "Connect to Server cancelled.");
}

// With no update host a check could only fail: the button is there but
// disabled, and a click (or an assistive one) starts nothing.
TEST(SystemDialogsWindow, AboutOffersNoCheckWithoutAServer) {
  Window w;
  w.app->update.settings.host.clear();
  w.app->handle_ui_command(K::ShowAbout);
  ASSERT_TRUE(w.app->system_dialogs.about_dialog_open);
  w.driver.frame(*w.app);
  const auto* check = testing::DialogFrameDriver::node("Check for Updates");
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->enabled);
  // Install Now is there too, disabled: such a build can install nothing.
  ASSERT_NE(testing::DialogFrameDriver::node("Install Now"), nullptr);
  EXPECT_FALSE(testing::DialogFrameDriver::node("Install Now")->enabled);
  w.driver.click(*w.app, "Check for Updates");
  w.app->start_manual_update_check();
  EXPECT_EQ(w.app->update.manual_check, NativeManualCheckStatus::None);
  EXPECT_FALSE(w.app->update.job_running);
  EXPECT_FALSE(w.app->accept_update_messages());
  w.app->update.settings.host = "https://127.0.0.1:1";
  w.driver.frame(*w.app);
  EXPECT_TRUE(testing::DialogFrameDriver::node("Check for Updates")->enabled);
  ASSERT_TRUE(w.driver.click(*w.app, "OK"));
  EXPECT_FALSE(w.app->system_dialogs.about_dialog_open);
}

// A build without a key could check no signature: an update a check found
// is named, but Install Now is disabled and nothing is fetched.
TEST(SystemDialogsWindow, AnUpdateInABuildWithoutAKeyIsNeverInstalled) {
  Window w;
  const fs::path cache = w.folder.path() / "cache";
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  w.app->update.settings.host = "https://127.0.0.1:1";
  w.app->update.public_key.clear();
  NativeUpdateManifest manifest{{1, 2, 33}, "https://127.0.0.1:1/q.zip", "00", std::nullopt, "AAAA"};
  w.app->update.offered = manifest;
  w.app->update_state = {NativeUpdateState::Kind::Available, manifest.version, 0};
  w.app->handle_ui_command(K::ShowAbout);
  w.driver.frame(*w.app);
  const auto* install = testing::DialogFrameDriver::node("Install Now");
  ASSERT_NE(install, nullptr);
  EXPECT_FALSE(install->enabled);
  w.driver.click(*w.app, "Install Now");
  w.app->start_update_download();
  EXPECT_FALSE(w.app->update.job_running);
  EXPECT_EQ(w.app->update_state.kind, NativeUpdateState::Kind::Available);
  EXPECT_EQ(native_about_update_status_line(w.app->update_state, w.app->update.manual_check),
            "Version 1.2.33 is available.");
  EXPECT_FALSE(fs::exists(cache / "quillmere" / "update" / "1.2.33"));
  ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace quillmere::native
