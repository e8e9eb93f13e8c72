// The window's dialogs as the commands open them, the keys they keep and
// how they end; the pop-up command list drawn in a headless toolkit frame.

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "app/app/window_test_support.h"
#include "app/preview_details/english_texts.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/shortcuts_drag/shortcut_creation.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;
using testing::press;

struct Window {
  quillmere::testing::TempFolder folder;
  std::unique_ptr<NativeQuillmereApp> app;
  fs::path file;

  Window() {
    file = folder.path() / "notes.txt";
    std::ofstream(file) << "x";
    app = testing::app_on(folder.path());
  }

  std::optional<NativeQuillmereCommand> keys(shell::InputEventList events) {
    std::vector<std::string> file_typeahead;
    std::optional<std::string> tree_typeahead;
    return app->handle_keyboard_shortcuts_with_context(events, {}, file_typeahead, tree_typeahead);
  }
};

TEST(DialogOpeners, TheCompatibilityListsOpenCentredAndEscapeClosesThem) {
  Window w;
  w.app->handle_ui_command(K::ShowMoreOptions);
  ASSERT_TRUE(w.app->dialogs.command_popup);
  EXPECT_EQ(w.app->dialogs.command_popup->title, "Compatibility context menu");
  EXPECT_FALSE(w.app->dialogs.command_popup->position);
  EXPECT_TRUE(w.app->dialogs.command_popup_just_opened);
  EXPECT_EQ(w.app->status.status_message, "Compatibility context menu opened.");

  // While it is open no other shortcut runs: F5 gives nothing.
  EXPECT_EQ(w.keys({press(shell::Key::F5)}), std::nullopt);
  // Escape with a modifier is not the dialog's.
  EXPECT_EQ(w.keys({press(shell::Key::Escape, {.shift = true})}), std::nullopt);
  EXPECT_TRUE(w.app->dialogs.command_popup);
  EXPECT_EQ(w.keys({press(shell::Key::Escape)}), std::nullopt);
  EXPECT_FALSE(w.app->dialogs.command_popup);
  EXPECT_EQ(w.app->status.status_message, "Compatibility context menu cancelled.");
  // Closed: the keys act again.
  EXPECT_EQ(w.keys({press(shell::Key::F5)}), NativeQuillmereCommand(K::Refresh));

  // From a context-menu row at the pointer: the compression list at whole points.
  w.app->handle_context_menu_command(K::ShowCompressionOptions, std::pair(10.5f, -3.5f));
  ASSERT_TRUE(w.app->dialogs.command_popup);
  EXPECT_EQ(w.app->dialogs.command_popup->title, "Advanced compression formats");
  EXPECT_EQ(w.app->dialogs.command_popup->position, (std::pair<std::int32_t, std::int32_t>{11, -4}));
  EXPECT_EQ(w.app->status.status_message, "Advanced compression formats opened.");
}

// Takes the eject's result once its job is done (at most 10 s).
void wait_for_eject(NativeQuillmereApp& app) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (app.take_volume_eject_result() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(DialogOpeners, EjectTakesOnlyALocationsVolumeAndARefusalKeepsIt) {
  Window w;
  const fs::path volume = "/media/u/USB";
  const auto eject = [&](const fs::path& path) -> Status {
    EXPECT_EQ(path, volume);
    return {};
  };
  Status wrong_place = w.app->eject_selected_drive_with(eject);
  ASSERT_FALSE(wrong_place);
  EXPECT_EQ(wrong_place.error().message(), "select an ejectable volume in Locations");
  EXPECT_FALSE(w.app->volume_eject);

  w.app->show_location_page(NativeLocationKind::ThisPc);
  w.app->volumes.this_pc_volume_roots = {"/", volume};
  w.app->state.selected_paths = {volume};
  ASSERT_TRUE(w.app->eject_selected_drive_with(
      [](const fs::path&) -> Status { return fail(ErrorKind::Other, "target is busy"); }));
  wait_for_eject(*w.app);
  EXPECT_EQ(w.app->status.error_message, "target is busy");
  EXPECT_EQ(w.app->volumes.this_pc_volume_roots.size(), 2u);
  EXPECT_EQ(w.app->state.selected_paths, std::vector<fs::path>{volume});

  ASSERT_TRUE(w.app->eject_selected_drive_with(eject));
  wait_for_eject(*w.app);
  EXPECT_EQ(w.app->volumes.this_pc_volume_roots, std::vector<fs::path>{"/"});
  EXPECT_TRUE(w.app->state.selected_paths.empty());
  EXPECT_EQ(w.app->status.status_message, "USB ejected.");
  EXPECT_EQ(w.app->status.error_message, std::nullopt);
}

// A drive that takes its time to spin down holds up only its own job: the
// command returns at once, the frames go on, and a second eject waits its turn.
TEST(DialogOpeners, ASlowEjectRunsBesideTheWindow) {
  Window w;
  const fs::path volume = "/media/u/Disk";
  w.app->show_location_page(NativeLocationKind::ThisPc);
  w.app->volumes.this_pc_volume_roots = {"/", volume};
  w.app->state.selected_paths = {volume};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<std::thread::id> ran_on;
  std::future<std::thread::id> eject_thread = ran_on.get_future();
  ASSERT_TRUE(w.app->eject_selected_drive_with([&, released](const fs::path&) -> Status {
    ran_on.set_value(std::this_thread::get_id());
    released.wait();
    return {};
  }));
  EXPECT_NE(eject_thread.get(), std::this_thread::get_id());
  EXPECT_TRUE(w.app->take_volume_eject_result());  // still running
  EXPECT_EQ(w.app->volumes.this_pc_volume_roots.size(), 2u);
  Status second = w.app->eject_selected_drive_with([](const fs::path&) -> Status { return {}; });
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message(), "wait until the volume being ejected is done");

  // The user moves on meanwhile: the selection they made then is kept.
  w.app->state.selected_paths = {"/"};
  release.set_value();
  wait_for_eject(*w.app);
  EXPECT_EQ(w.app->volumes.this_pc_volume_roots, std::vector<fs::path>{"/"});
  EXPECT_EQ(w.app->state.selected_paths, std::vector<fs::path>{"/"});
  EXPECT_EQ(w.app->status.status_message, "Disk ejected.");
}

TEST(DialogOpeners, PropertiesOfOneItemAndItsEscape) {
  Window w;
  w.app->handle_ui_command(K::Properties);
  EXPECT_EQ(w.app->status.error_message, "select exactly one item for properties");
  w.app->state.selected_paths = {w.file};
  w.app->handle_ui_command(K::Properties);
  ASSERT_TRUE(w.app->dialogs.properties.summary);
  EXPECT_EQ(w.app->status.status_message, "Properties opened.");
  EXPECT_EQ(w.keys({press(shell::Key::Delete)}), std::nullopt);  // kept by the dialog
  EXPECT_EQ(w.keys({press(shell::Key::Escape)}), std::nullopt);
  EXPECT_FALSE(w.app->dialogs.properties.summary);
}

TEST(DialogOpeners, ABrokenShortcutShowsItsOwnDialog) {
  Window w;
  const fs::path shortcut = w.folder.path() / "Report.LNK";
  std::ofstream(shortcut) << "not a shell link";
  w.app->state.selected_paths = {shortcut};
  w.app->state.focus_path = shortcut;
  w.app->handle_ui_command(K::Open);
  ASSERT_TRUE(w.app->dialogs.shortcut_error_dialog);
  EXPECT_EQ(w.app->dialogs.shortcut_error_dialog->target_text, shortcut.string());
  EXPECT_EQ(w.app->status.status_message, "Shortcut failed.");
  EXPECT_TRUE(w.app->status.error_message);
}

// A shortcut that leads to its item is not broken when the item's
// application fails: that failure is reported, not "changed or moved".
TEST(DialogOpeners, AShortcutWhoseItemNoAppOpensNamesTheItem) {
  Window w;
  const fs::path report = w.folder.file("report.pdf", "%PDF");
  const fs::path shortcut = w.folder.path() / "report.lnk";
  ASSERT_TRUE(create_native_shortcut(report, w.folder.path() / "report").has_value());
  // Launchers that start and fail, as they do for a type no program takes.
  const fs::path bin = w.folder.folder("bin");
  for (const char* launcher : {"gio", "xdg-open"}) {
    const fs::path script = w.folder.file(std::string("bin/") + launcher, "#!/bin/sh\nexit 4\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  w.app->state.selected_paths = {shortcut};
  w.app->state.focus_path = shortcut;
  w.app->handle_ui_command(K::Open);
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(w.app->dialogs.shortcut_error_dialog);
  EXPECT_EQ(w.app->status.error_message, "No app could open “report.pdf”.");
}

// The pop-up command list in the window: a press outside closes it, but not
// the press of the frame that opened it; a pick closes it before the command.
class DialogSurfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
  }
  void TearDown() override { ImGui::DestroyContext(); }

  void frame(NativeQuillmereApp& app, ImVec2 pointer, bool down) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1200, 800});
    io.MousePos = pointer;
    io.MouseDown[0] = down;
    native_accessibility_tree().set_active(true);  // read as assistive technology reads it
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    testing::RecordingFrame shell_frame;
    app.show_dialogs(shell_frame);
    ImGui::Render();
  }
};

TEST_F(DialogSurfaces, APressOutsideTheMenuClosesItButNotTheOneThatOpenedIt) {
  Window w;
  w.app->handle_context_menu_command(K::ShowMoreOptions, std::pair(100.0f, 100.0f));
  // The opening press is still down in this frame and lands outside the menu.
  frame(*w.app, ImVec2(50, 50), true);
  EXPECT_TRUE(w.app->dialogs.command_popup);
  EXPECT_FALSE(w.app->dialogs.command_popup_just_opened);
  frame(*w.app, ImVec2(50, 50), false);
  // A press inside leaves it open.
  frame(*w.app, ImVec2(150, 110), true);
  frame(*w.app, ImVec2(150, 110), false);
  EXPECT_TRUE(w.app->dialogs.command_popup);
  frame(*w.app, ImVec2(900, 700), true);
  EXPECT_FALSE(w.app->dialogs.command_popup);
  EXPECT_EQ(w.app->status.status_message, "Compatibility context menu cancelled.");
}

TEST_F(DialogSurfaces, PickingARowClosesTheMenuThenRunsTheCommand) {
  Window w;
  w.app->begin_show_more_options();
  frame(*w.app, ImVec2(-1, -1), false);
  NativeAccessibilityNodeId refresh = 0;
  NativeAccessibilityNodeId open = 0;
  bool open_enabled = true;
  for (const auto& node : native_accessibility_tree().nodes()) {
    if (node.label == "Refresh") refresh = node.id;
    if (node.label == "Open") {
      open = node.id;
      open_enabled = node.enabled;
    }
  }
  ASSERT_TRUE(refresh != 0 && open != 0);
  EXPECT_FALSE(open_enabled);  // nothing selected
  // A disabled row picks nothing.
  native_accessibility_tree().submit({open, NativeAccessibilityAction::Click, {}});
  frame(*w.app, ImVec2(-1, -1), false);
  EXPECT_TRUE(w.app->dialogs.command_popup);
  native_accessibility_tree().submit({refresh, NativeAccessibilityAction::Click, {}});
  frame(*w.app, ImVec2(-1, -1), false);
  EXPECT_FALSE(w.app->dialogs.command_popup);
  EXPECT_NE(w.app->status.status_message, "Compatibility context menu cancelled.");
}

}  // namespace
}  // namespace quillmere::native
