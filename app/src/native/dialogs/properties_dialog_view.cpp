/*
 * Draws the body of the properties dialog and keeps the small state that decides whether it is
 * open and which tab it shows. Each frame show_properties_dialog draws from the summary and the
 * current tab and returns an answer without touching the state.
 * native_apply_properties_dialog_answer then changes the tab or closes the dialog, so a click
 * shows its effect in the next frame. native_properties_dialog_settling compares successive frames
 * to tell whether another one is needed. Tabs and the OK button accept a pointer, the keyboard or
 * an accessibility request alike.
 */
#include "native/dialogs/properties_dialog_view.h"

#include <algorithm>
#include <utility>

#include "native/accessibility/accessibility_tree.h"
#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/dialog_keyboard.h"
#include "native/dialogs/drive_usage.h"
#include "native/localization/localization.h"
#include "native/theme/visuals.h"

namespace quillmere::native {
namespace {

constexpr float kItemSpacingY = 6;
constexpr float kGridColumnSpacing = 14;
constexpr float kGridRowSpacing = 6;
constexpr float kOkButtonWidth = 80;
constexpr float kOkButtonHeight = 28;
constexpr float kOkRowSpacing = 8;

// An accessibility click on the node counts as a click.
bool take_click_request(NativeAccessibilityNodeId id) {
  auto& requests = native_accessibility_tree().frame_requests();
  const auto found = std::find_if(requests.begin(), requests.end(), [id](const NativeAccessibilityRequest& request) {
    return request.target == id && request.action == NativeAccessibilityAction::Click;
  });
  if (found == requests.end()) return false;
  requests.erase(found);
  return true;
}

// Click is offered as an action because take_click_request looks for exactly that action on the
// node. The id must be the one the callers pass there as well.
void describe(NativeAccessibilityNodeId id, NativeAccessibilityRole role, const std::string& label, bool selected) {
  auto& node = native_accessibility_tree().node(id);
  node.role = role;
  node.label = label;
  node.enabled = true;
  node.selected = selected;
  node.actions = {NativeAccessibilityAction::Click};
}

// Returns the clicked tab's label, or nothing. A label that matches no known tab is drawn as plain
// text, aligned with its neighbours, and cannot be clicked.
std::optional<std::string> show_tab_strip(const NativePropertiesSummary& summary, NativePropertiesTab current) {
  std::optional<std::string> clicked;
  bool first = true;
  for (const auto& label : summary.tab_labels) {
    if (!first) ImGui::SameLine();
    first = false;
    const auto tab = native_properties_tab_from_label(label);
    if (!tab) {
      ImGui::AlignTextToFramePadding();
      native_dialog_text(label);
      continue;
    }
    const bool selected = *tab == current;
    // The width is given explicitly because a Selectable with zero width stretches over the rest
    // of the line and would leave no room for the next tab.
    const ImVec2 size(ImGui::CalcTextSize(label.c_str()).x, ImGui::GetFrameHeight());
    // Taken from the same label and at the same ID stack level as the Selectable below, so both
    // have the same ID.
    const NativeAccessibilityNodeId id = ImGui::GetID(label.c_str());
    // The selected tab's label takes the selection's text colour, as the
    // other dialogs' tabs do: in high contrast white vanished on the yellow.
    if (selected) ImGui::PushStyleColor(ImGuiCol_Text, native_selected_text_color());
    bool pressed = ImGui::Selectable(label.c_str(), selected, 0, size);
    if (selected) ImGui::PopStyleColor();
    const bool keyed = native_dialog_control(id, NativeDialogControlRole::Tab, true).pressed;
    describe(id, NativeAccessibilityRole::Tab, label, selected);
    // The request is tested first so that it is always consumed; placed after pressed,
    // short-circuiting would leave it in the list when the pointer had already clicked the tab.
    pressed = take_click_request(id) || pressed || keyed;
    if (pressed) clicked = label;
  }
  return clicked;
}

void show_rows(const NativePropertiesSummary& summary, NativePropertiesTab tab) {
  const auto rows = native_properties_rows_for_tab(summary, tab);
  ImGui::PushID("properties_grid");
  // The tab's label is part of the ID, so each tab has its own table and keeps no column state
  // from another.
  ImGui::PushID(native_properties_tab_label(tab).c_str());
  // Padding applies on both sides of a cell, so half the spacing is set: 7 from one column and 7
  // from the next make the gap of 14.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(kGridColumnSpacing / 2, kGridRowSpacing / 2));
  if (ImGui::BeginTable("grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    // Widths measured here: a tab's table is new when the tab is switched to,
    // and the toolkit would otherwise draw its first frame with empty
    // columns, which stays on screen until something else asks for a frame.
    float label_width = 0;
    float value_width = 0;
    for (const auto& row : rows) {
      label_width = std::max(label_width, ImGui::CalcTextSize(row.label.c_str()).x);
      value_width = std::max(value_width, ImGui::CalcTextSize(row.value.c_str()).x);
    }
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, label_width);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthFixed, value_width);
    for (const auto& row : rows) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::TextUnformatted(row.label.c_str());
      ImGui::TableSetColumnIndex(1);
      ImGui::TextUnformatted(row.value.c_str());
      native_describe_dialog_fact(row.label, row.value);
    }
    // EndTable may be called only when BeginTable returned true, whereas the style and ID pops
    // below must run either way.
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
  ImGui::PopID();
}

bool show_ok_row() {
  const std::string label = native_text("common.ok");
  // Laid out right to left: the one button sits at the right edge.
  const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  // With the cursor at 8 and 520 available, the button starts at 528 - 80 = 448. If the space is
  // narrower than the button, the maximum keeps it at the cursor instead of moving it off to the
  // left.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - kOkButtonWidth));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kOkRowSpacing, ImGui::GetStyle().ItemSpacing.y));
  const NativeAccessibilityNodeId id = ImGui::GetID(label.c_str());
  bool pressed = ImGui::Button(label.c_str(), ImVec2(kOkButtonWidth, kOkButtonHeight));
  ImGui::PopStyleVar();
  const bool keyed = native_dialog_control(id, NativeDialogControlRole::AnswerButton, true).pressed;
  describe(id, NativeAccessibilityRole::Button, label, false);
  // As with the tabs, the accessibility request comes first so that it is consumed whatever else
  // pressed the button.
  return take_click_request(id) || pressed || keyed;
}

}  // namespace

void native_open_properties_dialog(NativePropertiesDialogState& state, NativePropertiesSummary summary) {
  state.summary = std::move(summary);
  // Forgetting the last drawn frame makes the next one count as a first frame, even if the new
  // content has the same tab and size as the old.
  state.drawn.reset();
  state.tab = NativePropertiesTab::General;
}

void native_apply_properties_dialog_answer(NativePropertiesDialogState& state,
                                           const NativePropertiesDialogAnswer& answer) {
  // An answer that arrives when the dialog is already closed is ignored.
  if (!state.summary) return;
  if (answer.clicked_tab_label) {
    const auto& labels = state.summary->tab_labels;
    if (std::find(labels.begin(), labels.end(), *answer.clicked_tab_label) != labels.end()) {
      if (auto tab = native_properties_tab_from_label(*answer.clicked_tab_label)) state.tab = *tab;
    }
  }
  // Must come last: labels above refers into the summary, which this destroys.
  if (answer.ok) state.summary.reset();
}

bool native_properties_dialog_settling(NativePropertiesDialogState& state,
                                       std::optional<NativePropertiesDialogDrawn> drawn) {
  // The new frame is stored before comparing, so each call measures against the frame just before
  // it. Opening gives true, an identical second frame false; a tab switch gives true, and true
  // again if the size then changes in the following frame. A frame that was not drawn clears the
  // record.
  const std::optional<NativePropertiesDialogDrawn> last = std::exchange(state.drawn, drawn);
  if (!drawn) return false;
  return !last || last->tab != drawn->tab || last->size.x != drawn->size.x || last->size.y != drawn->size.y;
}

NativePropertiesDialogAnswer show_properties_dialog(const NativePropertiesSummary& summary,
                                                    NativePropertiesTab current_tab, ImFont* strong_font) {
  NativePropertiesDialogAnswer answer;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, kItemSpacingY));
  // An item of no height that holds the content at its full width, so short rows do not narrow the
  // dialog.
  ImGui::Dummy(ImVec2(native_properties_content_width, 0));

  answer.clicked_tab_label = show_tab_strip(summary, current_tab);
  ImGui::Separator();

  if (strong_font != nullptr) ImGui::PushFont(strong_font);
  // The wrap position is relative to the window, hence the cursor's offset is added. A long name
  // breaks onto further lines instead of widening the dialog.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + native_properties_content_width);
  ImGui::TextUnformatted(summary.name.c_str());
  ImGui::PopTextWrapPos();
  native_describe_dialog_text(summary.name, true);
  if (strong_font != nullptr) ImGui::PopFont();

  if (current_tab == NativePropertiesTab::General) {
    show_properties_drive_usage_visual(summary, native_properties_drive_usage_visual(summary));
  }
  show_rows(summary, current_tab);
  ImGui::Separator();
  answer.ok = show_ok_row();
  ImGui::PopStyleVar();
  return answer;
}

}  // namespace quillmere::native
