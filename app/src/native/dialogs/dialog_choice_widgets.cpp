/*
 * Wraps the toolkit's choice controls so that pointer, keyboard and accessibility bridge all lead
 * to one result. Each function draws the control, registers it with the dialog's keyboard under
 * the same id, describes it in the accessibility tree and takes a waiting bridge click. The id
 * comes from the label, so two controls in one id scope need different labels or different "##"
 * suffixes.
 */
#include "native/dialogs/dialog_choice_widgets.h"

#include "native/accessibility/accessibility_tree.h"
#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/dialog_keyboard.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

namespace {

void describe(ImGuiID id, NativeAccessibilityRole role, const std::string& label, bool enabled, bool selected) {
  NativeAccessibilityNode& node = native_accessibility_tree().node(id);
  node.role = role;
  node.label = label;
  node.enabled = enabled;
  node.selected = selected;
  node.actions = {NativeAccessibilityAction::Click};
}

}  // namespace

bool native_dialog_checkbox(const std::string& label, bool& value, bool enabled) {
  const ImGuiID id = ImGui::GetID(label.c_str());
  if (!enabled) ImGui::BeginDisabled();
  bool changed = ImGui::Checkbox(label.c_str(), &value);
  if (!enabled) ImGui::EndDisabled();
  // Registered even when disabled, with the state passed along.
  const bool keyed = native_dialog_control(id, NativeDialogControlRole::CheckBox, enabled).pressed;
  describe(id, NativeAccessibilityRole::CheckBox, label, enabled, value);
  // The toolkit has flipped the value itself on a pointer click; the other two sources must flip
  // it here. The request is taken before `enabled` is tested, so one aimed at a disabled box is
  // used up and changes nothing.
  if ((native_take_accessibility_click(id) || keyed) && enabled) {
    value = !value;
    changed = true;
  }
  return enabled && changed;
}

bool native_dialog_radio_button(const std::string& label, bool selected, bool enabled,
                                const std::string& accessible_label) {
  const ImGuiID id = ImGui::GetID(label.c_str());
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = ImGui::RadioButton(label.c_str(), selected);
  if (!enabled) ImGui::EndDisabled();
  const bool keyed = native_dialog_control(id, NativeDialogControlRole::RadioButton, enabled).pressed;
  // The part from "##" on is identity, not text: "Name##3" is announced as "Name", and "##3" alone
  // would be announced as nothing, which is what `accessible_label` is for.
  const std::string shown = accessible_label.empty() ? label.substr(0, label.find("##")) : accessible_label;
  describe(id, NativeAccessibilityRole::RadioButton, shown, enabled, selected);
  const bool requested = native_take_accessibility_click(id);
  return enabled && (clicked || requested || keyed);
}

bool native_dialog_tab_button(const std::string& label, bool selected) {
  const ImGuiID id = ImGui::GetID(label.c_str());
  // Without a width of its own a selectable fills the rest of the line and leaves no room for the
  // next tab; the text's width plus 8 keeps the tabs side by side.
  const ImVec2 text = ImGui::CalcTextSize(label.c_str(), nullptr, true);
  // The selected tab's label takes the selection's text colour: in high
  // contrast the default white vanished on the yellow selection.
  if (selected) ImGui::PushStyleColor(ImGuiCol_Text, native_selected_text_color());
  const bool clicked = ImGui::Selectable(label.c_str(), selected, 0, ImVec2(text.x + 8, 0));
  if (selected) ImGui::PopStyleColor();
  const bool keyed = native_dialog_control(id, NativeDialogControlRole::Tab, true).pressed;
  describe(id, NativeAccessibilityRole::Tab, label, true, selected);
  return clicked || native_take_accessibility_click(id) || keyed;
}

bool native_dialog_body_button(const std::string& label, bool enabled, ImVec2 size, bool answers) {
  const ImGuiID id = ImGui::GetID(label.c_str());
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = ImGui::Button(label.c_str(), size);
  if (!enabled) ImGui::EndDisabled();
  const bool keyed = native_dialog_control(
                         id, answers ? NativeDialogControlRole::AnswerButton : NativeDialogControlRole::Button, enabled)
                         .pressed;
  // Described on every call, disabled or not, so the bridge can still read a button it cannot
  // press.
  native_describe_dialog_button(id, label, enabled);
  const bool requested = native_take_accessibility_click(id);
  return enabled && (clicked || requested || keyed);
}

}  // namespace quillmere::native
