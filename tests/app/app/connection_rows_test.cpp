// A share on Network is a connection, not an item, in headless frames of the
// whole window: its context menu offers Disconnect and nothing that would
// take it away (Cut, Rename, Move to Trash, Delete), the command bar's Cut,
// Rename and Delete are off on it, and a Delete key on its row refuses in
// words before anything is asked or queued.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <chrono>
#include <set>
#include <thread>

#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "core/support/file_fixtures.h"
#include "core/support/temp_folder.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/command_bar/command_bar_items.h"
#include "native/context_menu/context_menu_items.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Key = shell::Key;
using K = NativeCommandKind;

class ConnectionRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    app->icon_textures.upload = nullptr;
  }
  void TearDown() override { ImGui::DestroyContext(); }

  void frame(shell::InputEventList events = {}) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1200, 800});
    io.MousePos = ImVec2(-1, -1);
    native_accessibility_tree().set_active(true);
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    testing::RecordingFrame shell_frame;
    shell_frame.list = std::move(events);
    app->draw(shell_frame);
    ImGui::Render();
  }
  void tap(Key key) {
    frame({testing::press(key)});
    frame({testing::release(key)});
    frame();
  }
  // The labels of the menu rows and strip buttons drawn in the last frame.
  static std::set<std::string> menu_rows() {
    std::set<std::string> rows;
    for (const auto& node : native_accessibility_tree().nodes()) {
      if (node.role == NativeAccessibilityRole::MenuItem) rows.insert(node.label);
    }
    return rows;
  }
  // Frames until `done`, the window's jobs running beside them.
  template <class Done>
  bool frames_until(Done done) {
    for (int i = 0; i < 400; ++i) {
      app->take_gio_network_roots(app->now());
      app->keep_location_pages_current();
      frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  quillmere::testing::TempFolder temp;
  fs::path share = temp.folder("gvfs/dav:host=far");
  fs::path kept = temp.file("gvfs/dav:host=far/kept.txt", "on the server");
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(temp.path());
};

TEST_F(ConnectionRows, AShareOnNetworkOffersDisconnectAndNothingThatTakesItAway) {
  frame();
  // GIO's answer (a stand-in for its volume monitor) lists the share.
  app->volumes.gio_network.reader = [this] {
    return std::vector<platform::MountRecord>{{share, "gvfs", "dav://far/"}};
  };
  app->volumes.gio_network.refresh(app->now());
  ASSERT_TRUE(frames_until([&] { return app->volumes.network_volume_roots == std::vector<fs::path>{share}; }));
  app->navigate_network();
  ASSERT_TRUE(frames_until([&] {
    auto shown = app->displayed_entries_view();
    return shown && std::ranges::any_of(shown->entries, [&](const FileEntry& entry) { return entry.path_is(share); });
  }));
  app->state.select_path_with_mode(share, NativeSelectionMode::Replace);
  app->items_view.file_list_keyboard_focus = share;
  app->keyboard_focus.focus_region = NativeFocusRegion::ItemsView;
  frame();

  // The bar does not offer them either.
  const NativeCommandBarAvailability bar = app->command_bar_availability();
  EXPECT_TRUE(bar.connection_selected);
  for (const NativeCommandBarItem& item : native_command_bar_primary_items(bar)) {
    if (!item.command) continue;
    const K kind = item.command->kind;
    if (kind == K::Cut || kind == K::StartRename || kind == K::Delete) {
      EXPECT_FALSE(item.enabled) << item.label;
    }
  }

  tap(Key::Menu);
  const std::set<std::string> rows = menu_rows();
  ASSERT_TRUE(rows.contains("Copy")) << "the menu did not open";
  EXPECT_TRUE(rows.contains("Disconnect Server..."));
  for (const char* absent : {"Cut", "Rename", "Move to Trash", "Delete"}) EXPECT_FALSE(rows.contains(absent)) << absent;
  // Show more options: the older menu's whole list, likewise.
  app->begin_show_more_options();
  frame();
  const std::set<std::string> more = menu_rows();
  EXPECT_TRUE(more.contains("Disconnect Server..."));
  for (const char* absent : {"Cut", "Rename", "Delete"}) EXPECT_FALSE(more.contains(absent)) << absent;
  app->dialogs.command_popup.reset();

  // Disconnect opens on this share.
  app->handle_ui_command(K::DisconnectNetworkDrive);
  ASSERT_TRUE(app->system_dialogs.disconnect_network_drive_dialog);
  EXPECT_EQ(app->system_dialogs.disconnect_network_drive_dialog->selected_path, share);
  app->system_dialogs.disconnect_network_drive_dialog.reset();

  // The keys refuse it by name: nothing is asked, queued or cut.
  for (K kind : {K::Delete, K::PermanentDelete, K::Cut, K::StartRename}) {
    SCOPED_TRACE(native_command_kind_name(kind));
    const Result<NativeCommandOutcome> outcome = app->perform_command(kind);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().display_text(),
              "“dav:host=far” is a connected volume or server, not an item. Eject or disconnect it instead.");
    EXPECT_EQ(app->status.error_message, outcome.error().display_text());
  }
  // A second click's rename and the navigation pane's Delete folder too.
  for (const Status& refused : {app->begin_rename_selected(), app->begin_delete_navigation_folder(share)}) {
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display_text(),
              "“dav:host=far” is a connected volume or server, not an item. Eject or disconnect it instead.");
  }
  EXPECT_FALSE(app->file_operation_dialogs.delete_confirmation);
  EXPECT_FALSE(app->state.clipboard);
  EXPECT_FALSE(app->inline_rename.rename);
  EXPECT_EQ(app->state.open_operation_count(), 0u);
  EXPECT_TRUE(fs::exists(kept));
}

// A volume mounted in a folder the window shows is the same: its menu has no
// Cut, Rename or Move to Trash, and a drop that would move it is refused in
// words; a copy of it is still a copy.
TEST_F(ConnectionRows, AMountPointInAFolderIsNotOfferedToBeTakenAway) {
  const fs::path disk = temp.folder("disk");
  quillmere::testing::ScopedMount mount = quillmere::testing::ScopedMount::tmpfs(disk);
  if (!mount.mounted()) GTEST_SKIP() << mount.skip_reason();
  temp.file("disk/on-the-disk.txt", "kept");
  const fs::path elsewhere = temp.folder("elsewhere");
  app->state.select_path_with_mode(disk, NativeSelectionMode::Replace);
  const NativeContextMenuState menu = app->context_menu_state();
  EXPECT_TRUE(menu.connection_selected);
  std::set<NativeCommandKind> rows;
  for (const NativeContextMenuItem& item : native_context_menu_items(menu)) rows.insert(item.command.kind);
  for (const NativeContextMenuCompactCommand& item : native_context_menu_compact_commands(menu)) {
    rows.insert(item.command.kind);
  }
  EXPECT_TRUE(rows.contains(K::Copy));
  for (K absent : {K::Cut, K::StartRename, K::Delete}) EXPECT_FALSE(rows.contains(absent)) << native_command_kind_name(absent);
  EXPECT_TRUE(app->command_bar_availability().connection_selected);

  const auto moved = app->state.queue_drop_payload_into_folder(DragDropPayload::from_paths(DropEffect::Move, {disk}),
                                                               elsewhere);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().display_text(),
            "“disk” is a connected volume or server, not an item. Eject or disconnect it instead.");
  EXPECT_TRUE(app->state.queue_drop_payload_into_folder(DragDropPayload::from_paths(DropEffect::Copy, {disk}),
                                                        elsewhere));
  EXPECT_TRUE(fs::exists(disk / "on-the-disk.txt"));
}

}  // namespace
}  // namespace quillmere::native
