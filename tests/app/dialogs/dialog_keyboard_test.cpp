// The dialogs' keyboard: where a dialog's focus starts and where Tab takes
// it, which key of the frame is the dialog's, and a scope in headless frames
// (the focus ring's owner, the keyboard's press, the pointer's).

#include "native/dialogs/dialog_keyboard.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <vector>

#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/system_dialog_views.h"

namespace quillmere::native {
namespace {

using R = NativeDialogControlRole;
using Stops = std::vector<NativeDialogFocusStop>;

constexpr NativeDialogFocusStop stop(ImGuiID id, R role, bool enabled = true) { return {id, role, enabled}; }

TEST(DialogKeyboardRules, ADialogOpensInItsFieldElseOnItsFirstAnswer) {
  const struct {
    const char* name;
    Stops stops;
    std::optional<ImGuiID> initial;
    std::optional<ImGuiID> default_button;
  } cases[] = {
      {"the first answer button, after a check box",
       {stop(3, R::CheckBox), stop(1, R::AnswerButton), stop(2, R::AnswerButton)},
       1,
       1},
      {"a text field before it", {stop(3, R::CheckBox), stop(4, R::TextField), stop(1, R::AnswerButton)}, 4, 1},
      {"a disabled field is passed",
       {stop(4, R::TextField, false), stop(3, R::CheckBox), stop(1, R::AnswerButton)},
       1,
       1},
      {"a body button is no answer", {stop(8, R::Button), stop(1, R::AnswerButton)}, 1, 1},
      {"the first answer disabled: the first enabled control",
       {stop(5, R::RadioButton), stop(6, R::AnswerButton, false), stop(7, R::AnswerButton)},
       5,
       std::nullopt},
      {"nothing enabled", {stop(6, R::AnswerButton, false)}, std::nullopt, std::nullopt},
      {"nothing drawn", {}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(native_dialog_initial_focus(c.stops), c.initial);
    EXPECT_EQ(native_dialog_default_button(c.stops), c.default_button);
  }
}

TEST(DialogKeyboardRules, TabWalksTheEnabledControlsRoundAndRound) {
  const Stops stops = {stop(1, R::CheckBox), stop(2, R::Button, false), stop(3, R::AnswerButton),
                       stop(4, R::AnswerButton)};
  const struct {
    std::optional<ImGuiID> from;
    bool forward;
    std::optional<ImGuiID> to;
  } cases[] = {
      {1, true, 3},              // past the disabled one
      {4, true, 1},              // round to the first
      {1, false, 4},             // round to the last
      {3, false, 1},             // back past the disabled one
      {99, true, 3},             // from a control no longer drawn: the initial focus
      {std::nullopt, false, 3},  // from none: the same
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_dialog_focus_after(stops, c.from, c.forward), c.to) << c.from.value_or(0) << c.forward;
  }
  const Stops alone = {stop(1, R::AnswerButton), stop(2, R::AnswerButton, false)};
  EXPECT_EQ(native_dialog_focus_after(alone, 1, true), 1u);
}

TEST(DialogKeyboardRules, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  const Stops stops = {stop(1, R::TextField), stop(2, R::CheckBox),     stop(3, R::RadioButton), stop(4, R::Tab),
                       stop(5, R::Button),    stop(6, R::AnswerButton), stop(7, R::AnswerButton)};
  const struct {
    std::optional<ImGuiID> focused;
    std::optional<ImGuiID> pressed;
  } cases[] = {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 5}, {6, 6}, {7, 7}, {std::nullopt, 6}, {99, 6}};
  for (const auto& c : cases) EXPECT_EQ(native_dialog_enter_target(stops, c.focused), c.pressed) << c.focused.value_or(0);
  // A check box in a dialog whose first answer is disabled presses nothing.
  const Stops disabled = {stop(2, R::CheckBox), stop(6, R::AnswerButton, false)};
  EXPECT_EQ(native_dialog_enter_target(disabled, 2), std::nullopt);
  // Choices among equals (Replace, Skip, Keep both) are pressed only where
  // the focus is: Enter on the check box beside them picks none.
  const Stops choices = {stop(1, R::ChoiceButton), stop(2, R::ChoiceButton), stop(3, R::CheckBox),
                         stop(4, R::AnswerButton)};
  EXPECT_EQ(native_dialog_initial_focus(choices), 1u);
  EXPECT_EQ(native_dialog_enter_target(choices, 3), std::nullopt);
  EXPECT_EQ(native_dialog_enter_target(choices, 2), 2u);
  EXPECT_EQ(native_dialog_enter_target(choices, 4), 4u);
}

TEST(DialogKeyboardRules, TheFramesDialogKeyIsTakenOutOfItsEvents) {
  using shell::Key;
  using testing::press;
  using testing::typed;
  const struct {
    const char* name;
    shell::InputEventList events;
    bool in_text_field;
    std::optional<NativeDialogKey> key;
    std::size_t events_left;
  } cases[] = {
      {"Tab", {press(Key::Tab)}, false, NativeDialogKey::Next, 0},
      {"Shift+Tab", {press(Key::Tab, {.shift = true})}, false, NativeDialogKey::Previous, 0},
      {"Control+Tab is the tabs'", {press(Key::Tab, {.control = true})}, false, std::nullopt, 1},
      {"Space and the space it typed", {press(Key::Space), typed(" ")}, false, NativeDialogKey::Space, 0},
      {"Space in a text field is typed", {press(Key::Space), typed(" ")}, true, std::nullopt, 2},
      {"Enter", {press(Key::Enter)}, false, NativeDialogKey::Enter, 0},
      {"Enter in a text field", {press(Key::Enter)}, true, NativeDialogKey::Enter, 0},
      {"Alt+Enter", {press(Key::Enter, {.alt = true})}, false, std::nullopt, 1},
      {"a letter", {press(Key::A), typed("a")}, false, std::nullopt, 2},
      {"a release", {testing::release(Key::Tab)}, false, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell::InputEventList events = c.events;
    EXPECT_EQ(native_dialog_key_from_events(events, c.in_text_field), c.key);
    EXPECT_EQ(events.size(), c.events_left);
  }
}

// A dialog of two buttons and a check box drawn in headless frames, as the
// window draws one: its scope opened after its window began.
class DialogKeyboardScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    state.begin_frame(NativeDialogKind::DeleteConfirmation);
  }
  void TearDown() override { ImGui::DestroyContext(); }

  struct Drawn {
    std::optional<std::string> answer;
    bool checked = false;
  };
  // One frame; `key` as taken before drawing; the pointer at `pointer`,
  // its primary button down when `down`.
  Drawn frame(std::optional<NativeDialogKey> key = std::nullopt, ImVec2 pointer = ImVec2(-1, -1), bool down = false,
              NativeDialogKind drawn_as = NativeDialogKind::DeleteConfirmation) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1200, 900});
    io.MousePos = pointer;
    io.MouseDown[0] = down;
    state.begin_frame(NativeDialogKind::DeleteConfirmation);
    state.pending = key;
    ImGui::NewFrame();
    Drawn drawn;
    if (native_begin_dialog_window(drawn_as, "Test")) {
      const NativeDialogKeyboardScope scope(state, drawn_as);
      const NativeDialogLayout layout = native_dialog_layout(NativeDialogKind::DeleteConfirmation);
      native_dialog_checkbox_for_test(drawn.checked);
      if (native_add_functional_dialog_button(layout, "Yes", yes_enabled)) drawn.answer = "Yes";
      ImGui::SameLine();
      if (native_add_functional_dialog_button(layout, "No", true)) drawn.answer = "No";
      // The middle of "No", for the pointer.
      no_center = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                         (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
    }
    native_end_dialog_window(drawn_as);
    ImGui::Render();
    return drawn;
  }

  // The check box, a focus stop like the body's.
  void native_dialog_checkbox_for_test(bool& checked) {
    ImGui::Checkbox("Keep", &keep);
    if (native_dialog_control(ImGui::GetItemID(), R::CheckBox, true).pressed) keep = !keep;
    checked = keep;
  }

  NativeDialogKeyboardState state;
  bool yes_enabled = true;
  bool keep = false;
  ImVec2 no_center{};
};

TEST_F(DialogKeyboardScopeTest, TheKeyboardMovesTheFocusAndPressesTheFocusedControl) {
  frame();
  // The first frame gives the focus to the first answer, and asks to be drawn again.
  ASSERT_EQ(state.stops.size(), 3u);
  EXPECT_EQ(state.focused, state.stops[1].id);
  EXPECT_TRUE(state.redraw);
  frame();
  EXPECT_FALSE(state.redraw);

  EXPECT_EQ(frame(NativeDialogKey::Enter).answer, "Yes");
  frame(NativeDialogKey::Next);
  EXPECT_EQ(state.focused, state.stops[2].id);
  EXPECT_EQ(frame(NativeDialogKey::Space).answer, "No");
  frame(NativeDialogKey::Next);  // round to the check box
  EXPECT_EQ(state.focused, state.stops[0].id);
  EXPECT_TRUE(frame(NativeDialogKey::Space).checked);
  // Enter on the check box presses the default button and leaves it ticked.
  const Drawn entered = frame(NativeDialogKey::Enter);
  EXPECT_TRUE(entered.checked);
  EXPECT_EQ(entered.answer, "Yes");

  // A disabled button is passed by Tab and never pressed.
  yes_enabled = false;
  frame();
  frame(NativeDialogKey::Next);
  EXPECT_EQ(state.focused, state.stops[2].id);
  state.focused = state.stops[1].id;
  EXPECT_EQ(frame(NativeDialogKey::Enter).answer, std::nullopt);
}

// The Share dialog drawn in headless frames with an app chosen: Enter on the
// app's row shares with it, and sends no e-mail.
TEST(DialogKeyboardShare, EnterOnTheChosenAppSharesWithItNotByEmail) {
  ImGui::CreateContext();
  NativeShareDialog dialog;
  dialog.paths = {"/tmp/notes.txt"};
  dialog.options = {{NativeShareOptionKind::Email, "Email", true}, {NativeShareOptionKind::App, "An app", true}};
  dialog.selected_option = NativeShareOptionKind::App;
  dialog.applications = {{"Viewer", "/usr/share/applications/viewer.desktop"}};
  dialog.selected_application = dialog.applications[0].path;
  NativeDialogKeyboardState state;
  const auto frame = [&](std::optional<NativeDialogKey> key) {
    quillmere::testing::prepare_headless_toolkit_io({1200, 900});
    state.begin_frame(NativeDialogKind::Share);
    state.pending = key;
    ImGui::NewFrame();
    NativeShareDialogAnswer answer;
    if (native_begin_dialog_window(NativeDialogKind::Share, "Share")) {
      const NativeDialogKeyboardScope scope(state, NativeDialogKind::Share);
      answer = show_share_dialog(native_dialog_layout(NativeDialogKind::Share), dialog, false);
    }
    native_end_dialog_window(NativeDialogKind::Share);
    ImGui::Render();
    return answer;
  };
  frame(std::nullopt);
  frame(std::nullopt);
  // The radio rows come first: Email, An app, then the app's row.
  ASSERT_GE(state.stops.size(), 6u);
  state.focused = state.stops[2].id;
  const NativeShareDialogAnswer answer = frame(NativeDialogKey::Enter);
  EXPECT_FALSE(answer.email);
  EXPECT_TRUE(answer.share);
  // With Email chosen, Enter on its row sends the e-mail, as before.
  dialog.selected_option = NativeShareOptionKind::Email;
  frame(std::nullopt);
  state.focused = state.stops[0].id;
  EXPECT_TRUE(frame(NativeDialogKey::Enter).email);
  ImGui::DestroyContext();
}

TEST_F(DialogKeyboardScopeTest, ThePointerTakesTheFocusAndADialogBehindHasNone) {
  frame();
  frame();
  ASSERT_EQ(state.focused, state.stops[1].id);
  frame(std::nullopt, no_center, false);
  frame(std::nullopt, no_center, true);
  EXPECT_EQ(state.focused, state.stops[2].id);
  frame(std::nullopt, no_center, false);

  // Drawn as a dialog that is not on top: no focus, no press, nothing kept.
  const std::vector<NativeDialogFocusStop> kept = state.stops;
  EXPECT_EQ(frame(NativeDialogKey::Enter, ImVec2(-1, -1), false, NativeDialogKind::FileOperationError).answer,
            std::nullopt);
  EXPECT_EQ(state.stops, kept);
}

TEST_F(DialogKeyboardScopeTest, ADialogBackOnTopHasItsFocusBack) {
  frame();
  frame(NativeDialogKey::Next);
  const ImGuiID no = state.stops[2].id;
  ASSERT_EQ(state.focused, no);
  state.begin_frame(NativeDialogKind::FileOperationError);  // an error over it
  EXPECT_EQ(state.focused, std::nullopt);
  EXPECT_TRUE(state.opening);
  frame();  // the error closed
  EXPECT_EQ(state.focused, no);
  EXPECT_FALSE(state.redraw);
  EXPECT_EQ(frame(NativeDialogKey::Enter).answer, "No");

  // Once no dialog is left, one that opens starts afresh.
  state.begin_frame(NativeDialogKind::FileOperationError);
  state.begin_frame(std::nullopt);
  frame();
  EXPECT_EQ(state.focused, state.stops[1].id);
}

}  // namespace
}  // namespace quillmere::native
