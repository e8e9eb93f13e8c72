/*
 * Draws one frame of each file-operation dialog and returns what was pressed in that frame. Each
 * body runs between native_begin_dialog_body and native_end_dialog_body: texts first, then section
 * breaks and controls, with the answer buttons at the bottom. Nothing is remembered here from
 * frame to frame, so an answer starts out empty every time and the caller holds the check box
 * value and the details flag. The paste conflict's choices and check box merge pointer, keyboard
 * and accessibility presses themselves; the other buttons go through the dialog frame's shared
 * functions.
 */
#include "native/dialogs/file_operation_dialog_views.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "native/accessibility/accessibility_tree.h"
#include "native/dialogs/dialog_keyboard.h"
#include "native/localization/localization.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace {

constexpr float kWarningCellHeight = 32;
constexpr float kWarningTextGap = 10;
constexpr float kOptionGap = 4;
constexpr float kProgressGridColumns = 12;
constexpr float kProgressGridRows = 4;
constexpr float kErrorGridColumns = 14;
constexpr float kErrorGridRows = 6;

// The wrap position is counted from the window's left edge, not from the cursor, so the cursor's x
// is added to the width; this lets the text wrap correctly beside the warning glyph too. The end
// pointer is passed because a string_view need not end in a zero byte.
void wrapped(std::string_view text, float width, bool message = false) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  native_describe_dialog_text(text, message);
}

// The "!" in its cell, centred.
void warning_glyph(float cell_width) {
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  // The dummy item reserves the cell in the layout, since drawing straight into the draw list
  // below moves no cursor. The position has to be read before it, because the dummy moves the
  // cursor on.
  ImGui::Dummy(ImVec2(cell_width, kWarningCellHeight));
  ImFont* font = native_dialog_strong_font();
  // Without a strong font the current one is used, so the measuring below always has a font.
  if (font == nullptr) font = ImGui::GetFont();
  const float size = native_delete_warning_glyph_size;
  const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0, "!");
  // Half of the spare room goes on each side: a glyph 24 high in the cell of 32 starts 4 below its
  // top.
  const ImVec2 at(top_left.x + (cell_width - text.x) / 2, top_left.y + (kWarningCellHeight - text.y) / 2);
  shell::draw_text(*ImGui::GetWindowDrawList(), font, size, at, native_delete_warning_glyph_colour, "!");
}

// A choice as wide as the content, reported to the bridge with its label
// and what it does as its description.
bool full_width_button(const std::string& label, const std::string& description, float width, float height) {
  // The toolkit derives a button's id from its label and the current id stack, so asking here with
  // the same label gives the id of the button added next. Focus, accessibility node and click all
  // meet on this id.
  const ImGuiID id = ImGui::GetID(label.c_str());
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
  const bool clicked = ImGui::Button(label.c_str(), ImVec2(width, height));
  ImGui::PopStyleVar();
  // Must follow the button before another item is added. The role keeps Enter on another control,
  // such as the check box, from picking a choice.
  const bool keyed = native_dialog_control(id, NativeDialogControlRole::ChoiceButton, true).pressed;
  native_describe_dialog_button(id, label, true);
  native_accessibility_tree().node(id).hint = description;
  // The accessibility click is asked for first so that it is taken even when the pointer or the
  // keyboard pressed the button in the same frame; the short circuit would otherwise leave it
  // waiting.
  return native_take_accessibility_click(id) || clicked || keyed;
}

}  // namespace

void native_dialog_label_value_grid(const char* id, std::span<const NativeDialogGridRow> rows, float column_spacing,
                                    float row_spacing, float width) {
  // Each cell pads both of its sides, so half the spacing on each makes the whole between
  // neighbours: 12 gives 6 and 6. It has to be pushed before the table begins, which fixes the
  // horizontal padding for all its columns.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(column_spacing / 2, row_spacing / 2));
  if (ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX, ImVec2(width, 0))) {
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    // The label column is as wide as its longest label and the value column takes the rest of the
    // width.
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
    for (const NativeDialogGridRow& row : rows) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::TextUnformatted(row.label.data(), row.label.data() + row.label.size());
      ImGui::TableSetColumnIndex(1);
      // A long path wraps inside its column instead of widening the dialog.
      ImGui::PushTextWrapPos(0.0f);
      ImGui::TextUnformatted(row.value.data(), row.value.data() + row.value.size());
      ImGui::PopTextWrapPos();
      native_describe_dialog_fact(row.label, row.value);
    }
    // Only a table that did begin may be ended, while the style pushed above is popped in either
    // case.
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

NativeDeleteConfirmationAnswer show_delete_confirmation_dialog(const NativeDialogLayout& layout,
                                                               const NativeDeleteConfirmationSummary& summary) {
  NativeDeleteConfirmationAnswer answer;
  native_begin_dialog_body(layout);
  // What is left beside the glyph and the gap: a content width of 400 with a glyph cell of 32
  // leaves 358. The floor at 0 keeps a very narrow layout from giving a negative width.
  const float text_width = std::max(0.0f, layout.content_width - layout.glyph_width - kWarningTextGap);
  warning_glyph(layout.glyph_width);
  ImGui::SameLine(0, kWarningTextGap);
  ImGui::BeginGroup();
  // An item without height that holds the group at the full text width, however short the question
  // is.
  ImGui::Dummy(ImVec2(text_width, 0));
  native_dialog_strong_text(summary.message, text_width);
  // What goes (the item's name) is part of the question.
  wrapped(summary.detail, text_width, true);
  ImGui::EndGroup();
  native_dialog_section_break(layout);

  const std::string yes = native_text("common.yes");
  const std::string no = native_text("common.no");
  const NativeDialogButton buttons[] = {{yes, true}, {no, true}};
  if (std::optional<std::string> clicked = native_functional_dialog_button_row(layout, buttons)) {
    // The row reports the pressed button by its label, so the answer is found by comparing with
    // the same strings the row was given. In a frame without a press both flags stay false.
    answer.confirmed = *clicked == yes;
    answer.cancelled = *clicked == no;
  }
  native_end_dialog_body();
  return answer;
}

NativePasteConflictAnswer show_paste_conflict_dialog(const NativeDialogLayout& layout,
                                                     const NativePasteConflictSummary& summary, bool& apply_to_all) {
  NativePasteConflictAnswer answer;
  native_begin_dialog_body(layout);
  native_dialog_strong_text(summary.message, layout.content_width);
  wrapped(summary.detail, layout.content_width, true);
  native_dialog_section_break(layout);

  for (const NativePasteConflictActionOption& option : native_paste_conflict_action_options()) {
    // The button comes first in the condition so that all choices are drawn and registered for the
    // keyboard even after one was pressed; the first pressed one in drawing order wins.
    if (full_width_button(option.title, option.description, layout.content_width, layout.option_height) &&
        !answer.choice) {
      answer.choice = option.choice;
    }
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    wrapped(option.description, layout.content_width);
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0, kOptionGap));
  }
  native_dialog_section_break(layout);

  const std::string apply_label = native_text("dialog.paste_conflict.apply_to_all");
  const ImGuiID check_id = ImGui::GetID(apply_label.c_str());
  ImGui::Checkbox(apply_label.c_str(), &apply_to_all);
  const bool keyed = native_dialog_control(check_id, NativeDialogControlRole::CheckBox, true).pressed;
  // The toolkit has already flipped the value for a pointer click. A press by keyboard or
  // accessibility bypasses it and is applied here, with the bridge's click taken first for the
  // same reason as in full_width_button.
  if (native_take_accessibility_click(check_id) || keyed) apply_to_all = !apply_to_all;
  NativeAccessibilityNode& check_node = native_accessibility_tree().node(check_id);
  check_node.role = NativeAccessibilityRole::CheckBox;
  check_node.label = apply_label;
  // Set after the flip above, so the bridge hears the new value in the same frame.
  check_node.selected = apply_to_all;
  check_node.actions = {NativeAccessibilityAction::Click};
  native_dialog_section_break(layout);

  const std::string cancel = native_text("common.cancel");
  const NativeDialogButton buttons[] = {{cancel, true}};
  if (std::optional<std::string> clicked = native_functional_dialog_button_row(layout, buttons)) {
    answer.cancelled = *clicked == cancel;
  }
  native_end_dialog_body();
  return answer;
}

NativeOperationProgressAnswer show_operation_progress_dialog(const NativeDialogLayout& layout,
                                                             const NativeOperationProgressView& view,
                                                             bool details_shown) {
  NativeOperationProgressAnswer answer;
  native_begin_dialog_body(layout);
  native_dialog_strong_text(std::string(view.headline), layout.content_width);
  // Both the bar and its text use the capped value, so a percent of 120 shows as a full bar with
  // "100%".
  const unsigned percent = std::min<unsigned>(view.percent, 100);
  const std::string bar_text = std::to_string(percent) + "%";
  ImGui::ProgressBar(static_cast<float>(percent) / 100.0f, ImVec2(layout.content_width, layout.progress_bar_height),
                     bar_text.c_str());
  wrapped(view.detail, layout.content_width);
  if (details_shown && !view.rows.empty()) {
    native_dialog_section_break(layout);
    native_dialog_label_value_grid("operation_progress_details_grid", view.rows, kProgressGridColumns,
                                   kProgressGridRows, layout.content_width);
  }
  native_dialog_section_break(layout);

  // The toggle at the left, Cancel at the right edge, in one row.
  const std::string toggle =
      native_text(details_shown ? "dialog.operation.fewer_details" : "dialog.operation.more_details");
  const std::string cancel = native_text("common.cancel");
  const float row_top = ImGui::GetCursorPosY();
  const float left = ImGui::GetCursorPosX();
  // Centres the buttons in the row: a row of 40 with buttons of 28 puts them 6 below its top. A
  // row lower than its buttons starts them at its top.
  const float button_top = row_top + std::max(0.0f, (layout.button_row_height - layout.button_height) / 2);
  // The id scope has to be open before toggle_id is computed, because the id depends on the stack;
  // computed outside, it would not belong to the button added inside.
  ImGui::PushID("dialog-button-row");
  ImGui::SetCursorPos(ImVec2(left, button_top));
  const ImGuiID toggle_id = ImGui::GetID(toggle.c_str());
  answer.toggle_details = native_add_functional_dialog_button(layout, toggle, true);
  // The toggle's node also tells whether the details are shown.
  native_describe_dialog_button(toggle_id, toggle, true, details_shown);
  const float cancel_width = native_dialog_button_width(layout, cancel);
  // Placed by its measured width so that it ends at the content's right edge: 80 wide in a content
  // of 400 starts 320 from the left. If the label is wider than the content it starts at the left
  // edge.
  ImGui::SetCursorPos(ImVec2(left + std::max(0.0f, layout.content_width - cancel_width), button_top));
  answer.cancel = native_add_functional_dialog_button(layout, cancel, view.cancellable);
  ImGui::PopID();
  // The buttons were placed by hand, so the cursor goes back to the row's start and one dummy item
  // takes the whole row; what follows then starts below it, whatever the buttons' heights.
  ImGui::SetCursorPos(ImVec2(left, row_top));
  ImGui::Dummy(ImVec2(layout.content_width, layout.button_row_height));
  native_end_dialog_body();
  return answer;
}

std::optional<std::string> show_error_dialog(const NativeDialogLayout& layout, const NativeErrorDialogView& view,
                                             std::span<const NativeDialogButton> buttons) {
  native_begin_dialog_body(layout);
  native_dialog_strong_text(std::string(view.heading), layout.content_width);
  wrapped(view.message, layout.content_width, true);
  native_dialog_section_break(layout);
  // Kept in a local because the grid rows hold only views; the string has to live until the grid
  // is drawn.
  const std::string error_label = native_text("common.error");
  const NativeDialogGridRow rows[] = {{view.target_label, view.target_text}, {error_label, view.error_text}};
  native_dialog_label_value_grid(view.grid_id, rows, kErrorGridColumns, kErrorGridRows, layout.content_width);
  native_dialog_section_break(layout);
  std::optional<std::string> clicked = native_functional_dialog_button_row(layout, buttons);
  native_end_dialog_body();
  return clicked;
}

}  // namespace quillmere::native
