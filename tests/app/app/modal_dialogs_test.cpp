// The window's modal dialogs in headless frames: each opens with its focus
// where a Windows user expects it and walks it with Tab; the keyboard alone
// answers them; their text fields take what is typed; nothing behind them
// takes a key or a click; a dialog whose size changes is not shown cut off.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "app/app/dialog_frame_driver.h"
#include "app/app/file_operation_test_app.h"
#include "core/support/temp_folder.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;
using shell::Key;
using testing::press;

struct Window {
  quillmere::testing::TempFolder temp;
  fs::path folder = temp.folder("folder");
  fs::path sub = temp.folder("folder/sub");
  fs::path notes = temp.file("folder/notes.txt", "incoming");
  fs::path target = temp.folder("folder/target");
  fs::path existing = temp.file("folder/target/notes.txt", "existing");
  std::unique_ptr<NativeQuillmereApp> app = testing_support::window_on(folder, temp / "home/.Trash");
  testing::DialogFrameDriver driver;

  Window() {
    app->icon_textures.upload = nullptr;
    app->update.settings.host.clear();
  }
  std::string focused() const { return testing::DialogFrameDriver::focused_label(*app); }
  // A frame with one key pressed; a second so that what it opened is drawn.
  void key(Key pressed, shell::Modifiers modifiers = {}) {
    driver.frame(*app, {press(pressed, modifiers)});
    driver.frame(*app);
  }
  void open_paste_conflict() {
    app->state.select_paths({notes});
    app->handle_ui_command(K::Copy);
    ASSERT_TRUE(app->navigate_to_with_history(target));
    app->handle_ui_command(K::Paste);
    ASSERT_TRUE(app->file_operation_dialogs.paste_conflict);
  }
};

std::string text(const char* key) { return native_text(key); }

std::string read_file(const fs::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ModalDialogs, EachDialogOpensOnItsFirstButtonAndTabWalksItsControls) {
  const struct {
    const char* name;
    std::function<void(Window&)> open;
    std::string first;
    std::string after_tab;
  } cases[] = {
      {"delete confirmation",
       [](Window& w) {
         w.app->state.select_paths({w.notes});
         w.app->handle_ui_command(K::Delete);
       },
       text("common.yes"), text("common.no")},
      {"paste conflict", [](Window& w) { w.open_paste_conflict(); }, text("dialog.paste_conflict.replace.title"),
       text("dialog.paste_conflict.skip.title")},
      {"Properties",
       [](Window& w) {
         w.app->state.select_paths({w.notes});
         w.app->handle_ui_command(K::Properties);
       },
       text("common.ok"), text("dialog.properties.general")},
      {"View Options", [](Window& w) { w.app->handle_ui_command(K::FolderOptions); }, text("common.ok"),
       text("common.cancel")},
      {"Open with",
       [](Window& w) {
         w.app->system_dialogs.open_with_dialog = NativeOpenWithDialog{
             .title = "Open with",
             .path = w.notes,
             .applications = {{"Editor", w.temp / "editor.desktop"}, {"Viewer", w.temp / "viewer.desktop"}},
             .selected_application = w.temp / "viewer.desktop",
             .error_text = std::nullopt};
       },
       text("command.open"), text("common.cancel")},
      {"Open with, nothing chosen",
       [](Window& w) {
         w.app->system_dialogs.open_with_dialog =
             NativeOpenWithDialog{.title = "Open with",
                                  .path = w.notes,
                                  .applications = {{"Editor", w.temp / "editor.desktop"}},
                                  .selected_application = std::nullopt,
                                  .error_text = std::nullopt};
       },
       "Editor", text("common.cancel")},
      {"Connect to Server", [](Window& w) { w.app->handle_ui_command(K::MapNetworkDrive); }, text("common.folder"),
       text("dialog.map_network_drive.reconnect")},
      {"Disconnect, no server", [](Window& w) { w.app->open_disconnect_network_drive_dialog(); }, text("common.cancel"),
       text("common.cancel")},
      {"network error",
       [](Window& w) {
         w.app->report_network_connect_failure("smb://host/share", IoError::make(ErrorKind::Other, "refused"));
       },
       text("common.try_again"), text("common.close")},
      {"shortcut error",
       [](Window& w) { w.app->begin_shortcut_error_dialog(w.notes, IoError::make(ErrorKind::NotFound, "gone")); },
       text("common.close"), text("common.close")},
      // Check for Updates is disabled without an update server; Tab goes round to the web site.
      {"About", [](Window& w) { w.app->handle_ui_command(K::ShowAbout); }, text("common.ok"), "https://quillmere.app"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    c.open(w);
    w.driver.frame(*w.app);
    w.driver.frame(*w.app);
    EXPECT_EQ(w.focused(), c.first);
    w.key(Key::Tab);
    EXPECT_EQ(w.focused(), c.after_tab);
    w.key(Key::Tab, {.shift = true});
    EXPECT_EQ(w.focused(), c.first);
  }
}

TEST(ModalDialogs, TheKeyboardAloneAnswersTheDeleteConfirmationAndAPasteConflict) {
  Window w;
  w.app->state.select_paths({w.notes});
  w.app->handle_ui_command(K::Delete);
  w.driver.frame(*w.app);
  w.driver.frame(*w.app);
  // Enter on Yes, where the dialog opened.
  w.key(Key::Enter);
  EXPECT_FALSE(w.app->file_operation_dialogs.delete_confirmation);
  ASSERT_TRUE(testing_support::run_until_idle(*w.app));
  EXPECT_FALSE(fs::exists(w.notes));

  // Two conflicts: Tab to Skip and Space skips the first; Tab to the check
  // box and Space ticks it; Shift+Tab back to Keep both and Enter keeps
  // both for what is left.
  w.temp.file("folder/report.txt", "incoming");
  w.temp.file("folder/target/report.txt", "existing");
  w.temp.file("folder/notes.txt", "incoming");
  w.app->state.select_paths({w.notes, w.folder / "report.txt"});
  w.app->handle_ui_command(K::Copy);
  ASSERT_TRUE(w.app->navigate_to_with_history(w.target));
  w.app->handle_ui_command(K::Paste);
  ASSERT_TRUE(w.app->file_operation_dialogs.paste_conflict);
  ASSERT_EQ(w.app->file_operation_dialogs.paste_conflict->conflicts.size(), 2u);
  w.driver.frame(*w.app);
  w.driver.frame(*w.app);
  w.key(Key::Tab);
  w.key(Key::Space);
  ASSERT_TRUE(w.app->file_operation_dialogs.paste_conflict);
  EXPECT_EQ(w.app->file_operation_dialogs.paste_conflict->conflicts.size(), 1u);
  w.key(Key::Tab);
  w.key(Key::Tab);
  EXPECT_EQ(w.focused(), text("dialog.paste_conflict.apply_to_all"));
  w.key(Key::Space);
  EXPECT_TRUE(w.app->file_operation_dialogs.paste_conflict_apply_to_all);
  w.key(Key::Tab, {.shift = true});
  EXPECT_EQ(w.focused(), text("dialog.paste_conflict.keep_both.title"));
  w.key(Key::Enter);
  EXPECT_FALSE(w.app->file_operation_dialogs.paste_conflict);
  ASSERT_TRUE(testing_support::run_until_idle(*w.app));
  EXPECT_EQ(read_file(w.target / "notes.txt"), "existing");  // skipped
  EXPECT_EQ(read_file(w.target / "report.txt"), "existing");
  EXPECT_EQ(read_file(w.target / "report 2.txt"), "incoming");  // kept both
}

// Enter on "Do this for all" replaces nothing: the choices are pressed only
// where the focus is.
TEST(ModalDialogs, EnterOnThePasteConflictsCheckBoxPicksNoChoice) {
  Window w;
  w.open_paste_conflict();
  w.driver.frame(*w.app);
  w.driver.frame(*w.app);
  for (int i = 0; i < 3; ++i) w.key(Key::Tab);
  ASSERT_EQ(w.focused(), text("dialog.paste_conflict.apply_to_all"));
  w.key(Key::Space);
  w.key(Key::Enter);
  ASSERT_TRUE(testing_support::run_until_idle(*w.app));
  EXPECT_TRUE(w.app->file_operation_dialogs.paste_conflict);
  EXPECT_TRUE(w.app->file_operation_dialogs.paste_conflict_apply_to_all);
  EXPECT_EQ(read_file(w.existing), "existing");
}

// The field on top takes what a frame typed, however much; Tab takes the
// keyboard to the next field and Enter presses the default button, whose
// error dialog then has the keys, and gives them back when it closes.
TEST(ModalDialogs, TextFieldsTakeTheFramesTextAndEnterConfirms) {
  Window w;
  w.app->handle_ui_command(K::MapNetworkDrive);
  w.driver.frame(*w.app);
  w.driver.frame(*w.app);
  const std::string address(300, 'x');
  w.driver.frame(*w.app, {}, address.c_str());
  ASSERT_TRUE(w.app->system_dialogs.map_network_drive_dialog);
  EXPECT_EQ(w.app->system_dialogs.map_network_drive_dialog->folder_text, address);
  // A space typed is the field's, not a press of the focused control.
  w.driver.frame(*w.app, {press(Key::Space), testing::typed(" ")}, " ");
  EXPECT_EQ(w.app->system_dialogs.map_network_drive_dialog->folder_text, address + " ");

  w.key(Key::Enter);  // Finish: not an address
  ASSERT_TRUE(w.app->system_dialogs.network_error_dialog);
  EXPECT_EQ(w.app->dialog_keyboard.dialog, NativeDialogKind::NetworkError);
  EXPECT_EQ(w.focused(), text("common.try_again"));
  w.key(Key::Tab);
  w.key(Key::Enter);  // Close
  EXPECT_FALSE(w.app->system_dialogs.network_error_dialog);
  w.driver.frame(*w.app);
  EXPECT_EQ(w.focused(), text("common.folder"));
  w.driver.frame(*w.app, {}, "y");
  EXPECT_EQ(w.app->system_dialogs.map_network_drive_dialog->folder_text, address + " y");

  // The credentials: the user name, then the password after Tab.
  w.app->system_dialogs.network_credential_dialog = native_network_credential_dialog_for_map("smb://host/share", "");
  w.driver.frame(*w.app);
  w.driver.frame(*w.app);
  w.driver.frame(*w.app, {}, "alice");
  w.key(Key::Tab);
  w.driver.frame(*w.app, {press(Key::Space), testing::typed(" ")}, "pa ss");
  ASSERT_TRUE(w.app->system_dialogs.network_credential_dialog);
  EXPECT_EQ(w.app->system_dialogs.network_credential_dialog->user_name, "alice");
  EXPECT_EQ(w.app->system_dialogs.network_credential_dialog->password, "pa ss");
}

// Whole frames of the window, the pointer where a person put it.
class WholeWindowFrames {
 public:
  WholeWindowFrames() {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
  }
  ~WholeWindowFrames() { ImGui::DestroyContext(); }
  WholeWindowFrames(const WholeWindowFrames&) = delete;
  WholeWindowFrames& operator=(const WholeWindowFrames&) = delete;

  void frame(NativeQuillmereApp& app, ImVec2 pointer, bool down = false, shell::InputEventList events = {}) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1200, 800});
    io.MousePos = pointer;
    io.MouseDown[ImGuiMouseButton_Left] = down;
    native_accessibility_tree().set_active(true);  // read as assistive technology reads it
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    testing::RecordingFrame shell_frame;
    shell_frame.list = std::move(events);
    app.draw(shell_frame);
    ImGui::Render();
  }
  // A double-click at the point: two presses two frames apart.
  void double_click(NativeQuillmereApp& app, ImVec2 at) {
    for (bool down : {false, true, false, true, false, false}) frame(app, at, down);
  }
  static bool tooltip_shown() {
    const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    return tooltip != nullptr && tooltip->Active;
  }
};

// Where the Details view drew its rows: a point inside the name cell of each.
std::vector<ImVec2> row_points(const NativeQuillmereApp& app) {
  float left = 0;
  for (const ImGuiWindow* window : GImGui->Windows) {
    if (std::strstr(window->Name, "native_file_workspace_manual_pane") != nullptr) left = window->Pos.x;
  }
  std::vector<ImVec2> points;
  for (const float top : app.marquee.file_list_row_tops) points.emplace_back(left + 60, top + 8);
  return points;
}

TEST(ModalDialogs, NothingBehindAModalDialogTakesAKeyOrAClick) {
  quillmere::testing::TempFolder temp;
  const fs::path folder = temp.folder("folder");
  const fs::path sub = temp.folder("folder/sub");
  const fs::path notes = temp.file("folder/notes.txt", "x");
  auto app = testing_support::window_on(folder, temp / "home/.Trash");
  app->icon_textures.upload = nullptr;
  WholeWindowFrames frames;
  const ImVec2 away(-1, -1);
  frames.frame(*app, away);
  frames.frame(*app, away);
  const std::vector<ImVec2> rows = row_points(*app);
  ASSERT_EQ(rows.size(), 2u);  // sub, notes.txt

  app->begin_shortcut_error_dialog(notes, IoError::make(ErrorKind::NotFound, "gone"));
  frames.frame(*app, away);
  // A double-click on the folder behind opens nothing and selects nothing.
  frames.double_click(*app, rows[0]);
  EXPECT_EQ(app->state.current_path, folder);
  EXPECT_TRUE(app->state.selected_paths.empty());
  // No row behind shows its hover text.
  for (int i = 0; i < 45; ++i) frames.frame(*app, rows[1]);
  EXPECT_FALSE(WholeWindowFrames::tooltip_shown());
  // Nor do keys reach it: Select all, type-ahead, Delete, a new tab.
  frames.frame(*app, away, false, {press(Key::A, {.control = true})});
  frames.frame(*app, away, false, {press(Key::N), testing::typed("n")});
  frames.frame(*app, away, false, {press(Key::Delete)});
  frames.frame(*app, away, false, {press(Key::T, {.control = true})});
  EXPECT_TRUE(app->state.selected_paths.empty());
  EXPECT_FALSE(app->file_operation_dialogs.delete_confirmation);
  EXPECT_EQ(app->tab_bar.tabs.size(), 1u);
  ASSERT_TRUE(app->dialogs.shortcut_error_dialog);

  // Closed, the same double-click opens the folder.
  frames.frame(*app, away, false, {press(Key::Enter)});
  EXPECT_FALSE(app->dialogs.shortcut_error_dialog);
  frames.frame(*app, away);
  frames.double_click(*app, rows[0]);
  EXPECT_EQ(app->state.current_path, sub);
}

// Open with grows when an error comes into it: the frame in which it would
// still show its old size, its buttons cut off, is drawn again instead.
TEST(ModalDialogs, ADialogThatGrowsIsDrawnAgainBeforeItIsShown) {
  Window w;
  w.app->system_dialogs.open_with_dialog = NativeOpenWithDialog{.title = "Open with",
                                                                .path = w.notes,
                                                                .applications = {{"Editor", w.temp / "editor.desktop"}},
                                                                .selected_application = w.temp / "editor.desktop",
                                                                .error_text = std::nullopt};
  for (int i = 0; i < 3; ++i) w.driver.frame(*w.app);
  EXPECT_EQ(w.driver.frame(*w.app, {}).held_back, 0);
  w.app->system_dialogs.open_with_dialog->error_text =
      "The application could not be started: it ended at once with status 127, and said nothing more about why.";
  EXPECT_EQ(w.driver.frame(*w.app, {}).held_back, 1);
  EXPECT_EQ(w.driver.frame(*w.app, {}).held_back, 0);
  // Open and Cancel lie inside the window now.
  const ImGuiWindow* dialog = nullptr;
  for (const ImGuiWindow* window : GImGui->Windows) {
    if (std::strstr(window->Name, "###quillmere-dialog-5-") != nullptr) dialog = window;
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_LE(dialog->ContentSizeIdeal.y + dialog->WindowPadding.y * 2 + dialog->TitleBarHeight(), dialog->Size.y);
}

}  // namespace
}  // namespace quillmere::native
