/*
 * Draws the properties dialog and the side pane header in ImGui frames that have no real window,
 * and reads the result back from the accessibility tree. A click is submitted to that tree under a
 * node's id, and the next frame's draw returns it in its answer. Applying the answer to the dialog
 * state then switches the tab or closes the dialog. Each test creates its own ImGui context before
 * the first frame and destroys it at the end, so no layout carries over between tests.
 */
#include "native/dialogs/properties_dialog_view.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/preview_details/english_texts.h"
#include "app/support/headless_toolkit.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/dialogs/side_pane_header.h"

namespace quillmere::native {
namespace {

// One toolkit frame without a window system around it.
template <class Draw>
void frame(Draw draw, float width = 700) {
  // Needs a current ImGui context, and has to come before NewFrame, which reads the display size
  // and the other input settings.
  quillmere::testing::prepare_headless_toolkit_io({1000, 800});
  native_accessibility_tree().set_active(true);  // read as assistive technology reads it
  native_accessibility_tree().begin_frame();
  ImGui::NewFrame();
  // Position and size apply to the next Begin only, so they are set again for each frame. Without
  // decoration, the given width less the padding is what the content gets.
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({width, 780});
  ImGui::Begin("dialog", nullptr, ImGuiWindowFlags_NoDecoration);
  // Runs between Begin and End, so the callback may use any ImGui call that needs a window; it
  // hands results out through captured variables.
  draw();
  ImGui::End();
  // Closes the frame: ImGui does not accept another NewFrame until this one has ended. The draw
  // data is not used.
  ImGui::Render();
}

// Gives the first match or null. The pointer leads into the tree's own list, so the tests look a
// node up again after drawing another frame instead of keeping the old pointer.
const NativeAccessibilityNode* node_labelled(NativeAccessibilityRole role, const std::string& label) {
  for (const auto& node : native_accessibility_tree().nodes()) {
    if (node.role == role && node.label == label) return &node;
  }
  return nullptr;
}

NativePropertiesSummary drive_summary() {
  NativePropertiesSummary summary;
  summary.name = "/";
  summary.title = "/ Properties";
  summary.type = "Drive";
  summary.location = "/";
  summary.size = "4 TB";
  summary.tab_labels = {"General", "Security", "Details"};
  // The last number is the used share in ten-thousandths: 3 TB of 4 TB is 7500.
  summary.drive = NativePropertiesDriveSummary{"ext4", "3 TB", "1 TB", "4 TB", 7500};
  summary.permissions = "0755";
  return summary;
}

// Follows one dialog state through a tab click, an unknown label, OK and opening again. The steps
// build on each other, so their order matters.
TEST(PropertiesDialogView, TabsAndOkAnswerClicksAndTheStateFollows) {
  ImGui::CreateContext();
  NativePropertiesDialogState state;
  native_open_properties_dialog(state, drive_summary());
  NativePropertiesDialogAnswer answer;
  frame([&] { answer = show_properties_dialog(*state.summary, state.tab); });
  EXPECT_FALSE(answer.ok);
  EXPECT_FALSE(answer.clicked_tab_label);
  const auto* general = node_labelled(NativeAccessibilityRole::Tab, "General");
  const auto* security = node_labelled(NativeAccessibilityRole::Tab, "Security");
  const auto* ok = node_labelled(NativeAccessibilityRole::Button, "OK");
  // The ids and flags below are read through these pointers, so a missing node has to end the test
  // here.
  ASSERT_TRUE(general && security && ok);
  EXPECT_TRUE(general->selected);
  EXPECT_FALSE(security->selected);

  native_accessibility_tree().submit({security->id, NativeAccessibilityAction::Click, {}});
  frame([&] { answer = show_properties_dialog(*state.summary, state.tab); });
  EXPECT_EQ(answer.clicked_tab_label, "Security");
  native_apply_properties_dialog_answer(state, answer);
  EXPECT_EQ(state.tab, NativePropertiesTab::Security);
  // A label that is not one of the summary's changes nothing.
  native_apply_properties_dialog_answer(state, {"Elsewhere", false});
  EXPECT_EQ(state.tab, NativePropertiesTab::Security);

  // The tree still describes the previous frame, which was drawn with General selected. Another
  // frame is needed before the Security node can show the new state.
  frame([&] { answer = show_properties_dialog(*state.summary, state.tab); });
  EXPECT_TRUE(node_labelled(NativeAccessibilityRole::Tab, "Security")->selected);
  native_accessibility_tree().submit(
      {node_labelled(NativeAccessibilityRole::Button, "OK")->id, NativeAccessibilityAction::Click, {}});
  frame([&] { answer = show_properties_dialog(*state.summary, state.tab); });
  EXPECT_TRUE(answer.ok);
  native_apply_properties_dialog_answer(state, answer);
  // An empty summary is what a closed dialog looks like, so it must not be dereferenced until the
  // dialog is opened again.
  EXPECT_FALSE(state.summary);

  // Opening again starts on General.
  state.tab = NativePropertiesTab::Details;
  native_open_properties_dialog(state, drive_summary());
  EXPECT_EQ(state.tab, NativePropertiesTab::General);

  // The window is drawn again while it settles: its first frame, a frame
  // with another tab, and one with another size.
  using T = NativePropertiesTab;
  const struct {
    std::optional<NativePropertiesDialogDrawn> drawn;
    bool again;
  } frames[] = {
      {NativePropertiesDialogDrawn{{540, 400}, T::General}, true},
      {NativePropertiesDialogDrawn{{540, 400}, T::General}, false},
      {NativePropertiesDialogDrawn{{540, 400}, T::Security}, true},
      {NativePropertiesDialogDrawn{{540, 300}, T::Security}, true},
      {NativePropertiesDialogDrawn{{540, 300}, T::Security}, false},
      {std::nullopt, false},
  };
  // Each call is compared with what the calls before it left in the state, so the rows only hold
  // in this order. The second row repeats the first and is settled; a frame in which nothing was
  // drawn asks for no other.
  for (const auto& step : frames) EXPECT_EQ(native_properties_dialog_settling(state, step.drawn), step.again);
  native_open_properties_dialog(state, drive_summary());
  // This size and tab equal the last ones drawn in the rows above, yet opening the dialog again
  // makes the frame count as its first.
  EXPECT_TRUE(native_properties_dialog_settling(state, NativePropertiesDialogDrawn{{540, 300}, T::Security}));
  ImGui::DestroyContext();
}

// A tab's table is new when the tab is switched to, and the window draws no
// second frame by itself: the first one already gives every label and value
// its width.
TEST(PropertiesDialogView, ATabsFirstFrameLaysOutItsColumns) {
  for (const auto tab : {NativePropertiesTab::General, NativePropertiesTab::Security, NativePropertiesTab::Details}) {
    // A new context for each tab means its table has no widths remembered from an earlier frame.
    ImGui::CreateContext();
    const NativePropertiesSummary summary = drive_summary();
    float widest_label = 0;
    frame([&] {
      show_properties_dialog(summary, tab);
      for (const auto& row : native_properties_rows_for_tab(summary, tab)) {
        // Measured inside the frame, where the font that draws the labels is current.
        widest_label = std::max(widest_label, ImGui::CalcTextSize(row.label.c_str()).x);
      }
    });
    int tables = 0;
    ImPool<ImGuiTable>& pool = ImGui::GetCurrentContext()->Tables;
    for (int i = 0; i < pool.GetMapSize(); ++i) {
      const ImGuiTable* table = pool.TryGetMapData(i);
      // The pool can hold slots without a live table, for which it returns null.
      if (table == nullptr) continue;
      ++tables;
      EXPECT_GE(table->Columns[0].WidthGiven, widest_label) << native_properties_tab_label(tab);
      EXPECT_GT(table->Columns[1].WidthGiven, 0) << native_properties_tab_label(tab);
    }
    // Without this count the test would pass when no table was drawn at all.
    EXPECT_EQ(tables, 1);
    ImGui::DestroyContext();
  }
}

TEST(PropertiesDialogView, TheSidePaneHeaderTakesItsHeightEvenWhenNarrow) {
  ImGui::CreateContext();
  NativeSidePaneHeaderResponse wide, narrow;
  frame([&] { wide = show_native_side_pane_header("Details"); });
  EXPECT_EQ(wide.max.y - wide.min.y, native_side_pane_header_height);
  EXPECT_GT(wide.max.x - wide.min.x, 600);
  const auto* node = node_labelled(NativeAccessibilityRole::Button, "Details");
  ASSERT_TRUE(node);
  EXPECT_TRUE(node->enabled);
  frame(
      [&] {
        // Starting 50 past the content's right edge makes the remaining width negative. The header
        // must then report a width of 0, not a negative one, and keep its full height.
        ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x + 50);  // nothing left of the width
        narrow = show_native_side_pane_header("A title far longer than the pane");
      },
      120);
  EXPECT_EQ(narrow.max.y - narrow.min.y, native_side_pane_header_height);
  EXPECT_EQ(narrow.max.x - narrow.min.x, 0);
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace quillmere::native
