/*
 * Checks the frame that the dialogs share: a table of sizes, offsets and Escape behaviour, and the
 * functions that draw the window, its body and its button row. The table tests need no toolkit.
 * The drawing tests run whole frames in memory, then look at the toolkit's window, the
 * accessibility nodes and the drawn text. Input goes in before a frame, by pointer or through the
 * accessibility tree, and the button row returns the label of the chosen button. A window gets its
 * final size from the frame before, so the tests draw more than once before they measure.
 */
#include "native/dialogs/dialog_frame.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "app/support/drawn_text.h"
#include "app/support/headless_toolkit.h"
#include "native/accessibility/accessibility_tree.h"

namespace quillmere::native {
namespace {

using D = NativeDialogKind;

// One toolkit frame without a window system around it.
template <class Draw>
void frame(Draw draw) {
  // The display size is what later numbers rest on: its centre is (600, 450) and its height 900.
  quillmere::testing::prepare_headless_toolkit_io({1200, 900});
  native_accessibility_tree().set_active(true);  // read as assistive technology reads it
  // The tree has to be active and its frame begun before anything is drawn, as the widgets add
  // their nodes while they draw.
  native_accessibility_tree().begin_frame();
  ImGui::NewFrame();
  draw();
  // Completes the draw data, which the title test reads afterwards.
  ImGui::Render();
}

// Gives the first button with this label, or nullptr. The result points into the tree's list, so
// look the button up again after another frame instead of keeping the pointer.
const NativeAccessibilityNode* button_labelled(const std::string& label) {
  for (const auto& node : native_accessibility_tree().nodes()) {
    if (node.role == NativeAccessibilityRole::Button && node.label == label) return &node;
  }
  return nullptr;
}

// Each test gets a fresh toolkit context, so window sizes and positions remembered from one test
// cannot reach the next.
class DialogFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { ImGui::CreateContext(); }
  void TearDown() override { ImGui::DestroyContext(); }
};

TEST(DialogFrameTable, HoldsTheFifteenDialogsInDrawingOrderWithTheirMetrics) {
  const auto frames = native_dialog_frames();
  ASSERT_EQ(frames.size(), native_dialog_kind_count);
  // A dialog's place in the table equals the value of its kind. The number in a window name is the
  // same value: 9 for DisconnectNetworkDrive, 0 for OperationProgress, 12 for FileOperationError.
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(frames[i].kind), i);

  struct Case {
    D kind;
    std::vector<float> metrics;  // the thirteen, or none
    float offset;
  };
  const Case cases[] = {
      {D::OperationProgress, {445, 172, 404, 404, 118, 8, 80, 28, 8, 28, 0, 0, 18}, -120},
      {D::DeleteConfirmation, {497, 139, 452, 452, 44, 8, 80, 28, 8, 28, 34, 0, 0}, 0},
      {D::PasteConflict, {454, 317, 410, 410, 180, 8, 80, 28, 8, 28, 0, 42, 0}, 0},
      {D::Properties, {520, 430, 520, 520, 360, 8, 80, 28, 8, 28, 0, 0, 0}, 0},
      {D::FolderOptions, {}, 0},
      {D::OpenWith, {454, 276, 410, 410, 160, 8, 80, 28, 8, 28, 0, 0, 0}, 0},
      {D::Share, {454, 276, 410, 410, 160, 8, 80, 28, 8, 28, 0, 0, 0}, 0},
      {D::LegacyContextMenu, {}, 0},
      {D::MapNetworkDrive, {454, 248, 410, 410, 160, 8, 80, 28, 8, 28, 0, 0, 0}, 0},
      {D::DisconnectNetworkDrive, {454, 276, 410, 410, 160, 8, 80, 28, 8, 28, 0, 0, 0}, 0},
      {D::NetworkCredential, {454, 248, 410, 410, 160, 8, 80, 28, 8, 28, 0, 0, 0}, -20},
      {D::NetworkError, {454, 168, 410, 410, 120, 8, 80, 28, 8, 28, 30, 0, 0}, -40},
      {D::FileOperationError, {454, 168, 410, 410, 120, 8, 80, 28, 8, 28, 30, 0, 0}, -30},
      {D::ShortcutError, {454, 168, 410, 410, 120, 8, 80, 28, 8, 28, 30, 0, 0}, -30},
      {D::About, {}, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const NativeDialogFrame& frame = native_dialog_frame(c.kind);
    EXPECT_EQ(frame.offset_y, c.offset);
    // An empty list in the table above means that the dialog has no shared layout, so the optional
    // must be empty too.
    ASSERT_EQ(frame.layout.has_value(), !c.metrics.empty());
    if (!frame.layout) continue;
    const NativeDialogLayout& l = *frame.layout;
    // The order here is the order of the numbers in the cases. In the row for DeleteConfirmation,
    // for example, 34 is the glyph width; in the one for PasteConflict, 42 is the option height.
    const std::vector<float> got = {l.max_width,          l.max_height,        l.min_content_width, l.content_width,
                                    l.body_height,        l.section_gap,       l.button_width,      l.button_height,
                                    l.button_gap,         l.button_row_height, l.glyph_width,       l.option_height,
                                    l.progress_bar_height};
    EXPECT_EQ(got, c.metrics);
  }
  // Without the flag the height is the one in the table, 172; with it the dialog may reach 290.
  EXPECT_EQ(native_operation_progress_max_height(false), 172);
  EXPECT_EQ(native_operation_progress_max_height(true), 290);
  EXPECT_EQ(native_dialog_section_half_gap(native_dialog_layout(D::DeleteConfirmation)), 4);
  NativeDialogLayout odd;
  odd.section_gap = 7.01f;  // half is 3.505, to the nearest 1/32: 3.5
  // 3.505 times 32 is 112.16, which rounds to 112, and 112 / 32 is 3.5.
  EXPECT_FLOAT_EQ(native_dialog_section_half_gap(odd), 3.5f);
}

TEST(DialogFrameTable, EightDialogsTakeEscapeAndKeepTheKeyboard) {
  // Two dialogs take Escape as a cancel and six as a close. The other seven are in neither list.
  std::vector<D> cancels;
  std::vector<D> closes;
  for (const NativeDialogFrame& frame : native_dialog_frames()) {
    if (frame.escape == NativeDialogEscape::Cancels) cancels.push_back(frame.kind);
    if (frame.escape == NativeDialogEscape::Closes) closes.push_back(frame.kind);
  }
  EXPECT_EQ(cancels, (std::vector<D>{D::DeleteConfirmation, D::PasteConflict}));
  EXPECT_EQ(closes, (std::vector<D>{D::Properties, D::OpenWith, D::Share, D::LegacyContextMenu, D::MapNetworkDrive,
                                    D::DisconnectNetworkDrive}));
  EXPECT_EQ(native_dialog_frame(D::MapNetworkDrive).escape_status_key, "status.map_network_drive_cancelled");
  EXPECT_TRUE(native_dialog_frame(D::Properties).escape_status_key.empty());  // closes silently
  EXPECT_TRUE(native_dialog_frame(D::About).close_button);
}

TEST_F(DialogFrameTest, TheRowReadsLeftToRightWithTheLastAtTheRightEdge) {
  const NativeDialogLayout layout = native_dialog_layout(D::DisconnectNetworkDrive);
  const NativeDialogButton buttons[] = {{"OK", true}, {"Cancel", true}};
  float content_left = 0;
  float row_top = 0;
  // Draws one frame with the given pointer and button state and returns the answer of that frame
  // alone. Where the content starts is noted before the row is drawn, because drawing moves the
  // cursor on.
  const auto draw = [&](std::optional<ImVec2> pointer, bool down) {
    // The toolkit reads -FLT_MAX as no mouse at all, so nothing is hovered.
    ImGui::GetIO().MousePos = pointer.value_or(ImVec2(-FLT_MAX, -FLT_MAX));
    ImGui::GetIO().MouseDown[0] = down;
    std::optional<std::string> answer;
    frame([&] {
      native_begin_dialog_window(D::DisconnectNetworkDrive, "Disconnect Servers");
      content_left = ImGui::GetCursorScreenPos().x;
      row_top = ImGui::GetCursorScreenPos().y;
      answer = native_functional_dialog_button_row(layout, buttons);
      native_end_dialog_window(D::DisconnectNetworkDrive);
    });
    return answer;
  };
  // The first frame measures the content and the second has the size that results; a click aimed
  // after just one frame could miss.
  draw(std::nullopt, false);
  draw(std::nullopt, false);
  // The toolkit identifies a window by the part from ### on, and the part before it is the visible
  // caption.
  const ImGuiWindow* window = ImGui::FindWindowByName("Disconnect Servers###quillmere-dialog-9-Disconnect Servers");
  ASSERT_NE(window, nullptr);
  // Centred on the display, at most its largest size, fixed in place.
  EXPECT_FLOAT_EQ(window->Pos.x + window->Size.x / 2, 600);
  EXPECT_LE(window->Size.x, 454);
  EXPECT_LE(window->Size.y, 276);
  EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoMove);
  EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoResize);
  EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoCollapse);

  // A click just inside the right edge of the content width is Cancel; one
  // a button and a gap further left is OK.
  const auto click = [&](float x) {
    const ImVec2 at(x, row_top + 14);
    // A button answers on release, and only if the press began on it. So the pointer arrives,
    // presses and lets go in three frames, and the answer comes from the third. 14 is half the
    // button height of 28.
    draw(at, false);
    draw(at, true);
    return draw(at, false);
  };
  // 410 is the content width in this layout. Counted back from the right edge, Cancel covers 0 to
  // 80, the gap 80 to 88, and OK 88 to 168. The clicks below land at 4, 92 and 82.
  const float right = content_left + 410;
  EXPECT_EQ(click(right - 4), "Cancel");
  EXPECT_EQ(click(right - 80 - 8 - 4), "OK");
  EXPECT_EQ(click(right - 80 - 2), std::nullopt);  // the gap between them

  // The bridge's click counts as one.
  native_accessibility_tree().submit({button_labelled("OK")->id, NativeAccessibilityAction::Click, {}});
  // The pointer is away in this frame, so the answer can come just from the submitted click.
  EXPECT_EQ(draw(std::nullopt, false), "OK");
}

TEST_F(DialogFrameTest, ButtonsSitInOrderAndADisabledOneGivesNoAnswer) {
  const NativeDialogLayout layout = native_dialog_layout(D::OpenWith);
  const auto draw_row = [&](bool open_enabled) {
    std::optional<std::string> answer;
    frame([&] {
      native_begin_dialog_window(D::OpenWith, "Open with");
      const NativeDialogButton buttons[] = {{"Open", open_enabled}, {"Cancel", true}};
      answer = native_functional_dialog_button_row(layout, buttons);
      native_end_dialog_window(D::OpenWith);
    });
    return answer;
  };
  // This first frame is there to put the buttons into the tree, so that they can be looked up.
  draw_row(false);
  const auto* open = button_labelled("Open");
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->enabled);
  native_accessibility_tree().submit({open->id, NativeAccessibilityAction::Click, {}});
  // The click is taken up by the next frame, and a button drawn disabled there gives no answer.
  EXPECT_EQ(draw_row(false), std::nullopt);
  native_accessibility_tree().submit({button_labelled("Open")->id, NativeAccessibilityAction::Click, {}});
  // The click was submitted while the button was still disabled, but this frame draws it enabled
  // and it answers. The state at the time of drawing decides.
  EXPECT_EQ(draw_row(true), "Open");
}

// The dummy item stands in for a body of any height. With a body of 2000 points the window stops
// at 900 - 32 = 868.
TEST_F(DialogFrameTest, ADialogGrowsWithItsBodyButNeverPastTheWindow) {
  const auto draw = [&](float body_height) {
    for (int i = 0; i < 2; ++i) {
      frame([&] {
        NativeDialogWindowPlacement placement;
        // Takes the place of the table's height of 172 for this window.
        placement.max_height = native_operation_progress_max_height(true);
        native_begin_dialog_window(D::OperationProgress, "File operation", placement);
        ImGui::Dummy(ImVec2(404, body_height));
        native_end_dialog_window(D::OperationProgress);
      });
    }
    return ImGui::FindWindowByName("File operation###quillmere-dialog-0-File operation");
  };
  // The pointer leads to the live window, which later calls to draw resize. Its checks must
  // therefore come before the next call.
  const ImGuiWindow* small = draw(100);
  EXPECT_LT(small->Size.y, 172);
  EXPECT_LE(small->Size.x, 445);
  // 120 points above the centre.
  EXPECT_NEAR(small->Pos.y + small->Size.y / 2, 450 - 120, 0.5);  // pixel-rounded
  // A body taller than the table's height keeps its buttons in sight...
  EXPECT_GT(draw(400)->Size.y, 400);
  // ...up to the display's height less the margins.
  EXPECT_EQ(draw(2000)->Size.y, 900 - 32);
}

TEST_F(DialogFrameTest, ALongCaptionOrMessageNeverWidensTheWindow) {
  // One word of 600 letters has no space to break at. The body has to break inside it, and the
  // caption has to be shortened.
  const std::string name(600, 'n');
  for (int i = 0; i < 2; ++i) {
    frame([&] {
      native_begin_dialog_window(D::FileOperationError, "Error " + name);
      native_begin_dialog_body(native_dialog_layout(D::FileOperationError));
      native_dialog_wrapped_text(name + " " + name, 410);
      native_end_dialog_body();
      native_end_dialog_window(D::FileOperationError);
    });
  }
  // The caption on screen is shortened, so the window is looked up by its fixed part alone, which
  // still holds the full text.
  const ImGuiWindow* window = ImGui::FindWindowByName(("###quillmere-dialog-12-Error " + name).c_str());
  ASSERT_NE(window, nullptr);
  EXPECT_LE(window->Size.x, 454);
  // The title bar shows what fits (ended with "…"), cut at no edge.
  const std::vector<quillmere::testing::DrawnRun> runs =
      quillmere::testing::drawn_text_runs(*ImGui::GetDrawData(), *ImGui::GetIO().Fonts);
  // The body draws runs of the same letter, so the word "Error" is what tells the title from them.
  const auto title = std::ranges::find_if(runs, [](const auto& run) { return run.text.starts_with("Error nnn"); });
  ASSERT_NE(title, runs.end());
  EXPECT_FALSE(title->cut) << title->text;
  // The last glyph is the ellipsis (the test's font draws its stand-in).
  const unsigned last = title->glyphs.back().codepoint;
  EXPECT_TRUE(last == 0x2026 || last == ImGui::GetIO().Fonts->Fonts[0]->FallbackChar) << title->text;
  EXPECT_LE(title->rect.Max.x, window->Pos.x + window->Size.x);
}

TEST(DialogTitle, ALongCaptionEndsInAnEllipsisAfterAWholeCharacter) {
  // Every character 10 points wide.
  const auto measure = [](std::string_view text) {
    // Counts characters and not bytes: the later bytes of a UTF-8 character have 10 as their top
    // two bits and add no width.
    float width = 0;
    for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 10;
    return width;
  };
  // Five characters take exactly the 50 points allowed, so a text that just fits is left whole.
  EXPECT_EQ(native_dialog_title_fitted("Short", 50, measure), "Short");
  // The ellipsis takes its 10 points from the same limit: five letters and the ellipsis make 60.
  EXPECT_EQ(native_dialog_title_fitted("Longer title", 60, measure), "Longe\u2026");
  // Three characters and the ellipsis would fill the 40 points, but the third is a space and is
  // dropped, which leaves 30.
  EXPECT_EQ(native_dialog_title_fitted("Ab cd", 40, measure), "Ab\u2026");  // no space before the ellipsis
  // These characters take three bytes each. Two of them and the ellipsis make 30 points; cutting
  // by bytes could split one and leave invalid text.
  EXPECT_EQ(native_dialog_title_fitted("\uD55C\uAE00\uD55C\uAE00 Properties", 30, measure), "\uD55C\uAE00\u2026");
  // Not even the ellipsis fits into 5 points, but it is still returned, so a title is never blank
  // for lack of room.
  EXPECT_EQ(native_dialog_title_fitted("Anything", 5, measure), "\u2026");
}

}  // namespace
}  // namespace quillmere::native
