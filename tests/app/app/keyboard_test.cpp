// The frame's keys to commands, through the shell's own input-event list.

#include <gtest/gtest.h>

#include "app/app/window_test_support.h"
#include "core/support/temp_folder.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Key = shell::Key;
using K = NativeCommandKind;
using Cmd = NativeQuillmereCommand;
using testing::button;
using testing::press;
using testing::release;
using testing::typed;
using testing::wheel;

// The modifier sets the cases press keys with. Designated initializers have to follow the order in
// which the struct declares its members, so shift stands before alt even in alt_shift, and alt
// before super in super_alt.
const shell::Modifiers none{};
const shell::Modifiers ctrl{.control = true};
const shell::Modifiers shift{.shift = true};
const shell::Modifiers alt{.alt = true};
const shell::Modifiers super{.super = true};
const shell::Modifiers ctrl_shift{.control = true, .shift = true};
const shell::Modifiers ctrl_alt_shift{.control = true, .shift = true, .alt = true};
const shell::Modifiers alt_shift{.shift = true, .alt = true};
const shell::Modifiers super_alt{.alt = true, .super = true};
const shell::Modifiers super_shift{.shift = true, .super = true};

// The modifiers go into the context here, not into an event. The "!" cases need this: typed("!")
// is given no modifiers of its own, so the handler can learn only from the context that Ctrl+Shift
// is down.
NativeKeyboardInputContext held(shell::Modifiers modifiers) {
  NativeKeyboardInputContext context;
  context.modifiers = modifiers;
  return context;
}
// With this flag Backspace and typed letters stay in the event list and raise nothing, where the
// same events without it mean Back and type-ahead.
NativeKeyboardInputContext search_box_focused() {
  NativeKeyboardInputContext context;
  context.search_box_focus = true;
  return context;
}
// Differs from search_box_focused in what it is used to show: with query_focus set, Escape stays
// in the list instead of becoming CancelLatestPending.
NativeKeyboardInputContext query_focused() {
  NativeKeyboardInputContext context;
  context.query_focus = true;
  return context;
}
// With this flag the handler removes the editing keys from the list without giving a command, so
// their cases expect no command and 0 events left, not 1.
NativeKeyboardInputContext text_field_focused() {
  NativeKeyboardInputContext context;
  context.text_edit_focus = true;
  return context;
}

// One event list and what the handler must make of it. The pair of command and events_left tells
// three outcomes apart: a command with 0 left is a shortcut that was used up, no command with 1
// left is a key passed on untouched, and no command with 0 left is a key taken away silently. The
// defaults describe the first outcome in the Items view with nothing focused, so a plain shortcut
// row needs three values.
struct Case {
  const char* name;
  shell::InputEventList events;
  std::optional<Cmd> command;
  std::size_t events_left = 0;
  NativeKeyboardInputContext context{};
  NativeFocusRegion region = NativeFocusRegion::ItemsView;
};

// GoogleTest builds a new fixture for each test, so flags and dialogs set on the app do not reach
// the next test, while the cases inside one test share one app. folder has to be declared before
// app: app's initializer reads folder.path(), and members are destroyed in reverse, so the folder
// outlives the app that shows it.
class Keyboard : public ::testing::Test {
 protected:
  quillmere::testing::TempFolder folder;
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(folder.path());

  // Runs one case through the handler and compares the command, the number of events left and the
  // type-ahead outputs. It never carries out the command it gets back, so a row that expects
  // CloseWindow or Delete does not disturb the rows after it. Changes the handler itself makes to
  // the app, such as closing a dialog on Escape, do stay.
  void check(const Case& c) {
    SCOPED_TRACE(c.name);
    // The region is read from the app, not from the context, and is written for every case because
    // the previous one may have left another region behind.
    app->keyboard_focus.focus_region = c.region;
    // The handler removes events from the list it is given, so it works on a copy and the case
    // stays const.
    shell::InputEventList events = c.events;
    std::vector<std::string> file_list_typeahead;
    std::optional<std::string> tree_typeahead;
    const std::optional<Cmd> command =
        app->handle_keyboard_shortcuts_with_context(events, c.context, file_list_typeahead, tree_typeahead);
    // Comparing the debug texts makes a failure print both commands readably; a missing command
    // becomes "none" on either side.
    EXPECT_EQ(command ? native_command_debug_text(*command) : "none",
              c.command ? native_command_debug_text(*c.command) : "none");
    // Only the number of events is compared, so a row with several events does not prove which of
    // them stayed.
    EXPECT_EQ(events.size(), c.events_left);
    // Every case run through here must produce no type-ahead text, also those with typed
    // characters such as "!" and "*", which become commands. A case that expects such text has to
    // call the handler itself, as the type-ahead test does.
    EXPECT_TRUE(file_list_typeahead.empty());
    EXPECT_FALSE(tree_typeahead);
  }
};

TEST_F(Keyboard, TheWindowsShortcutsInTheirOrder) {
  // A shortcut's two events must go together. For the "1" key with Ctrl+Shift the list holds the
  // key press and the typed "!", and either alone would give a view command; if one stayed behind,
  // it could raise the command again on the next call. Hence one command and 0 events left.
  const Case cases[] = {
      // A shortcut with more modifiers comes before the one it contains.
      {"Ctrl+Shift+T reopens, Ctrl+T opens", {press(Key::T, ctrl_shift)}, K::RestoreClosedTab},
      {"Ctrl+T", {press(Key::T, ctrl)}, K::NewTab},
      {"Ctrl+Shift+N is a folder", {press(Key::N, ctrl_shift)}, K::NewFolder},
      {"Ctrl+N is a window", {press(Key::N, ctrl)}, K::NewWindow},
      {"Ctrl+Shift+O is the folder options", {press(Key::O, ctrl_shift)}, K::FolderOptions},
      {"Ctrl+O opens", {press(Key::O, ctrl)}, K::Open},
      {"Ctrl+W", {press(Key::W, ctrl)}, K::CloseTab},
      {"Ctrl+Tab", {press(Key::Tab, ctrl)}, K::NextTab},
      {"Ctrl+Shift+Tab", {press(Key::Tab, ctrl_shift)}, K::PreviousTab},
      {"Ctrl+3", {press(Key::Num3, ctrl)}, Cmd::switch_to_tab(3)},
      // The Control binding holds where a macOS Command one would take the same keys.
      {"Ctrl+1 switches to tab 1", {press(Key::Num1, ctrl)}, Cmd::switch_to_tab(1)},
      {"Ctrl+E focuses the search box", {press(Key::E, ctrl)}, K::FocusSearchBox},
      {"Ctrl+Shift+E expands the tree", {press(Key::E, ctrl_shift)}, K::ExpandNavigationTreeToSelection},
      {"Ctrl+Shift+P gives nothing", {press(Key::P, ctrl_shift)}, std::nullopt, 1},
      {"Ctrl+Up moves the keyboard item", {press(Key::Up, ctrl)}, Cmd::move_file_list_focus(false)},
      // View modes, from the key or from the text a layout types with it.
      {"Ctrl+Shift+2", {press(Key::Num2, ctrl_shift)}, K::SetLargeIconsView},
      {"Ctrl+Shift+6", {press(Key::Num6, ctrl_shift)}, K::SetDetailsView},
      {"Ctrl+Alt+Shift+3", {press(Key::Num3, ctrl_alt_shift)}, K::SetMediumIconsView},
      {"! typed with Ctrl+Shift", {typed("!")}, K::SetExtraLargeIconsView, 0, held(ctrl_shift)},
      {"both events of one view key go",
       {press(Key::Num1, ctrl_shift), typed("!")},
       K::SetExtraLargeIconsView,
       0,
       held(ctrl_shift)},
      {"Ctrl+wheel up", {wheel(0, ctrl), wheel(1, ctrl)}, K::IncreaseFileViewSize, 1},  // the still one stays
      {"Ctrl+wheel down", {wheel(-1, ctrl)}, K::DecreaseFileViewSize},
      {"Ctrl+Shift+wheel is no zoom", {wheel(-1, ctrl_shift)}, std::nullopt, 1},
      {"Ctrl+Equals", {press(Key::Equals, ctrl)}, K::AutoFitDetailsColumns},
      {"Ctrl+Slash", {press(Key::Slash, ctrl)}, K::ToggleStatusBar},
      {"Ctrl+Shift+Period", {press(Key::Period, ctrl_shift)}, K::ToggleHiddenItems},
      {"Ctrl+Alt+S", {press(Key::S, {.control = true, .alt = true})}, K::ToggleNavigationPane},
      {"Ctrl+L", {press(Key::L, ctrl)}, K::FocusAddressBar},
      {"Alt+D", {press(Key::D, alt)}, K::FocusAddressBar},
      {"Ctrl+A", {press(Key::A, ctrl)}, K::SelectAll},
      {"Ctrl+X", {press(Key::X, ctrl)}, K::Cut},
      {"Ctrl+Backspace", {press(Key::Backspace, ctrl)}, K::Delete},
      {"Ctrl+[", {press(Key::LeftBracket, ctrl)}, K::Back},
      {"F1", {press(Key::F1)}, K::ShowAbout},
      {"F3", {press(Key::F3)}, K::FocusSearchBox},
      {"F4", {press(Key::F4)}, K::ShowAddressBarList},
      {"Alt+F4", {press(Key::F4, alt)}, K::CloseWindow},
      {"F11", {press(Key::F11)}, K::ToggleFullscreen},
  };
  // The checks are EXPECTs, so a failing row does not stop the rows after it, and the trace set in
  // check names the row.
  for (const Case& c : cases) check(c);
}

TEST_F(Keyboard, TheCommonTailAndTheItemsView) {
  // The bool in the focus commands depends on the command: true is down for
  // move_navigation_tree_focus, but the Home edge for move_file_list_focus_to_edge. The third
  // argument of press marks a key repeat: a repeated Down still moves the selection, while a
  // repeated F5 gives no command and stays in the list.
  const Case cases[] = {
      {"Alt+Left goes back, not to the previous item", {press(Key::Left, alt)}, K::Back},
      {"Alt+Up goes up", {press(Key::Up, alt)}, K::Up},
      {"Alt+Right", {press(Key::Right, alt)}, K::Forward},
      {"Alt+Enter is Properties, never Open", {press(Key::Enter, alt)}, K::Properties},
      {"Enter", {press(Key::Enter)}, K::Open},
      {"Backspace", {press(Key::Backspace)}, K::Back},
      {"Backspace in the search box", {press(Key::Backspace)}, std::nullopt, 1, search_box_focused()},
      {"F2", {press(Key::F2)}, K::StartRename},
      {"F5", {press(Key::F5)}, K::Refresh},
      {"Shift+F6", {press(Key::F6, shift)}, K::FocusPreviousRegion},
      {"F6", {press(Key::F6)}, K::FocusNextRegion},
      {"Tab", {press(Key::Tab)}, K::FocusNextControl},
      {"Shift+Tab", {press(Key::Tab, shift)}, K::FocusPreviousControl},
      {"Tab in a text field leaves it", {press(Key::Tab)}, K::FocusNextControl, 0, text_field_focused()},
      {"Alt+Tab is the desktop's", {press(Key::Tab, alt)}, std::nullopt, 1},
      {"Escape", {press(Key::Escape)}, K::CancelLatestPending},
      {"Escape in a search with a query", {press(Key::Escape)}, std::nullopt, 1, query_focused()},
      {"Delete", {press(Key::Delete)}, K::Delete},
      {"Shift+Delete gives nothing", {press(Key::Delete, shift)}, std::nullopt, 1},
      {"Ctrl+D", {press(Key::D, ctrl)}, K::Delete},
      {"Ctrl+C", {press(Key::C, ctrl)}, K::Copy},
      {"Super+C", {press(Key::C, super)}, K::Copy},
      {"Super+Alt+C", {press(Key::C, super_alt)}, K::CopyAsPath},
      {"Ctrl+V", {press(Key::V, ctrl)}, K::Paste},
      {"Super+Z", {press(Key::Z, super)}, K::Undo},
      {"Super+Shift+Z", {press(Key::Z, super_shift)}, K::Redo},
      {"Super+Y", {press(Key::Y, super)}, K::Redo},
      {"Super+Z in a text field", {press(Key::Z, super)}, std::nullopt, 1, text_field_focused()},
      // Windows' own undo keys.
      {"Ctrl+Z", {press(Key::Z, ctrl)}, K::Undo},
      {"Ctrl+Y", {press(Key::Y, ctrl)}, K::Redo},
      {"Ctrl+Shift+Z", {press(Key::Z, ctrl_shift)}, K::Redo},
      {"Ctrl+Z in a text field is the field's", {press(Key::Z, ctrl)}, std::nullopt, 0, text_field_focused()},
      {"Alt+P", {press(Key::P, alt)}, K::TogglePreviewPane},
      {"Alt+Shift+P", {press(Key::P, alt_shift)}, K::ToggleDetailsPane},
      {"Down", {press(Key::Down)}, K::SelectNextItem},
      {"Shift+Down", {press(Key::Down, shift)}, K::SelectNextRangeItem},
      {"Ctrl+Shift+End", {press(Key::End, ctrl_shift)}, K::SelectLastFocusedRangeItem},
      {"Ctrl+Home", {press(Key::Home, ctrl)}, Cmd::move_file_list_focus_to_edge(true)},
      {"Ctrl+Space", {press(Key::Space, ctrl)}, K::ToggleFocusedItemSelection},
      {"a held key moves the item again", {press(Key::Down, none, true)}, K::SelectNextItem},
      {"a held shortcut acts once", {press(Key::F5, none, true)}, std::nullopt, 1},
      // Two presses of one shortcut in one list are one command.
      {"two F5 presses", {press(Key::F5), press(Key::F5)}, K::Refresh, 0},
      {"a release without a press", {release(Key::F5), release(Key::Enter, alt)}, std::nullopt, 2},
      // Outside the Items view its keys give nothing; the tail still works.
      {"Down in the navigation pane",
       {press(Key::Down)},
       Cmd::move_navigation_tree_focus(true),
       0,
       {},
       NativeFocusRegion::NavigationPane},
      {"Right in the navigation pane",
       {press(Key::Right)},
       K::ExpandOrEnterNavigationTreeSelection,
       0,
       {},
       NativeFocusRegion::NavigationPane},
      {"Enter in the navigation pane",
       {press(Key::Enter)},
       K::OpenFocusedNavigationTreeItem,
       0,
       {},
       NativeFocusRegion::NavigationPane},
      {"* in the navigation pane",
       {typed("*")},
       K::ExpandAllNavigationTreeSubfolders,
       0,
       {},
       NativeFocusRegion::NavigationPane},
      {"Down in the address bar", {press(Key::Down)}, std::nullopt, 1, {}, NativeFocusRegion::AddressBar},
  };
  for (const Case& c : cases) check(c);
}

// The history keys hold in every region: the folder tree's arrows, which
// take no modifier, are no Alt+arrows; nor do they take Control or Super.
TEST_F(Keyboard, AltArrowsAreTheHistoryKeysInEveryRegion) {
  using R = NativeFocusRegion;
  // Five regions with three keys each make 15 checks. The address bar counts among them although a
  // plain Down gives nothing there.
  for (const R region : {R::CommandBar, R::AddressBar, R::NavigationPane, R::ItemsView, R::PreviewOrDetailsPane}) {
    // This trace adds to the one check sets, so a failure shows the region's number as well as the
    // key's name.
    SCOPED_TRACE(static_cast<int>(region));
    check({"Alt+Left", {press(Key::Left, alt)}, K::Back, 0, {}, region});
    check({"Alt+Right", {press(Key::Right, alt)}, K::Forward, 0, {}, region});
    check({"Alt+Up", {press(Key::Up, alt)}, K::Up, 0, {}, region});
  }
  // Each row names its own region, as the later ones return to the Items view. The tree rows show
  // that its arrow keys need an exact match: plain Right expands the selection, but Ctrl+Right
  // gives no command and stays in the list.
  const Case tree_cases[] = {
      {"Alt+Down", {press(Key::Down, alt)}, std::nullopt, 1, {}, R::NavigationPane},
      {"Super+Left", {press(Key::Left, super)}, std::nullopt, 1, {}, R::NavigationPane},
      {"Ctrl+Right", {press(Key::Right, ctrl)}, std::nullopt, 1, {}, R::NavigationPane},
      {"Shift+Up", {press(Key::Up, shift)}, std::nullopt, 1, {}, R::NavigationPane},
      {"Alt+Enter is Properties", {press(Key::Enter, alt)}, K::Properties, 0, {}, R::NavigationPane},
      {"Super+F5", {press(Key::F5, super)}, std::nullopt, 1, {}, R::ItemsView},
      {"Alt+F2", {press(Key::F2, alt)}, std::nullopt, 1, {}, R::ItemsView},
      {"Ctrl+Shift+C is no copy", {press(Key::C, ctrl_shift)}, std::nullopt, 1, {}, R::ItemsView},
      {"Ctrl+Shift+Equals is Ctrl++", {press(Key::Equals, ctrl_shift)}, K::AutoFitDetailsColumns, 0, {}, R::ItemsView},
  };
  for (const Case& c : tree_cases) check(c);
}

// The open list is a state of the app, not of the context, so it holds for all four checks. Its
// arrow keys stay in the event list, unlike those of a focused text field, which are removed.
TEST_F(Keyboard, WhileTheAddressBarsListIsOpenTheListsKeysMoveNoItem) {
  app->address_bar.address_list_open = true;
  check({"Down", {press(Key::Down)}, std::nullopt, 1});
  check({"Right", {press(Key::Right)}, std::nullopt, 1});
  check({"Down in the navigation pane", {press(Key::Down)}, std::nullopt, 1, {}, NativeFocusRegion::NavigationPane});
  // The open list holds back the arrow keys, not the shortcuts of the common tail.
  check({"F5 still refreshes", {press(Key::F5)}, K::Refresh});
}

// The region stays at the Items view in every row, so it is text_edit_focus alone that turns Down
// from SelectNextItem into nothing. In the letter's row both the key press and the typed "d" must
// go, and check also proves that no type-ahead came of them.
TEST_F(Keyboard, AFocusedTextFieldKeepsTheKeysItEditsWith) {
  // Each of these is the field's: nothing of the window runs and the events
  // are gone from the list.
  const Case cases[] = {
      {"Backspace is no Back", {press(Key::Backspace)}, std::nullopt, 0, text_field_focused()},
      {"Enter is no Open", {press(Key::Enter)}, std::nullopt, 0, text_field_focused()},
      {"Delete deletes no file", {press(Key::Delete)}, std::nullopt, 0, text_field_focused()},
      {"Down moves no item", {press(Key::Down)}, std::nullopt, 0, text_field_focused()},
      {"Shift+End selects text", {press(Key::End, shift)}, std::nullopt, 0, text_field_focused()},
      {"Ctrl+A selects the text", {press(Key::A, ctrl)}, std::nullopt, 0, text_field_focused()},
      {"Ctrl+C copies text", {press(Key::C, ctrl)}, std::nullopt, 0, text_field_focused()},
      {"Ctrl+V pastes text", {press(Key::V, ctrl)}, std::nullopt, 0, text_field_focused()},
      {"Ctrl+X cuts text", {press(Key::X, ctrl)}, std::nullopt, 0, text_field_focused()},
      {"a letter is no type-ahead", {press(Key::D), typed("d")}, std::nullopt, 0, text_field_focused()},
      // The window's other shortcuts still work.
      {"Ctrl+T", {press(Key::T, ctrl)}, K::NewTab, 0, text_field_focused()},
      {"Ctrl+Tab", {press(Key::Tab, ctrl)}, K::NextTab, 0, text_field_focused()},
      {"Ctrl+L", {press(Key::L, ctrl)}, K::FocusAddressBar, 0, text_field_focused()},
      {"F5", {press(Key::F5)}, K::Refresh, 0, text_field_focused()},
      {"Alt+Left", {press(Key::Left, alt)}, K::Back, 0, text_field_focused()},
      {"Escape", {press(Key::Escape)}, K::CancelLatestPending, 0, text_field_focused()},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(Keyboard, TheExtraMouseButtonsAreBackAndForwardAndNoWidgetSeesThem) {
  // Buttons are counted from 0, so index 3 is button 4 and index 4 is button 5; the bool is true
  // for a press. In the first row the press and release of index 3 both go and only the press of
  // button 0, the ordinary click, is left: 1 event.
  const Case cases[] = {
      {"button 4", {button(3, true), button(3, false), button(0, true)}, K::Back, 1},
      {"button 5", {button(4, true)}, K::Forward},
      {"a release alone is taken away", {button(4, false), button(0, true)}, std::nullopt, 1},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(Keyboard, TypedTextIsTypeAheadForTheFocusedListOnly) {
  // The two outputs differ in shape: the file list gets a vector with one string for each typed
  // event, the tree a single optional string.
  struct TypeaheadCase {
    const char* name;
    shell::InputEventList events;
    NativeFocusRegion region;
    bool search_box_focus;
    std::vector<std::string> file_list;
    std::optional<std::string> tree;
    std::size_t events_left;
  };
  // In the tree's row "-" is not a letter and stays in the list, while "d" is taken, which leaves
  // 1 event. The same "-" in the Items view is taken, since it may continue a name.
  const TypeaheadCase cases[] = {
      {"the Items view takes every key of the frame, in order",
       {typed("r"), typed("e"), typed("r")},
       NativeFocusRegion::ItemsView,
       false,
       {"r", "e", "r"},
       std::nullopt,
       0},
      {"punctuation may go on a word", {typed("-")}, NativeFocusRegion::ItemsView, false, {"-"}, std::nullopt, 0},
      {"the tree takes letters only",
       {typed("-"), typed("d")},
       NativeFocusRegion::NavigationPane,
       false,
       {},
       "d",
       1},
      {"the search box keeps its text",
       {typed("r")},
       NativeFocusRegion::ItemsView,
       true,
       {},
       std::nullopt,
       1},
      {"text with Control is no type-ahead",
       {typed("r", ctrl)},
       NativeFocusRegion::ItemsView,
       false,
       {},
       std::nullopt,
       1},
  };
  for (const TypeaheadCase& c : cases) {
    SCOPED_TRACE(c.name);
    app->keyboard_focus.focus_region = c.region;
    shell::InputEventList events = c.events;
    // Both outputs are made anew for each case, so text from one case cannot be counted in the
    // next.
    std::vector<std::string> file_list;
    std::optional<std::string> tree;
    // Type-ahead text comes back through the outputs only; the returned command must be empty even
    // when events were taken.
    EXPECT_EQ(app->handle_keyboard_shortcuts_with_context(
                  events, c.search_box_focus ? search_box_focused() : NativeKeyboardInputContext{}, file_list, tree),
              std::nullopt);
    EXPECT_EQ(file_list, c.file_list);
    EXPECT_EQ(tree, c.tree);
    EXPECT_EQ(events.size(), c.events_left);
  }
}

TEST_F(Keyboard, AStormOfKeysInOneListGivesOneCommandAndLeavesTheRest) {
  // The shell hands each press to a frame of its own; should a list still
  // hold many, one command comes out and the others stay in order.
  shell::InputEventList events;
  // The list holds 1 Alt+Left, 300 Alt+Up and 1 release, 302 events in all.
  events.push_back(press(Key::Left, alt));
  for (int i = 0; i < 300; ++i) events.push_back(press(Key::Up, alt));
  events.push_back(release(Key::Up, alt));
  std::vector<std::string> file_list;
  std::optional<std::string> tree;
  // The first call takes only the Alt+Left, so 301 events remain. The region is never set in this
  // test, which does not matter as the Alt+arrows hold in every region.
  EXPECT_EQ(app->handle_keyboard_shortcuts_with_context(events, {}, file_list, tree), Cmd(K::Back));
  ASSERT_EQ(events.size(), 301u);
  // All 300 equal presses go with this one command, just as two F5 presses do, and only the
  // release remains.
  EXPECT_EQ(app->handle_keyboard_shortcuts_with_context(events, {}, file_list, tree), Cmd(K::Up));
  EXPECT_EQ(events.size(), 1u);  // the release
}

// The three states are tried one after another on the same app, so each must be closed before the
// next is opened. The contexts are empty throughout: it is the app's own dialog and rename state
// that keeps the keys, not a focus flag.
TEST_F(Keyboard, AnOpenFileOperationDialogOrTheRenameEditorKeepsTheKeys) {
  const fs::path file = folder.file("a.txt", "a");
  // begin_rename_selected below works on this selection.
  app->state.select_paths({file});
  // The delete confirmation: no shortcut acts, Escape says No.
  app->file_operation_dialogs.delete_confirmation = NativeDeleteConfirmationState{{file}, false};
  check({"Ctrl+C at the confirmation", {press(Key::C, ctrl)}, std::nullopt, 1});
  // Escape gives no command here, yet its event is taken: the handler dismisses the confirmation
  // itself, as the next lines verify.
  check({"Escape at the confirmation", {press(Key::Escape)}, std::nullopt, 0});
  EXPECT_FALSE(app->file_operation_dialogs.delete_confirmation);
  // Dismissing the confirmation must leave the file on disk.
  EXPECT_TRUE(fs::exists(file));
  // The rename editor: Delete and F2 are the field's, Escape cancels it.
  ASSERT_TRUE(app->begin_rename_selected());
  // Both presses stay in the list for the editor. Without the open rename they would give Delete
  // and StartRename.
  check({"Delete in the rename editor", {press(Key::Delete), press(Key::F2)}, std::nullopt, 2});
  // The editor has to be still open here, or the Escape check below would prove nothing about
  // cancelling it.
  ASSERT_TRUE(app->inline_rename.rename);
  check({"Escape in the rename editor", {press(Key::Escape)}, std::nullopt, 0});
  EXPECT_FALSE(app->inline_rename.rename);
  // The message is looked up by its key, so rewording the text does not break the test.
  EXPECT_EQ(app->status.status_message, native_text("status.rename_cancelled"));
  // The error dialog is modal too: no shortcut acts, and Escape leaves it
  // open (it closes through its Close button).
  app->file_operation_dialogs.file_operation_error_dialog = NativeFileOperationErrorDialog{};
  check({"Delete at the error", {press(Key::Delete)}, std::nullopt, 1});
  // Here Escape stays in the list, 1 event left, where the confirmation and the rename editor took
  // it and left 0.
  check({"Escape at the error", {press(Key::Escape)}, std::nullopt, 1});
  EXPECT_TRUE(app->file_operation_dialogs.file_operation_error_dialog);
}

}  // namespace
}  // namespace quillmere::native
