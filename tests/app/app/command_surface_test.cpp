// The command bar and the context menus in a window on a real folder: the
// bar's flags, the Filter, View and More menus and the items' menu driven
// through their accessibility nodes in headless frames, and the actions of
// the navigation folder menus.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/app/window_test_support.h"
#include "app/app_state/git_test_repository.h"
#include "app/preview_details/english_texts.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/file_operations/undo_job.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;

struct Window {
  quillmere::testing::TempFolder temp;
  fs::path docs = temp.folder("docs");
  fs::path zip = temp.file("bundle.zip", "PK");
  fs::path picture = temp.file("photo.png", "x");
  fs::path text = temp.file("notes.txt", "x");
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(temp.path());
  std::vector<std::string> clipboard;

  Window() {
    app->window.write_clipboard_text = [this](const std::string& written) -> Status {
      clipboard.push_back(written);
      return {};
    };
    // No GL here: the bar paints its vector symbols.
    app->icon_textures.upload = nullptr;
  }
  void select(std::vector<fs::path> paths) {
    app->state.clear_selection();
    for (const fs::path& path : paths) app->state.select_path_with_mode(path, NativeSelectionMode::Toggle);
  }
};

TEST(CommandBarAvailability, FlagsFollowTheSelectionAndTheLocation) {
  Window w;
  struct Case {
    const char* name;
    std::function<void(Window&)> set;
    NativeCommandBarAvailability expected;
  } cases[] = {
      {"nothing selected", [](Window&) {}, {.location_is_folder = true}},
      {"one archive",
       [](Window& w) { w.select({w.zip}); },
       {.any_selected = true,
        .single_editable = true,
        .location_is_folder = true,
        .extractable_archive_selected = true}},
      {"one folder",
       [](Window& w) { w.select({w.docs}); },
       {.any_selected = true, .single_editable = true, .location_is_folder = true}},
      {"two items",
       [](Window& w) {
         w.select({w.zip, w.text});
       },
       {.any_selected = true, .location_is_folder = true}},
      {"one item in the Trash",
       [](Window& w) {
         w.app->navigate_trash();
         w.select({w.zip});
       },
       {.any_selected = true}},
      {"a volume on This PC",
       [](Window& w) {
         w.app->navigate_this_pc();
         w.app->volumes.this_pc_volume_roots = {w.docs};
         w.select({w.docs});
       },
       {.any_selected = true, .single_editable = true, .ejectable_volume_selected = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window fresh;
    c.set(fresh);
    const NativeCommandBarAvailability got = fresh.app->command_bar_availability();
    EXPECT_EQ(got.any_selected, c.expected.any_selected);
    EXPECT_EQ(got.single_editable, c.expected.single_editable);
    EXPECT_EQ(got.location_is_folder, c.expected.location_is_folder);
    EXPECT_EQ(got.operation_pending, c.expected.operation_pending);
    EXPECT_EQ(got.extractable_archive_selected, c.expected.extractable_archive_selected);
    EXPECT_EQ(got.ejectable_volume_selected, c.expected.ejectable_volume_selected);
  }
}

TEST(CommandBarAvailability, AFilterHidesAndDeselectsWhatItDrops) {
  Window w;
  w.select({w.picture, w.text, w.docs});
  ASSERT_TRUE(w.app->set_content_filter(NativeContentFilter::Pictures));
  EXPECT_EQ(w.app->state.selected_paths, std::vector<fs::path>{w.picture});
  auto shown = w.app->displayed_entries_view();
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->entries.size(), 1u);
  EXPECT_EQ(shown->entries[0].name, "photo.png");
}

TEST(NavigationFolderMenu, EachRowActsOnItsFolder) {
  Window w;
  // Add to Favorites carries the pin command but adds a favorite.
  ASSERT_TRUE(w.app->run_navigation_folder_menu_command(K::PinToQuickAccess, w.docs));
  EXPECT_EQ(w.app->folder_lists.favorite_folders, std::vector<fs::path>{w.docs});
  EXPECT_TRUE(w.app->folder_lists.quick_access_pins.empty());

  w.app->folder_lists.quick_access_pins = {w.docs};
  ASSERT_TRUE(w.app->run_navigation_folder_menu_command(K::UnpinFromQuickAccess, w.docs));
  EXPECT_TRUE(w.app->folder_lists.quick_access_pins.empty());

  ASSERT_TRUE(w.app->run_navigation_folder_menu_command(K::CopyAsPath, w.docs));
  EXPECT_EQ(w.clipboard, std::vector<std::string>{"\"" + w.docs.string() + "\""});

  ASSERT_TRUE(w.app->run_navigation_folder_menu_command(K::Delete, w.docs));
  ASSERT_TRUE(w.app->file_operation_dialogs.delete_confirmation);
  EXPECT_EQ(w.app->file_operation_dialogs.delete_confirmation->paths, std::vector<fs::path>{w.docs});
  EXPECT_FALSE(w.app->file_operation_dialogs.delete_confirmation->permanent);

  ASSERT_TRUE(w.app->run_navigation_folder_menu_command(K::NewFolder, w.docs));
  EXPECT_EQ(w.app->state.current_path, w.docs);
  EXPECT_TRUE(fs::is_directory(w.docs / "New folder"));
  EXPECT_EQ(w.app->status.status_message, "New folder created in docs.");

  // A row of something that is no folder (or no longer one) fails.
  const Status refused = w.app->run_navigation_folder_menu_command(K::Delete, w.text);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "delete from navigation requires a folder");
  const Status gone = w.app->run_navigation_folder_menu_command(K::PinToQuickAccess, w.temp.path() / "gone");
  EXPECT_FALSE(gone);
}

// Headless frames of the top panel and the file view.
class CommandSurfaceFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // A frame of the top panel and the items' menu, with the frame's input
  // events; what the panel and the menu leave of them is `left_events`.
  std::vector<NativeQuillmereCommand> frame(NativeQuillmereApp& app, bool items_menu_click = false,
                                            shell::InputEventList events = {}) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1400, 800});
    io.MousePos = pointer;
    native_accessibility_tree().set_active(true);  // read as assistive technology reads it
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    testing::RecordingFrame shell_frame;
    shell_frame.list = std::move(events);
    std::vector<NativeQuillmereCommand> raised;
    app.show_top_panel(shell_frame, raised);
    ImGui::Begin("content");
    app.show_context_menu_for_response(items_menu_click, raised);
    ImGui::End();
    ImGui::Render();
    left_events = std::move(shell_frame.list);
    return raised;
  }
  // A frame with one key pressed.
  std::vector<NativeQuillmereCommand> key_frame(NativeQuillmereApp& app, shell::Key key,
                                                shell::Modifiers modifiers = {}) {
    return frame(app, false, {testing::press(key, modifiers), testing::release(key, modifiers)});
  }
  // What the window's shortcuts make of the keys the frame left.
  std::optional<NativeQuillmereCommand> window_shortcut(NativeQuillmereApp& app) {
    std::vector<std::string> list_typeahead;
    std::optional<std::string> tree_typeahead;
    const std::optional<NativeQuillmereCommand> command =
        app.handle_keyboard_shortcuts_with_context(left_events, {}, list_typeahead, tree_typeahead);
    EXPECT_TRUE(list_typeahead.empty()) << list_typeahead.front();
    return command;
  }
  shell::InputEventList left_events;
  ImVec2 pointer{-1, -1};
  // The middle of row `k` of the open menu (4 points of margin, rows of 24
  // with 1 between).
  static ImVec2 open_menu_row(int k) {
    for (ImGuiWindow* window : GImGui->Windows) {
      if ((window->Flags & ImGuiWindowFlags_Popup) && window->Active) {
        return ImVec2(window->Pos.x + 60, window->Pos.y + 4 + 25 * static_cast<float>(k) + 12);
      }
    }
    ADD_FAILURE() << "no menu is open";
    return ImVec2(-1, -1);
  }

  // A frame of the column-header menu of `key` alone, with a key pressed.
  void column_menu_frame(NativeQuillmereApp& app, NativeDetailsColumnKey key, bool open = false,
                         std::optional<shell::Key> pressed = std::nullopt) {
    quillmere::testing::prepare_headless_toolkit_io({1400, 800});
    native_accessibility_tree().set_active(true);  // read as assistive technology reads it
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    shell::InputEventList events;
    if (pressed) events.push_back(testing::press(*pressed));
    app.take_command_surface_keys_before_drawing(events);
    ImGui::Begin("header");
    ImGui::PushID(static_cast<int>(key));
    app.show_details_column_context_menu_for_response(open, key);
    ImGui::PopID();
    ImGui::End();
    ImGui::Render();
  }
  static const NativeAccessibilityNode* node_with_role(const std::string& label, NativeAccessibilityRole role) {
    for (const auto& node : native_accessibility_tree().nodes()) {
      if (node.label == label && node.role == role) return &node;
    }
    return nullptr;
  }

  static const NativeAccessibilityNode* node_labelled(const std::string& label) {
    for (const auto& node : native_accessibility_tree().nodes()) {
      if (node.label == label) return &node;
    }
    return nullptr;
  }
  static const NativeAccessibilityNode* menu_item(const std::string& label) {
    for (const auto& node : native_accessibility_tree().nodes()) {
      if (node.label == label && node.role == NativeAccessibilityRole::MenuItem) return &node;
    }
    return nullptr;
  }
  // The identifier, or else the label, of the node that has the keyboard.
  static std::string focused() {
    for (const auto& node : native_accessibility_tree().nodes()) {
      if (node.focused) return node.identifier.empty() ? node.label : node.identifier;
    }
    return "";
  }
  static void click(const NativeAccessibilityNode* node) {
    ASSERT_NE(node, nullptr);
    native_accessibility_tree().submit({node->id, NativeAccessibilityAction::Click, {}});
  }
};

TEST_F(CommandSurfaceFrames, TheBarsButtonsCarryTheirIdentifiersAndRaiseTheirCommands) {
  Window w;
  frame(*w.app);
  NativeAccessibilityTree& tree = native_accessibility_tree();
  for (const char* id :
       {"command-bar-Command-Some(NewFolder)", "command-bar-Command-Some(Cut)", "command-bar-Command-Some(Delete)",
        "command-bar-ViewMenu-None", "command-bar-FilterMenu-None", "command-bar-MoreMenu-None"}) {
    EXPECT_NE(tree.find_by_identifier(id), nullptr) << id;
  }
  EXPECT_FALSE(tree.find_by_identifier("command-bar-Command-Some(Cut)")->enabled);
  EXPECT_EQ(tree.find_by_identifier("command-bar-MoreMenu-None")->label, "More commands");
  // A disabled button raises nothing; New does.
  click(tree.find_by_identifier("command-bar-Command-Some(Cut)"));
  EXPECT_TRUE(frame(*w.app).empty());
  click(tree.find_by_identifier("command-bar-Command-Some(NewFolder)"));
  EXPECT_EQ(frame(*w.app), std::vector<NativeQuillmereCommand>{K::NewFolder});
}

// The title bar's arrows follow the undo history: enabled with an entry to
// replay (its hover text naming it), disabled while a dialog holds the
// window, and a click raises the command.
TEST_F(CommandSurfaceFrames, TheTitleBarsUndoAndRedoFollowTheHistory) {
  Window w;
  NativeAccessibilityTree& tree = native_accessibility_tree();
  frame(*w.app);
  ASSERT_NE(tree.find_by_identifier("tab-bar-undo"), nullptr);
  EXPECT_FALSE(tree.find_by_identifier("tab-bar-undo")->enabled);
  EXPECT_FALSE(tree.find_by_identifier("tab-bar-redo")->enabled);

  w.app->undo.undo_history.record(UndoEntry{{UndoMoveStep{w.text, w.docs / "notes.txt"}}, 1, UndoKind::Move});
  frame(*w.app);
  EXPECT_TRUE(tree.find_by_identifier("tab-bar-undo")->enabled);
  EXPECT_FALSE(tree.find_by_identifier("tab-bar-redo")->enabled);
  click(tree.find_by_identifier("tab-bar-undo"));
  EXPECT_EQ(frame(*w.app), std::vector<NativeQuillmereCommand>{K::Undo});

  const NativeUndoButtonState undo = native_undo_button_state(w.app->undo.undo_history, false, true);
  EXPECT_EQ(undo.tooltip, "Undo Move 'notes.txt' (Ctrl+Z)");
  EXPECT_EQ(native_undo_button_state(w.app->undo.undo_history, true, false).tooltip, "Nothing to redo");
  // Busy, the entry is still named but cannot run.
  const NativeUndoButtonState busy = native_undo_button_state(w.app->undo.undo_history, false, false);
  EXPECT_FALSE(busy.enabled);
  EXPECT_EQ(busy.tooltip, undo.tooltip);
  w.app->file_operation_dialogs.delete_confirmation.emplace();
  frame(*w.app);
  EXPECT_FALSE(tree.find_by_identifier("tab-bar-undo")->enabled);
}

// The window asks for the bar: the request is used up by one frame, which
// moves the focus region to the bar.
TEST_F(CommandSurfaceFrames, AFocusRequestForTheBarIsUsedOnce) {
  Window w;
  w.app->keyboard_focus.focus_request = NativeFocusRegion::CommandBar;
  frame(*w.app);
  EXPECT_FALSE(w.app->keyboard_focus.focus_request);
  EXPECT_EQ(w.app->keyboard_focus.focus_region, NativeFocusRegion::CommandBar);
}

// F6 gives the bar the keyboard: New keeps it from frame to frame, the
// arrows, Tab, Home and End move it past the disabled buttons without
// wrapping, Enter presses the button; the window makes nothing of those
// keys meanwhile (its Enter would open the selection).
TEST_F(CommandSurfaceFrames, TheBarKeepsTheKeyboardOnAButton) {
  using Key = shell::Key;
  Window w;
  w.select({w.text});
  w.app->set_focus_region(NativeFocusRegion::CommandBar);
  frame(*w.app);
  EXPECT_EQ(focused(), "command-bar-Command-Some(NewFolder)");
  frame(*w.app);
  EXPECT_EQ(focused(), "command-bar-Command-Some(NewFolder)");
  w.select({});
  // Nothing selected: Cut and Copy are disabled, Paste comes next.
  const struct Step {
    Key key;
    shell::Modifiers modifiers;
    const char* to;
  } steps[] = {
      {Key::Right, {}, "command-bar-Command-Some(Paste)"},
      {Key::Right, {}, "command-bar-ViewMenu-None"},
      {Key::Left, {}, "command-bar-Command-Some(Paste)"},
      {Key::Tab, {.shift = true}, "command-bar-Command-Some(NewFolder)"},
      {Key::Left, {}, "command-bar-Command-Some(NewFolder)"},
      {Key::Tab, {}, "command-bar-Command-Some(Paste)"},
      {Key::End, {}, "command-bar-MoreMenu-None"},
      {Key::Right, {}, "command-bar-MoreMenu-None"},
      {Key::Up, {}, "command-bar-MoreMenu-None"},
      {Key::Home, {}, "command-bar-Command-Some(NewFolder)"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.to);
    EXPECT_TRUE(key_frame(*w.app, step.key, step.modifiers).empty());
    EXPECT_EQ(focused(), step.to);
    EXPECT_EQ(window_shortcut(*w.app), std::nullopt);
  }
  w.select({w.text});
  EXPECT_EQ(key_frame(*w.app, Key::Enter), std::vector<NativeQuillmereCommand>{K::NewFolder});
  EXPECT_EQ(window_shortcut(*w.app), std::nullopt);
  EXPECT_EQ(key_frame(*w.app, Key::Space), std::vector<NativeQuillmereCommand>{K::NewFolder});
  // A button that became disabled hands the keyboard on.
  key_frame(*w.app, Key::Right);
  EXPECT_EQ(focused(), "command-bar-Command-Some(Cut)");
  w.select({});
  frame(*w.app);
  EXPECT_EQ(focused(), "command-bar-Command-Some(Paste)");
}

// Enter on View opens its menu on its first row; Down moves, Enter picks
// and closes it, and the keyboard is back on View. Down opens a menu too.
TEST_F(CommandSurfaceFrames, AMenuOpenedFromTheKeyboardIsWalkedAndPicked) {
  using Key = shell::Key;
  Window w;
  w.app->set_focus_region(NativeFocusRegion::CommandBar);
  frame(*w.app);
  key_frame(*w.app, Key::Right);
  key_frame(*w.app, Key::Right);
  ASSERT_EQ(focused(), "command-bar-ViewMenu-None");
  EXPECT_TRUE(key_frame(*w.app, Key::Enter).empty());
  frame(*w.app);
  EXPECT_EQ(focused(), "Extra large icons");
  key_frame(*w.app, Key::Down);
  EXPECT_EQ(focused(), "Large icons");
  key_frame(*w.app, Key::Down);
  EXPECT_EQ(focused(), "Medium icons");
  EXPECT_EQ(window_shortcut(*w.app), std::nullopt);
  EXPECT_EQ(key_frame(*w.app, Key::Enter), std::vector<NativeQuillmereCommand>{K::SetMediumIconsView});
  frame(*w.app);
  EXPECT_EQ(node_labelled("Medium icons"), nullptr);
  EXPECT_EQ(focused(), "command-bar-ViewMenu-None");

  // Down on Filter; Up from the first row wraps to the last.
  key_frame(*w.app, Key::Right);
  key_frame(*w.app, Key::Down);
  frame(*w.app);
  EXPECT_EQ(focused(), "All");
  key_frame(*w.app, Key::Up);
  EXPECT_EQ(focused(), "Other");
  key_frame(*w.app, Key::Up);
  key_frame(*w.app, Key::Up);
  EXPECT_EQ(focused(), "Archives");
  key_frame(*w.app, Key::Enter);
  EXPECT_EQ(w.app->file_view.content_filter, NativeContentFilter::Archives);
}

// The pointer and the keys share one highlight: the pointer moving onto a
// row takes it there and the keys go on from it; moving off the rows it
// leaves none for Enter to pick.
TEST_F(CommandSurfaceFrames, ThePointerAndTheKeysShareOneHighlight) {
  using Key = shell::Key;
  Window w;
  frame(*w.app);
  click(native_accessibility_tree().find_by_identifier("command-bar-FilterMenu-None"));
  frame(*w.app);
  frame(*w.app);
  key_frame(*w.app, Key::Down);
  EXPECT_EQ(focused(), "All");
  pointer = open_menu_row(4);
  frame(*w.app);
  frame(*w.app);
  EXPECT_EQ(focused(), "Archives");
  key_frame(*w.app, Key::Down);
  EXPECT_EQ(focused(), "Source code");
  // Resting there, the pointer leaves the keyboard's row alone.
  frame(*w.app);
  EXPECT_EQ(focused(), "Source code");
  pointer = ImVec2(1300, 700);
  frame(*w.app);
  frame(*w.app);
  EXPECT_EQ(focused(), "");
  key_frame(*w.app, Key::Enter);
  EXPECT_EQ(w.app->file_view.content_filter, NativeContentFilter::All);
  EXPECT_NE(node_labelled("Archives"), nullptr);
}

// In the items' menu the arrows walk the strip and the rows, the disabled
// ones skipped, and Enter picks; nothing of it (a letter neither) reaches
// the view behind, whose Down would move the selection.
TEST_F(CommandSurfaceFrames, TheItemsMenuIsWalkedWithTheArrows) {
  using Key = shell::Key;
  Window w;
  w.select({w.text});
  frame(*w.app, true);
  ASSERT_NE(menu_item("Paste"), nullptr);
  EXPECT_EQ(focused(), "");
  key_frame(*w.app, Key::Down);
  EXPECT_EQ(focused(), "Cut");
  EXPECT_EQ(window_shortcut(*w.app), std::nullopt);
  key_frame(*w.app, Key::Right);
  EXPECT_EQ(focused(), "Copy");
  key_frame(*w.app, Key::Down);
  EXPECT_EQ(focused(), "New folder");
  frame(*w.app, false, {testing::typed("n")});
  EXPECT_EQ(window_shortcut(*w.app), std::nullopt);
  key_frame(*w.app, Key::Up);
  EXPECT_EQ(focused(), "Cut");
  key_frame(*w.app, Key::Up);
  EXPECT_EQ(focused(), "Compatibility context menu");
  key_frame(*w.app, Key::Home);
  key_frame(*w.app, Key::Down);
  key_frame(*w.app, Key::Down);
  EXPECT_EQ(focused(), "New Text Document");
  EXPECT_EQ(key_frame(*w.app, Key::Enter), std::vector<NativeQuillmereCommand>{K::NewTextDocument});
  frame(*w.app);
  EXPECT_EQ(menu_item("Paste"), nullptr);
  // Closed, the menu's keys are the window's again.
  key_frame(*w.app, Key::Down);
  EXPECT_NE(window_shortcut(*w.app), std::nullopt);
}

// The pointer, or a text field taking the keyboard, ends the bar's hold:
// the window's keys act again. The rename New starts lies in the items view.
// A dialog that keeps the keyboard has it while it is open.
TEST_F(CommandSurfaceFrames, ThePointerOrATextFieldTakesTheKeyboardFromTheBar) {
  using Key = shell::Key;
  Window w;
  w.select({w.text});
  w.app->set_focus_region(NativeFocusRegion::CommandBar);
  frame(*w.app);
  w.app->handle_ui_command(K::Delete);
  ASSERT_TRUE(w.app->file_operation_dialogs.delete_confirmation);
  EXPECT_TRUE(key_frame(*w.app, Key::Enter).empty());
  EXPECT_EQ(focused(), "");
  w.app->cancel_pending_delete();
  frame(*w.app);
  EXPECT_EQ(focused(), "command-bar-Command-Some(NewFolder)");
  frame(*w.app, false, {testing::button(1, true)});
  EXPECT_EQ(focused(), "");
  key_frame(*w.app, Key::Enter);
  EXPECT_EQ(window_shortcut(*w.app), std::optional<NativeQuillmereCommand>(K::Open));

  w.app->set_focus_region(NativeFocusRegion::CommandBar);
  frame(*w.app);
  const std::vector<NativeQuillmereCommand> raised = key_frame(*w.app, Key::Enter);
  ASSERT_EQ(raised, std::vector<NativeQuillmereCommand>{K::NewFolder});
  w.app->handle_ui_command(raised.front());
  ASSERT_TRUE(w.app->inline_rename.rename);
  frame(*w.app);
  EXPECT_EQ(focused(), "");
  EXPECT_EQ(w.app->keyboard_focus.focus_region, NativeFocusRegion::ItemsView);
}

TEST_F(CommandSurfaceFrames, FilterPicturesAndViewTiles) {
  Window w;
  frame(*w.app);
  click(native_accessibility_tree().find_by_identifier("command-bar-FilterMenu-None"));
  frame(*w.app);
  click(node_labelled("Pictures"));
  frame(*w.app);
  EXPECT_EQ(w.app->file_view.content_filter, NativeContentFilter::Pictures);
  // The menu closed with the pick.
  frame(*w.app);
  EXPECT_EQ(node_labelled("Pictures"), nullptr);

  click(native_accessibility_tree().find_by_identifier("command-bar-ViewMenu-None"));
  frame(*w.app);
  const NativeAccessibilityNode* details = node_labelled("Details");
  ASSERT_NE(details, nullptr);
  EXPECT_TRUE(details->selected);
  click(node_labelled("Tiles"));
  EXPECT_EQ(frame(*w.app), std::vector<NativeQuillmereCommand>{K::SetTilesView});
}

// The View menu's Show boxes act: hidden items show; the Git box is there
// only in a sparse checkout, where it can show something.
TEST_F(CommandSurfaceFrames, TheViewMenusShowBoxesAct) {
  Window w;
  const bool hidden = w.app->folder_options.folder_options_view.show_hidden;
  frame(*w.app);
  click(native_accessibility_tree().find_by_identifier("command-bar-ViewMenu-None"));
  frame(*w.app);
  EXPECT_EQ(node_with_role("Git checkout excluded items", NativeAccessibilityRole::CheckBox), nullptr);
  const NativeAccessibilityNode* box = node_with_role("Hidden items", NativeAccessibilityRole::CheckBox);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->enabled);
  click(box);
  frame(*w.app);
  EXPECT_EQ(w.app->folder_options.folder_options_view.show_hidden, !hidden);
}

// In a sparse checkout the Git box is there once the folder's snapshot has
// come, off at first; ticking it lists the items left out.
TEST_F(CommandSurfaceFrames, TheGitBoxShowsTheItemsASparseCheckoutLeftOut) {
  SKIP_WITHOUT_GIT();
  quillmere::testing::TempFolder temp;
  const fs::path repo = testing::git_fixture::skip_worktree_repository(temp);
  auto app = testing::app_on(repo);
  app->icon_textures.upload = nullptr;
  bool arrived = false;
  for (int i = 0; i < 1000 && !arrived; ++i) {
    arrived = app->take_git_checkout_excluded_snapshot();
    if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(arrived);
  frame(*app);
  click(native_accessibility_tree().find_by_identifier("command-bar-ViewMenu-None"));
  frame(*app);
  const NativeAccessibilityNode* box = node_with_role("Git checkout excluded items", NativeAccessibilityRole::CheckBox);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->enabled);
  EXPECT_FALSE(box->selected);
  click(box);
  frame(*app);
  EXPECT_TRUE(app->folder_options.folder_options_view.show_git_checkout_excluded);
  EXPECT_TRUE(app->entry_is_git_checkout_excluded(repo / "docs"));
  click(native_accessibility_tree().find_by_identifier("command-bar-ViewMenu-None"));
  frame(*app);
  box = node_with_role("Git checkout excluded items", NativeAccessibilityRole::CheckBox);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->selected);
}

TEST_F(CommandSurfaceFrames, MoreRowsThatCannotActAreDisabled) {
  Window w;
  w.select({w.text});
  frame(*w.app);
  click(native_accessibility_tree().find_by_identifier("command-bar-MoreMenu-None"));
  frame(*w.app);
  ASSERT_NE(menu_item("Open"), nullptr);
  EXPECT_TRUE(menu_item("Open")->enabled);
  EXPECT_TRUE(menu_item("Refresh")->enabled);
  EXPECT_FALSE(menu_item("Cancel")->enabled);
  EXPECT_EQ(menu_item("Open With")->enabled, !w.app->command_waits_for_feature(K::OpenWith));
}

TEST_F(CommandSurfaceFrames, TheItemsMenuRaisesItsRowsCommands) {
  Window w;
  w.select({w.text});
  frame(*w.app, true);
  // The strip's Copy and the list's Paste.
  const NativeAccessibilityNode* copy = menu_item("Copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->enabled);
  ASSERT_NE(menu_item("Paste"), nullptr);
  EXPECT_NE(menu_item("Compatibility context menu"), nullptr);
  click(copy);
  EXPECT_EQ(frame(*w.app), std::vector<NativeQuillmereCommand>{K::Copy});
  // It closed with the pick; opened on empty space it offers Paste.
  w.select({});
  frame(*w.app, true);
  EXPECT_FALSE(menu_item("Copy")->enabled);
  click(menu_item("Paste"));
  EXPECT_EQ(frame(*w.app), std::vector<NativeQuillmereCommand>{K::Paste});
}

TEST_F(CommandSurfaceFrames, TheColumnMenuHidesAColumnAndMovesItsOwn) {
  using C = NativeDetailsColumnKey;
  using R = NativeAccessibilityRole;
  Window w;
  column_menu_frame(*w.app, C::Type, true);
  const NativeAccessibilityNode* name = node_with_role("Name", R::CheckBox);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->selected);
  EXPECT_FALSE(name->enabled);
  ASSERT_NE(node_with_role("Move left", R::MenuItem), nullptr);
  ASSERT_NE(node_with_role("Move right", R::MenuItem), nullptr);
  // Clearing Size hides it and closes the menu.
  const NativeAccessibilityNode* size = node_with_role("Size", R::CheckBox);
  ASSERT_NE(size, nullptr);
  EXPECT_TRUE(size->selected);
  click(size);
  column_menu_frame(*w.app, C::Type);
  EXPECT_FALSE(w.app->details_columns.details_column_visibility.size);
  column_menu_frame(*w.app, C::Type);
  EXPECT_EQ(node_with_role("Size", R::CheckBox), nullptr);
  // Move left acts on the column the menu was opened on.
  column_menu_frame(*w.app, C::Type, true);
  click(node_with_role("Move left", R::MenuItem));
  column_menu_frame(*w.app, C::Type);
  const std::array<C, 4> moved{C::Name, C::Type, C::DateModified, C::Size};
  EXPECT_EQ(w.app->details_columns.details_column_order.columns, moved);

  // From the keyboard: the heading and the inert Name are passed over.
  column_menu_frame(*w.app, C::Type, true);
  column_menu_frame(*w.app, C::Type, false, shell::Key::Down);
  EXPECT_EQ(focused(), "Date modified");
  column_menu_frame(*w.app, C::Type, false, shell::Key::Up);
  EXPECT_EQ(focused(), "Move right");
  column_menu_frame(*w.app, C::Type, false, shell::Key::Up);
  column_menu_frame(*w.app, C::Type, false, shell::Key::Up);
  EXPECT_EQ(focused(), "Size");
  column_menu_frame(*w.app, C::Type, false, shell::Key::Space);
  EXPECT_TRUE(w.app->details_columns.details_column_visibility.size);
}

// On This PC a mounted volume's menu has Eject right after Pin (Unpin when
// the volume is pinned), and Eject raises its command; a folder that is no
// volume gets none.
TEST_F(CommandSurfaceFrames, AVolumeOnThisPcOffersEjectAfterItsPin) {
  struct Case {
    const char* name;
    bool pinned;
    bool volume;
    const char* pin_row;
  } cases[] = {
      {"a mounted volume", false, true, "Pin to Quick access"},
      {"a pinned volume", true, true, "Unpin from Quick access"},
      {"a folder that is no volume", false, false, "Pin to Quick access"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    w.app->navigate_this_pc();
    w.app->volumes.this_pc_volume_roots = {c.volume ? w.docs : w.temp.path() / "elsewhere"};
    if (c.pinned) w.app->folder_lists.quick_access_pins = {w.docs};
    w.select({w.docs});
    frame(*w.app, true);
    std::vector<std::string> rows;
    for (const auto& node : native_accessibility_tree().nodes()) {
      if (node.role == NativeAccessibilityRole::MenuItem) rows.push_back(node.label);
    }
    const auto pin = std::find(rows.begin(), rows.end(), c.pin_row);
    ASSERT_NE(pin, rows.end());
    EXPECT_TRUE(menu_item(c.pin_row)->enabled);
    // A folder on the disk, though no entry of a listed folder.
    EXPECT_TRUE(menu_item("Open in new tab")->enabled);
    if (!c.volume) {
      EXPECT_EQ(menu_item("Eject"), nullptr);
      continue;
    }
    ASSERT_NE(pin + 1, rows.end());
    EXPECT_EQ(*(pin + 1), "Eject");
    EXPECT_TRUE(menu_item("Eject")->enabled);
    click(menu_item("Eject"));
    EXPECT_EQ(frame(*w.app), std::vector<NativeQuillmereCommand>{K::EjectDrive});
  }
}

// The menu was opened on a file that is deleted before a row is picked:
// the row's command reports that the item is gone and changes nothing.
TEST_F(CommandSurfaceFrames, AnItemThatVanishesBeforeThePick) {
  struct Case {
    const char* row;
    NativeQuillmereCommand command;
    std::string error;
  } cases[] = {
      {"Share", K::Share, "“notes.txt” can't be found. It may have been moved or deleted."},
      {"Open", K::Open, "“notes.txt” can't be found. It may have been moved or deleted."},
      {"Move to Trash", K::Delete, "“notes.txt” can't be found. It may have been moved or deleted."},
      {"Compress to ZIP file", K::CompressToZip, "“notes.txt” can't be found. It may have been moved or deleted."},
      {"Properties", K::Properties, "“notes.txt” can't be found. It may have been moved or deleted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Window w;
    w.select({w.text});
    frame(*w.app, true);
    fs::remove(w.text);
    click(menu_item(c.row));
    const std::vector<NativeQuillmereCommand> raised = frame(*w.app);
    ASSERT_EQ(raised, std::vector<NativeQuillmereCommand>{c.command});
    w.app->handle_ui_command(raised.front());
    // A delete asks first; the answer finds nothing to delete.
    if (w.app->file_operation_dialogs.delete_confirmation) {
      EXPECT_FALSE(w.app->confirm_pending_delete());
    }
    ASSERT_TRUE(w.app->status.error_message) << "no error";
    EXPECT_EQ(w.app->status.error_message->rfind(c.error, 0), 0u) << *w.app->status.error_message;
    // Nothing queued, nothing made beside the three items left.
    EXPECT_EQ(w.app->state.open_operation_count(), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(w.temp.path()), fs::directory_iterator()), 3);
  }
}

// Escape closes an open menu, the items' or the bar's, and cancels nothing
// behind it; with no menu open it is the window's Cancel again.
TEST_F(CommandSurfaceFrames, EscapeClosesAnOpenMenu) {
  Window w;
  const auto escape = [&] {
    shell::InputEventList events{testing::press(shell::Key::Escape)};
    std::vector<std::string> list_typeahead;
    std::optional<std::string> tree_typeahead;
    return w.app->handle_keyboard_shortcuts_with_context(events, {}, list_typeahead, tree_typeahead);
  };
  frame(*w.app, true);
  ASSERT_NE(menu_item("Paste"), nullptr);
  EXPECT_EQ(escape(), std::nullopt);
  frame(*w.app);
  EXPECT_EQ(menu_item("Paste"), nullptr);

  click(native_accessibility_tree().find_by_identifier("command-bar-FilterMenu-None"));
  frame(*w.app);
  ASSERT_NE(node_labelled("Pictures"), nullptr);
  EXPECT_EQ(escape(), std::nullopt);
  frame(*w.app);
  EXPECT_EQ(node_labelled("Pictures"), nullptr);

  EXPECT_EQ(escape(), std::optional<NativeQuillmereCommand>(K::CancelLatestPending));
}

// While a menu the pointer opened is open, the window's shortcuts act on
// nothing behind it; once Escape closed it they act again.
TEST_F(CommandSurfaceFrames, ShortcutsWaitWhileAMenuIsOpen) {
  Window w;
  const shell::Modifiers control{.control = true};
  const auto key = [&](shell::Key pressed, shell::Modifiers modifiers) {
    shell::InputEventList events{testing::press(pressed, modifiers)};
    std::vector<std::string> list_typeahead;
    std::optional<std::string> tree_typeahead;
    const auto command = w.app->handle_keyboard_shortcuts_with_context(events, {.modifiers = modifiers},
                                                                        list_typeahead, tree_typeahead);
    EXPECT_TRUE(events.empty());
    return command;
  };
  frame(*w.app, true);
  ASSERT_NE(menu_item("Paste"), nullptr);
  for (const auto& [pressed, modifiers] : {std::pair{shell::Key::C, control}, std::pair{shell::Key::A, control},
                                          std::pair{shell::Key::Delete, shell::Modifiers{}},
                                          std::pair{shell::Key::F2, shell::Modifiers{}}}) {
    EXPECT_EQ(key(pressed, modifiers), std::nullopt) << static_cast<int>(pressed);
  }
  frame(*w.app);
  EXPECT_NE(menu_item("Paste"), nullptr);
  EXPECT_EQ(key(shell::Key::Escape, {}), std::nullopt);
  frame(*w.app);
  EXPECT_EQ(menu_item("Paste"), nullptr);
  EXPECT_EQ(key(shell::Key::A, control), std::optional<NativeQuillmereCommand>(K::SelectAll));
}

TEST_F(CommandSurfaceFrames, TheTrashHasItsOwnMenu) {
  Window w;
  w.app->trash_folder = w.temp.folder("trash");
  w.app->navigate_trash();
  frame(*w.app, true);
  EXPECT_NE(menu_item("Empty Trash"), nullptr);
  EXPECT_EQ(menu_item("New folder"), nullptr);
}

// A secondary click on the empty Trash's listing opens its menu: seven
// rows, Restore all and Empty Trash disabled, Refresh enabled.
TEST_F(CommandSurfaceFrames, TheEmptyTrashOpensItsMenuToo) {
  Window w;
  w.app->trash_folder = w.temp.folder("trash");
  w.app->navigate_trash();
  const auto workspace_frame = [&](bool right_down) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1400, 800});
    io.MousePos = ImVec2(600, 400);
    io.MouseDown[1] = right_down;
    native_accessibility_tree().set_active(true);  // read as assistive technology reads it
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    std::vector<NativeQuillmereCommand> raised;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##contents", nullptr, ImGuiWindowFlags_NoDecoration);
    w.app->show_file_workspace(raised);
    ImGui::End();
    ImGui::Render();
  };
  for (const bool down : {false, true, false, false}) workspace_frame(down);
  std::size_t rows = 0;
  for (const auto& node : native_accessibility_tree().nodes()) rows += node.role == NativeAccessibilityRole::MenuItem;
  EXPECT_EQ(rows, 7u);
  ASSERT_NE(menu_item("Empty Trash"), nullptr);
  EXPECT_FALSE(menu_item("Empty Trash")->enabled);
  EXPECT_FALSE(menu_item("Restore all items")->enabled);
  EXPECT_TRUE(menu_item("Refresh")->enabled);
}

}  // namespace
}  // namespace quillmere::native
