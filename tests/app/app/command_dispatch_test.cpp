// The one path of every command: what each does to a window on a real
// folder, the errors it shows, the outcome it hands the window, and the list
// of commands that still wait for their feature (docs/commands.md).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "app/app/window_test_support.h"
#include "core/support/temp_folder.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;
using Paths = std::vector<fs::path>;

// A window on a folder with two files and a folder, whose clipboard and new
// windows are recorded.
struct Window {
  // Members are built in this order, so docs, a.txt and the quoted file are on disk before app_on
  // gets the folder. They go in reverse, the app before temp.
  quillmere::testing::TempFolder temp;
  fs::path docs = temp.folder("docs");
  fs::path a = temp.file("a.txt", "a");
  // The quotes in the name make Copy as path show how it escapes them.
  fs::path b = temp.file("b \"quoted\".txt", "b");
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(temp.path());
  std::vector<std::string> clipboard;
  // new_windows and new_window_positions grow together, so entry i of both describes the same
  // request. A null position means the window was asked for without one.
  Paths new_windows;
  std::vector<std::optional<std::pair<int, int>>> new_window_positions;

  // Recorders that report success replace the callbacks for the clipboard and new windows. They
  // capture this, so a Window must stay where it was built; moving it would leave them writing to
  // the old object.
  Window() {
    app->window.write_clipboard_text = [this](const std::string& text) -> Status {
      clipboard.push_back(text);
      return {};
    };
    app->window.open_new_window = [this](const fs::path& folder, std::optional<std::pair<int, int>> at) -> Status {
      new_windows.push_back(folder);
      new_window_positions.push_back(at);
      return {};
    };
  }
};

// One row of a command table. A null before means the command meets the window as built; a null
// check leaves the error line as the sole expectation.
struct Case {
  const char* name;
  std::function<void(Window&)> before;
  NativeQuillmereCommand command;
  // The error line afterwards (none: cleared).
  std::optional<std::string> error;
  std::function<void(Window&)> check;
};

// Builds a new Window for the row, so no tab, selection or clipboard carries over from the row
// before. An ASSERT that fails in before or check returns from that lambda alone; the steps after
// it here still run.
void run(const Case& c) {
  SCOPED_TRACE(c.name);
  Window w;
  // Seeded so that a row expecting nullopt shows the command clearing the line; on an empty line
  // it would pass even if the command left old errors alone.
  w.app->status.error_message = "an earlier error";
  if (c.before) c.before(w);
  // Here a failure ends up as text in the error line, whereas perform_command, used further down,
  // hands it back as a Result.
  w.app->handle_ui_command(c.command);
  EXPECT_EQ(w.app->status.error_message, c.error);
  if (c.check) c.check(w);
}

std::string status_of(const Window& w) { return w.app->status.status_message.value_or("<none>"); }

TEST(CommandDispatch, NavigationWindowsAndTheTheme) {
  const Case cases[] = {
      {"Back without history", nullptr, K::Back, "no back navigation history", nullptr},
      {"Open with nothing chosen", nullptr, K::Open, "no selected file for open command", nullptr},
      {"Open a folder", [](Window& w) { w.app->state.select_path_with_mode(w.docs, NativeSelectionMode::Replace); },
       K::Open, std::nullopt,
       [](Window& w) {
         EXPECT_EQ(w.app->state.current_path, w.docs);
         EXPECT_EQ(status_of(w), native_format_text("status.opened", {{"name", "docs"}}));
         EXPECT_TRUE(w.new_windows.empty());
       }},
      {"Up then Back", [](Window& w) { ASSERT_TRUE(w.app->navigate_to_with_history(w.docs)); }, K::Up, std::nullopt,
       [](Window& w) { EXPECT_EQ(w.app->state.current_path, w.temp.path()); }},
      {"New window on the folder shown", nullptr, K::NewWindow, std::nullopt,
       [](Window& w) {
         EXPECT_EQ(w.new_windows, Paths{w.temp.path()});
         EXPECT_EQ(status_of(w),
                   native_format_text("status.new_window_requested", {{"name", w.temp.path().filename().string()}}));
         // The shell told no position: the new window is centred.
         EXPECT_EQ(w.new_window_positions, (std::vector<std::optional<std::pair<int, int>>>{std::nullopt}));
       }},
      {"A new window opens down and right of the one that made it",
       [](Window& w) {
         // The app learns where its window stands from the frame, so one pass of run_frame_logic
         // with a reported position has to come before the command.
         testing::RecordingFrame frame;
         frame.reported_position = std::pair(300, 200);
         w.app->run_frame_logic(frame);
       },
       K::NewWindow, std::nullopt,
       [](Window& w) {
         // 32 is added to both coordinates: 300 + 32 = 332 and 200 + 32 = 232.
         EXPECT_EQ(w.new_window_positions, (std::vector<std::optional<std::pair<int, int>>>{std::pair(332, 232)}));
       }},
      {"A selected folder in a new window",
       [](Window& w) { w.app->state.select_path_with_mode(w.docs, NativeSelectionMode::Replace); }, K::OpenInNewWindow,
       std::nullopt, [](Window& w) { EXPECT_EQ(w.new_windows, Paths{w.docs}); }},
      {"A file in a new window",
       [](Window& w) { w.app->state.select_path_with_mode(w.a, NativeSelectionMode::Replace); }, K::OpenInNewWindow,
       "selected item is not a folder", [](Window& w) { EXPECT_TRUE(w.new_windows.empty()); }},
      {"Two items in a new window",
       [](Window& w) {
         // One of the two is a folder, yet the count decides: the command asks for exactly one
         // rather than picking docs.
         w.app->state.select_paths({w.a, w.docs});
       },
       K::OpenInNewWindow, "select exactly one folder to open in a new tab or window", nullptr},
      {"Close the window", nullptr, K::CloseWindow, std::nullopt,
       [](Window& w) {
         EXPECT_TRUE(w.app->window.close_requested);
         EXPECT_EQ(status_of(w), native_text("status.close_window_requested"));
       }},
      {"Full screen", nullptr, K::ToggleFullscreen, std::nullopt,
       [](Window& w) {
         // No frame runs between the two commands, so the second toggle turns the request from
         // true to false on the app's own record, without waiting for the shell to carry out the
         // first.
         EXPECT_EQ(w.app->window.fullscreen_request, true);
         EXPECT_EQ(status_of(w), native_text("status.full_screen_requested"));
         w.app->handle_ui_command(K::ToggleFullscreen);
         EXPECT_EQ(w.app->window.fullscreen_request, false);
         EXPECT_EQ(status_of(w), native_text("status.windowed_mode_requested"));
       }},
      {"The theme from high contrast",
       [](Window& w) { w.app->theme.theme_mode = NativeWindows11ThemeMode::HighContrast; }, K::ToggleThemeMode,
       std::nullopt,
       [](Window& w) {
         EXPECT_EQ(w.app->theme.theme_mode, NativeWindows11ThemeMode::Dark);
         // An ASSERT because the next line reads through the optional; with no toast the check
         // stops here.
         ASSERT_TRUE(w.app->status.toast);
         EXPECT_EQ(w.app->status.toast->first, native_text("status.theme_changed"));
         w.app->handle_ui_command(K::ToggleThemeMode);
         EXPECT_EQ(w.app->theme.theme_mode, NativeWindows11ThemeMode::Light);
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST(CommandDispatch, TabsTheAddressBarAndTheSearchBox) {
  const Case cases[] = {
      {"A new tab becomes the active one", nullptr, K::NewTab, std::nullopt,
       [](Window& w) {
         ASSERT_EQ(w.app->tab_bar.tabs.size(), 2u);
         EXPECT_EQ(w.app->tab_bar.active_tab_id, w.app->tab_bar.tabs.back().id);
         EXPECT_EQ(status_of(w), native_text("status.new_tab_opened"));
       }},
      {"Closing the last tab closes the window", nullptr, K::CloseTab, std::nullopt,
       [](Window& w) {
         // With a single tab there is none to switch to, so the tab stays in the list and the
         // window is asked to close instead.
         EXPECT_TRUE(w.app->window.close_requested);
         EXPECT_EQ(w.app->tab_bar.tabs.size(), 1u);
       }},
      {"Close, then reopen",
       [](Window& w) {
         // The new tab is the active one, so the navigation moves it to docs and leaves the first
         // tab on temp. current_path then tells which of the two is active.
         w.app->open_new_tab();
         ASSERT_TRUE(w.app->navigate_to_with_history(w.docs));
       },
       K::CloseTab, std::nullopt,
       [](Window& w) {
         EXPECT_FALSE(w.app->window.close_requested);
         // Closing the docs tab falls back to the first tab; reopening brings the second back with
         // the folder it showed, not a default one.
         EXPECT_EQ(w.app->state.current_path, w.temp.path());
         w.app->handle_ui_command(K::RestoreClosedTab);
         EXPECT_EQ(w.app->tab_bar.tabs.size(), 2u);
         EXPECT_EQ(w.app->state.current_path, w.docs);
         // run checks the error line once, after CloseTab and before this lambda, so the result of
         // RestoreClosedTab has to be checked here.
         EXPECT_EQ(w.app->status.error_message, std::nullopt);
       }},
      {"Nothing to reopen", nullptr, K::RestoreClosedTab, std::nullopt,
       [](Window& w) { EXPECT_EQ(status_of(w), native_text("status.no_closed_tabs")); }},
      {"Next and previous tab",
       [](Window& w) {
         // The second of two tabs is active, so NextTab has to wrap round to the first, and
         // PreviousTab from the first has to wrap back to the last.
         w.app->open_new_tab();
         ASSERT_TRUE(w.app->navigate_to_with_history(w.docs));
       },
       K::NextTab, std::nullopt,
       [](Window& w) {
         EXPECT_EQ(w.app->state.current_path, w.temp.path());
         w.app->handle_ui_command(K::PreviousTab);
         EXPECT_EQ(w.app->state.current_path, w.docs);
       }},
      {"Tab 2 of one", nullptr, NativeQuillmereCommand::switch_to_tab(2), std::nullopt,
       [](Window& w) {
         // Asking for a tab that is not open gives a status, not an error.
         EXPECT_EQ(status_of(w), native_format_text("status.tab_not_open", {{"number", "2"}}));
       }},
      {"The selected folder in a new tab",
       [](Window& w) { w.app->state.select_path_with_mode(w.docs, NativeSelectionMode::Replace); }, K::OpenInNewTab,
       std::nullopt,
       [](Window& w) {
         EXPECT_EQ(w.app->tab_bar.tabs.size(), 2u);
         EXPECT_EQ(w.app->state.current_path, w.docs);
       }},
      {"A file in a new tab", [](Window& w) { w.app->state.select_path_with_mode(w.a, NativeSelectionMode::Replace); },
       K::OpenInNewTab, "selected item is not a folder", [](Window& w) { EXPECT_EQ(w.app->tab_bar.tabs.size(), 1u); }},
      {"The address bar takes the keyboard", nullptr, K::FocusAddressBar, std::nullopt,
       [](Window& w) {
         // Taking the keyboard starts editing and leaves a focus request, but the list stays shut;
         // the next row opens both.
         EXPECT_TRUE(w.app->address_bar.address_editing);
         EXPECT_TRUE(w.app->address_bar.address_focus_requested);
         EXPECT_FALSE(w.app->address_bar.address_list_open);
       }},
      {"The address bar's list", nullptr, K::ShowAddressBarList, std::nullopt,
       [](Window& w) {
         EXPECT_TRUE(w.app->address_bar.address_editing);
         EXPECT_TRUE(w.app->address_bar.address_list_open);
         EXPECT_FALSE(w.app->address_bar.address_list_items.empty());
       }},
      {"Escape ends the address bar's editing first",
       [](Window& w) {
         // A selection and address editing are both there to cancel. One Cancel ends one of them:
         // the editing goes, a.txt stays selected, and the typed text gives way to the path of the
         // folder shown.
         w.app->state.select_path_with_mode(w.a, NativeSelectionMode::Replace);
         w.app->start_address_editing();
         w.app->address_bar.address_text = "/typed";
       },
       K::CancelLatestPending, std::nullopt,
       [](Window& w) {
         EXPECT_FALSE(w.app->address_bar.address_editing);
         EXPECT_EQ(w.app->address_bar.address_text, native_path_display_text(w.temp.path()));
         EXPECT_EQ(w.app->state.selected_paths, Paths{w.a});
         EXPECT_EQ(status_of(w), native_text("status.address_edit_cancelled"));
       }},
      {"The search box takes the keyboard", nullptr, K::FocusSearchBox, std::nullopt,
       [](Window& w) {
         EXPECT_TRUE(w.app->search_box.search_focus_requested);
         EXPECT_EQ(status_of(w), native_text("status.search_box_focused"));
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST(CommandDispatch, SelectionClipboardTextAndCancel) {
  const Case cases[] = {
      {"Select all", nullptr, K::SelectAll, std::nullopt,
       [](Window& w) {
         EXPECT_EQ(w.app->state.selected_paths.size(), 3u);
         EXPECT_EQ(status_of(w), "3 items selected.");
         // This row sets no keyboard item, so the two focuses have to end on the same one; the
         // next row sets b beforehand and expects focus_path to follow it.
         EXPECT_EQ(w.app->items_view.file_list_keyboard_focus, w.app->state.focus_path);
       }},
      {"Select all keeps the keyboard on its item", [](Window& w) { w.app->items_view.file_list_keyboard_focus = w.b; },
       K::SelectAll, std::nullopt,
       [](Window& w) {
         EXPECT_EQ(w.app->state.selected_paths.size(), 3u);
         EXPECT_EQ(w.app->items_view.file_list_keyboard_focus, w.b);
         EXPECT_EQ(w.app->state.focus_path, w.b);
       }},
      {"Copy as path of the folder shown", nullptr, K::CopyAsPath, std::nullopt,
       [](Window& w) {
         // With nothing selected the command takes the folder shown, and the path goes out wrapped
         // in double quotes.
         EXPECT_EQ(w.clipboard, std::vector<std::string>{"\"" + w.temp.path().string() + "\""});
         EXPECT_EQ(status_of(w), "1 item path copied.");
         ASSERT_TRUE(w.app->status.toast);
         EXPECT_EQ(w.app->status.toast->first, w.clipboard.front() + "\n" + native_text("toast.clipboard.path_copied"));
       }},
      {"Copy as path of two items",
       [](Window& w) {
         // b is given before a, and the copied text has b first too: the paths follow the
         // selection's order, not the alphabet.
         w.app->state.select_paths({w.b, w.a});
       },
       K::CopyAsPath, std::nullopt,
       [](Window& w) {
         const std::string b = w.b.string();
         // Quotes inside a path are escaped with a backslash, so b "quoted".txt is copied as b
         // \"quoted\".txt between its outer quotes. The paths are joined by \r\n with nothing
         // after the last.
         const std::string quoted_b = "\"" + std::regex_replace(b, std::regex("\""), "\\\"") + "\"";
         EXPECT_EQ(w.clipboard, std::vector<std::string>{quoted_b + "\r\n\"" + w.a.string() + "\""});
         EXPECT_EQ(status_of(w), "2 items paths copied.");
       }},
      {"A clipboard that fails",
       [](Window& w) {
         w.app->window.write_clipboard_text = [](const std::string&) -> Status {
           return fail(ErrorKind::Other, "failed to write the clipboard");
         };
       },
       K::CopyAsPath, "failed to write the clipboard", nullptr},
      {"Cancel clears the selection and leaves the keyboard on its item",
       [](Window& w) {
         w.app->state.select_paths({w.a});
         w.app->items_view.file_list_keyboard_focus = w.a;
       },
       K::CancelLatestPending, std::nullopt,
       [](Window& w) {
         EXPECT_TRUE(w.app->state.selected_paths.empty());
         EXPECT_EQ(w.app->items_view.file_list_keyboard_focus, w.a);
         EXPECT_EQ(status_of(w), native_text("status.selection_cleared"));
       }},
      {"Cancel drops a cut before the selection",
       [](Window& w) {
         w.app->state.select_paths({w.a});
         // A payload with DropEffect::Move is a cut. With a selection there too, the first Cancel
         // drops the cut and keeps a.txt selected.
         w.app->state.clipboard = ClipboardPayload{{"file:///x"}, DropEffect::Move};
       },
       K::CancelLatestPending, std::nullopt,
       [](Window& w) {
         EXPECT_FALSE(w.app->state.clipboard);
         EXPECT_EQ(w.app->state.selected_paths, Paths{w.a});
         EXPECT_EQ(status_of(w), native_text("status.cut_cancelled"));
       }},
      {"Cancel with nothing to cancel", nullptr, K::CancelLatestPending,
       "no pending file operation, cut state, or selection to cancel", nullptr},
  };
  for (const Case& c : cases) run(c);
}

TEST(CommandDispatch, RefreshAndTheViewSettings) {
  const Case cases[] = {
      {"Refresh a folder", [](Window& w) { w.temp.file("late.txt"); }, K::Refresh, std::nullopt,
       [](Window& w) {
         // docs, the two files and late.txt, which was written after the window was built; a
         // listing kept from before would be one short.
         EXPECT_EQ(w.app->state.entries.size(), 4u);
         EXPECT_EQ(status_of(w), native_text("status.folder_refreshed"));
         ASSERT_TRUE(w.app->status.toast);  // Refresh raises its status as a toast
       }},
      {"Refresh Locations", [](Window& w) { w.app->navigate_this_pc(); }, K::Refresh, std::nullopt,
       [](Window& w) { EXPECT_EQ(status_of(w), native_text("status.this_pc_refreshed")); }},
      {"The status bar", nullptr, K::ToggleStatusBar, std::nullopt,
       [](Window& w) {
         EXPECT_FALSE(w.app->folder_options.folder_options_view.show_status_bar);
         EXPECT_EQ(status_of(w), native_text("status.status_bar_hidden"));
       }},
      {"Large icons for this folder", nullptr, K::SetLargeIconsView, std::nullopt,
       [](Window& w) {
         EXPECT_EQ(w.app->file_view.view_mode, NativeFileViewMode::LargeIcons);
         EXPECT_EQ(w.app->file_view.preferred_icon_view_mode, NativeFileViewMode::LargeIcons);
         EXPECT_EQ(w.app->items_view.file_list_column_count, 4u);
         // A stored entry is the mode's token, a tab and the folder's path.
         EXPECT_EQ(w.app->file_view.per_folder_view_modes_storage, "large-icons\t" + w.temp.path().string());
         EXPECT_EQ(status_of(w),
                   native_format_text("status.view_selected",
                                      {{"view", NativeFileViewMode(NativeFileViewMode::LargeIcons).status_label()}}));
         ASSERT_TRUE(w.app->status.toast);
       }},
      {"One mode for every folder", [](Window& w) { w.app->file_view.global_view_mode = NativeFileViewMode::Details; },
       K::SetListView, std::nullopt,
       [](Window& w) {
         // With a global mode set, choosing a view replaces that mode and writes no entry for the
         // folder, hence the empty storage.
         EXPECT_EQ(w.app->file_view.global_view_mode, NativeFileViewMode::List);
         EXPECT_EQ(w.app->file_view.per_folder_view_modes_storage, "");
         EXPECT_EQ(w.app->file_view.preferred_icon_view_mode, NativeFileViewMode::LargeIcons);
       }},
  };
  for (const Case& c : cases) run(c);

  // A folder deleted by another program: Refresh takes the window to the
  // folder above it, with no error.
  Window gone;
  gone.app->state.select_path_with_mode(gone.docs, NativeSelectionMode::Replace);
  gone.app->handle_ui_command(K::Open);
  // Without this the rest would also pass for a window that had not left temp.
  ASSERT_EQ(gone.app->state.current_path, gone.docs);
  fs::remove_all(gone.docs);
  gone.app->handle_ui_command(K::Refresh);
  EXPECT_EQ(gone.app->state.current_path, gone.temp.path());
  EXPECT_EQ(gone.app->status.error_message, std::nullopt);
}

// The steps run from Details to List and on through the icon sizes up to ExtraLargeIcons, and both
// ends hold. Tiles and Content are off the ladder and act like Details: Tiles goes up to List, and
// Content goes down to Details.
TEST(CommandDispatch, TheSizeLadder) {
  const struct {
    NativeFileViewMode from;
    NativeCommandKind command;
    NativeFileViewMode to;
  } cases[] = {
      {NativeFileViewMode::Details, K::IncreaseFileViewSize, NativeFileViewMode::List},
      {NativeFileViewMode::ExtraLargeIcons, K::IncreaseFileViewSize, NativeFileViewMode::ExtraLargeIcons},
      {NativeFileViewMode::Details, K::DecreaseFileViewSize, NativeFileViewMode::Details},
      {NativeFileViewMode::Tiles, K::IncreaseFileViewSize, NativeFileViewMode::List},
      {NativeFileViewMode::Content, K::DecreaseFileViewSize, NativeFileViewMode::Details},
      {NativeFileViewMode::MediumIcons, K::DecreaseFileViewSize, NativeFileViewMode::SmallIcons},
  };
  for (const auto& c : cases) {
    Window w;
    w.app->file_view.view_mode = c.from;
    w.app->handle_ui_command(c.command);
    EXPECT_EQ(w.app->file_view.view_mode, c.to) << c.from.token();
    // Stepping nowhere reports the mode again.
    EXPECT_TRUE(w.app->status.status_message.has_value());
  }
}

// One window stays in the Trash for the whole test. The five refused commands share one message
// although nothing is selected: the Trash is checked ahead of a command's own conditions.
TEST(CommandDispatch, TheTrashRefusesWhatMakesItems) {
  Window w;
  w.app->show_location_page(NativeLocationKind::Trash);
  for (NativeCommandKind kind : {K::NewFolder, K::Paste, K::StartRename, K::CompressToZip, K::ExtractAll}) {
    w.app->handle_ui_command(kind);
    EXPECT_EQ(w.app->status.error_message, native_text("status.unavailable_in_trash"));
  }
  EXPECT_TRUE(fs::exists(w.docs));
  w.app->handle_ui_command(K::Copy);  // allowed in the Trash; nothing is selected
  // Copy gets past the Trash check and fails on its own condition instead, so its message differs
  // from the five above.
  EXPECT_EQ(w.app->status.error_message, "no selected real file for copy command");
  w.app->handle_ui_command(K::Refresh);
  EXPECT_EQ(w.app->status.error_message, std::nullopt);
  EXPECT_EQ(status_of(w), native_text("status.folder_refreshed"));
}

// A command of each kind, the valued ones with a value.
NativeQuillmereCommand command_of(NativeCommandKind kind) {
  // Kinds that carry a value need a case here, as the default converts the bare kind. Tab 1 exists
  // in a fresh window, so SwitchToTab has something to switch to.
  switch (kind) {
    case K::SwitchToTab: return NativeQuillmereCommand::switch_to_tab(1);
    case K::MoveFileListFocus: return NativeQuillmereCommand::move_file_list_focus(true);
    case K::MoveFileListFocusToEdge: return NativeQuillmereCommand::move_file_list_focus_to_edge(true);
    case K::MoveNavigationTreeFocus: return NativeQuillmereCommand::move_navigation_tree_focus(true);
    default: return kind;
  }
}

// The commands in the first column of docs/commands.md's table, and those
// whose row names locations ("`Refresh` on Home, ...").
struct WaitingCommands {
  std::set<std::string> everywhere;
  std::set<std::string> in_some_locations;
  bool table_found = false;  // the table may be empty once every feature landed
};

WaitingCommands read_commands_doc() {
  // The build has to define QUILLMERE_APP_SOURCE_DIR; docs is looked for two levels above it. If
  // the document can't be read, the test fails here and both sets come back empty.
  std::ifstream doc(std::string(QUILLMERE_APP_SOURCE_DIR) + "/../../docs/commands.md");
  EXPECT_TRUE(doc.good());
  WaitingCommands waiting;
  // Group 1 is the name between the backticks and group 2 the optional location part. A row that
  // starts with Refresh on Home goes to in_some_locations as Refresh; one with the name alone goes
  // to everywhere.
  const std::regex row(R"(^\| `([A-Za-z]+)`( on [^|]+)? \|)");
  std::string line;
  while (std::getline(doc, line)) {
    // The header is matched by its exact opening text, so a column renamed in the document has to
    // be renamed here as well.
    if (line.starts_with("| command | where it is handled | waits for |")) waiting.table_found = true;
    std::smatch match;
    if (!std::regex_search(line, match, row)) continue;
    (match[2].matched ? waiting.in_some_locations : waiting.everywhere).insert(match[1]);
  }
  return waiting;
}

// Holds the document and the dispatch to each other in both directions: a command that works while
// still listed fails, and so does one that answers "not available yet" without a row.
TEST(CommandDispatch, TheDocumentListsExactlyTheCommandsThatWait) {
  const WaitingCommands waiting = read_commands_doc();
  EXPECT_TRUE(waiting.table_found);
  for (NativeCommandKind kind : native_all_command_kinds()) {
    const std::string name(native_command_kind_name(kind));
    SCOPED_TRACE(name);
    // A new window for each kind, since commands such as CloseTab change the one they run on.
    Window w;
    Result<NativeCommandOutcome> result = w.app->perform_command(command_of(kind));
    // A waiting command is told by the error kind and the exact message together. One that fails
    // for another reason, such as Copy with nothing selected, counts as available.
    const bool not_available = !result && result.error().kind() == ErrorKind::Unsupported &&
                               result.error().message() == "command is not available yet";
    EXPECT_EQ(not_available, waiting.everywhere.contains(name));
    // The menus draw such rows disabled: their test agrees with the dispatch.
    EXPECT_EQ(Window().app->command_waits_for_feature(command_of(kind)), not_available);
  }
  // Refresh works in every location.
  EXPECT_FALSE(waiting.in_some_locations.contains("Refresh"));
  // Refresh has to succeed on these pages and report the same status as in a folder, unlike the
  // page navigate_this_pc shows, which has a status of its own.
  for (NativeLocationKind kind : {NativeLocationKind::Home, NativeLocationKind::Gallery}) {
    Window w;
    w.app->show_location_page(kind);
    Result<NativeCommandOutcome> refreshed = w.app->perform_command(K::Refresh);
    ASSERT_TRUE(refreshed) << refreshed.error().display_text();
    EXPECT_EQ(status_of(w), native_text("status.folder_refreshed"));
    EXPECT_FALSE(w.app->command_waits_for_feature(K::Refresh));
  }
}

}  // namespace
}  // namespace quillmere::native
