/*
 * Draws the open-with, share, network drive and credential dialogs, one call a frame, from a state
 * object the caller keeps. Each function opens the dialog body, draws its fields and choices,
 * which write straight into that state, then the error line and the button row, and closes the
 * body. The returned flags are set only in the frame in which a button is pressed. While a dialog
 * is busy its confirming buttons are disabled and Cancel stays usable. The credential dialog also
 * records the id of its password field, which native_wipe_password_field needs later.
 */
#include "native/dialogs/system_dialog_views.h"

#include <imgui_internal.h>

#include <algorithm>

#include "native/accessibility/accessibility_actions.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/address_search/text_field_accessibility.h"
#include "native/dialogs/dialog_choice_widgets.h"
#include "native/dialogs/dialog_keyboard.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The toolkit shows nothing of a label after "##" but still makes the id from it.
constexpr const char* kPasswordFieldId = "##network-password-input";
// The field's toolkit id as last drawn (it depends on the window it is in).
ImGuiID g_password_field_id = 0;

std::string last_component(const fs::path& path) { return native_path_title(path); }

void error_line(const std::optional<std::string>& error, float width) {
  // Returns before the colour is pushed, so each push below has its pop.
  if (!error) return;
  ImGui::PushStyleColor(ImGuiCol_Text, native_dialog_error_colour);
  native_dialog_wrapped_text(*error, width);
  ImGui::PopStyleColor();
}

// The toolkit calls this when the length of the text changes or its buffer must grow. Resizing can
// move the string's storage, so Buf has to be set to the new address; otherwise the toolkit would
// go on writing to the old one. BufTextLen does not count the terminator, which std::string keeps
// itself.
int resize_callback(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

// A single-line field bound to `text`; a value the bridge sets in this frame
// is taken and the field takes the keyboard.
void text_field(const char* id, std::string& text, const char* hint, ImVec2 size, ImGuiInputTextFlags flags,
                const NativeWidgetInfo& info, const char* identifier, bool take_bridge_values) {
  // The id depends on the current window and id stack, so it must be taken in the same place where
  // the field is drawn below.
  const ImGuiID widget = ImGui::GetID(id);
  // With take_bridge_values false the second call is not made at all, so a value from the bridge
  // is not written into the text.
  const bool bridge_set = take_bridge_values && native_apply_accessibility_text_value(true, widget, text);
  // While the field has the keyboard the toolkit keeps its own copy of the
  // text and writes it back each frame, so a value changed from outside
  // since (a failed sign-in empties the password, the bridge sets one) would
  // be lost: the field lets go of the keyboard and takes it back at once
  // from the new value.
  if (const ImGuiInputTextState* editing = ImGui::GetInputTextState(widget);
      editing && editing->TextAIsValid && ImGui::GetActiveID() == widget &&
      std::string_view(editing->TextA.Data, static_cast<std::size_t>(editing->CurLenA)) != text) {
    ImGui::ClearActiveID();
  }
  // Focus has to be settled before the field is submitted: SetKeyboardFocusHere applies to the
  // next widget.
  if (bridge_set) {
    ImGui::SetKeyboardFocusHere();
  } else {
    native_activate_dialog_text_field(widget, native_dialog_text_field_focus(widget));
  }
  ImGui::SetNextItemWidth(size.x);
  // Leaves room for at least one more character. The size given to the field is the capacity plus
  // one, for the terminator, and the resize callback brings the string's length in line with what
  // was typed.
  text.reserve(text.size() + 1);
  ImGui::InputTextWithHint(id, hint, text.data(), text.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize,
                           resize_callback, &text);
  (void)native_dialog_control(widget, NativeDialogControlRole::TextField, true);
  // The description is attached under the same widget id as the field, once the field has been
  // submitted.
  NativeAccessibilityTree& tree = native_accessibility_tree();
  native_apply_widget_info(tree, widget, info);
  native_accessibility_id(tree, widget, identifier);
}

// Takes a braced list so that callers can write their buttons in place. The result is the label of
// the button pressed, or nothing in a frame without a press.
std::optional<std::string> button_row(const NativeDialogLayout& layout, std::initializer_list<NativeDialogButton> list) {
  const std::vector<NativeDialogButton> buttons(list);
  return native_functional_dialog_button_row(layout, buttons);
}

// One radio row a program, its path in the hover text; a click chooses it.
void application_choice_rows(const std::vector<NativeOpenWithApplication>& applications,
                             std::optional<fs::path>& chosen) {
  for (std::size_t at = 0; at < applications.size(); ++at) {
    const NativeOpenWithApplication& application = applications[at];
    // The choice is kept as a path and not as an index, so it still marks the right row if the
    // list changes its order.
    const bool selected = chosen && paths_equal(*chosen, application.path);
    // Two programs may have the same name; the row number in the id stack keeps their buttons
    // apart.
    ImGui::PushID(static_cast<int>(at));
    if (native_dialog_radio_button(application.name + "##application", selected)) chosen = application.path;
    // The tooltip takes a printf format, so the path goes through "%s"; a percent sign in it would
    // otherwise be read as a conversion.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", native_path_display_text(application.path).c_str());
    ImGui::PopID();
  }
}

}  // namespace

NativeOpenWithDialogAnswer show_open_with_dialog(const NativeDialogLayout& layout, NativeOpenWithDialog& dialog) {
  NativeOpenWithDialogAnswer answer;
  native_begin_dialog_body(layout);
  native_dialog_text(native_text("dialog.open_with.choose"));
  native_dialog_strong_text(last_component(dialog.path));
  native_dialog_wrapped_text(native_location_text(dialog.path), layout.content_width);
  native_dialog_section_break(layout);
  if (dialog.applications.empty()) {
    native_dialog_text(native_text("dialog.open_with.no_apps"));
  } else {
    // Allows 28 a row plus 8, at most the body height and at least 64: three programs give 92, one
    // gives 36 and is raised to 64. A longer list scrolls inside the child window.
    const float height = std::min(layout.body_height, 28.0f * static_cast<float>(dialog.applications.size()) + 8);
    ImGui::BeginChild("open_with_applications", ImVec2(std::max(layout.content_width, 64.0f), std::max(64.0f, height)),
                      true);
    application_choice_rows(dialog.applications, dialog.selected_application);
    // The toolkit wants EndChild after every BeginChild, whatever BeginChild returned.
    ImGui::EndChild();
  }
  error_line(dialog.error_text, layout.content_width);
  native_dialog_section_break(layout);
  const std::string open = native_text("command.open");
  const std::string cancel = native_text("common.cancel");
  // Open can be pressed only once a program is selected.
  if (const auto clicked = button_row(layout, {{open, dialog.selected_application.has_value()}, {cancel, true}})) {
    // A press is recognised by its label, so the labels within one row must differ in each
    // language; with equal texts both flags would be set.
    answer.open = *clicked == open;
    answer.cancel = *clicked == cancel;
  }
  native_end_dialog_body();
  return answer;
}

NativeShareDialogAnswer show_share_dialog(const NativeDialogLayout& layout, NativeShareDialog& dialog, bool busy) {
  NativeShareDialogAnswer answer;
  native_begin_dialog_body(layout);
  native_dialog_text(native_text("dialog.share.choose"));
  native_dialog_strong_text(format_item_count(dialog.paths.size(), "status.action.selected"));
  // The height hardly varies: up to three items give 64 (3 × 20 = 60 is raised), four or more give
  // 72, and the rest scroll.
  ImGui::BeginChild("share_items", ImVec2(layout.content_width, std::clamp(20.0f * dialog.paths.size(), 64.0f, 72.0f)),
                    false);
  for (const fs::path& path : dialog.paths) native_dialog_text(last_component(path));
  ImGui::EndChild();
  native_dialog_section_break(layout);
  for (const NativeShareOption& option : dialog.options) {
    if (native_dialog_radio_button(option.label, dialog.selected_option == option.kind, option.enabled)) {
      dialog.selected_option = option.kind;
    }
  }
  // The program list is shown only while the application option is both chosen and usable, so
  // choosing e-mail hides it but keeps the selected program.
  if (dialog.selected_option == NativeShareOptionKind::App && dialog.app_option_enabled()) {
    ImGui::Separator();
    // Two programs need 2 × 28 + 8 = 64, six need 176, and from seven on the list stays at 180 and
    // scrolls.
    const float height = std::clamp(28.0f * static_cast<float>(dialog.applications.size()) + 8, 64.0f, 180.0f);
    ImGui::BeginChild("share_applications", ImVec2(layout.content_width, height), true);
    application_choice_rows(dialog.applications, dialog.selected_application);
    ImGui::EndChild();
  }
  error_line(dialog.error_text, layout.content_width);
  native_dialog_section_break(layout);
  const std::string email = native_text("common.email");
  const std::string share = native_text("command.share");
  const std::string cancel = native_text("common.cancel");
  // app_option_enabled() already covers the rule of one item and at least one application; here a
  // selected program and an idle dialog are required on top.
  const bool share_enabled = !busy && dialog.app_option_enabled() && dialog.selected_application.has_value();
  // Enter presses the button of the option chosen.
  const bool email_chosen = dialog.selected_option == NativeShareOptionKind::Email;
  if (const auto clicked = button_row(layout, {{email, !busy, email_chosen}, {share, share_enabled}, {cancel, true}})) {
    answer.email = *clicked == email;
    answer.share = *clicked == share;
    answer.cancel = *clicked == cancel;
  }
  native_end_dialog_body();
  return answer;
}

NativeConfirmCancelAnswer show_map_network_drive_dialog(const NativeDialogLayout& layout,
                                                        NativeMapNetworkDriveDialog& dialog, bool busy) {
  NativeConfirmCancelAnswer answer;
  native_begin_dialog_body(layout);
  native_dialog_wrapped_text(native_text("dialog.map_network_drive.choose"), layout.content_width);
  native_dialog_section_break(layout);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7, 4));
  // EndTable may be called only when BeginTable returned true, so it stands inside the block,
  // while the style pop stands after it and runs in both cases.
  if (ImGui::BeginTable("map_network_drive_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    native_dialog_text(native_text("common.folder"));
    ImGui::TableSetColumnIndex(1);
    // The doubled backslashes are escapes: the hint reads \\server\share. The field takes the
    // content width less 90, which is left for the label column.
    text_field("##network-folder-input", dialog.folder_text, "\\\\server\\share",
               ImVec2(layout.content_width - 90, 24), 0,
               native_map_network_drive_folder_text_edit_widget_info(dialog.folder_text), "network-folder-input", true);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  native_dialog_checkbox(native_text("dialog.map_network_drive.reconnect"), dialog.reconnect_at_sign_in);
  native_dialog_checkbox(native_text("dialog.map_network_drive.different_credentials"),
                         dialog.connect_using_different_credentials);
  error_line(dialog.error_text, layout.content_width);
  native_dialog_section_break(layout);
  const std::string finish = native_text("common.finish");
  const std::string cancel = native_text("common.cancel");
  // Finish depends only on the busy state, so an empty folder text does not disable it and the
  // caller has to deal with that case.
  if (const auto clicked = button_row(layout, {{finish, !busy}, {cancel, true}})) {
    answer.confirm = *clicked == finish;
    answer.cancel = *clicked == cancel;
  }
  native_end_dialog_body();
  return answer;
}

NativeConfirmCancelAnswer show_network_credential_dialog(const NativeDialogLayout& layout,
                                                         NativeNetworkCredentialDialog& dialog, bool busy) {
  NativeConfirmCancelAnswer answer;
  native_begin_dialog_body(layout);
  // The heading and the message come ready-made from the dialog state, while the line that names
  // the target is formatted anew each frame.
  native_dialog_strong_text(dialog.heading);
  native_dialog_wrapped_text(dialog.message, layout.content_width);
  native_dialog_section_break(layout);
  native_dialog_wrapped_text(native_format_text("dialog.network_credential.connect_to", {{"target", dialog.target}}),
                             layout.content_width);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7, 4));
  if (ImGui::BeginTable("network_credential_dialog_grid", 2, ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    native_dialog_text(native_text("common.user_name"));
    ImGui::TableSetColumnIndex(1);
    text_field("##network-user-name-input", dialog.user_name, "", ImVec2(260, 24), 0,
               native_network_credential_user_name_text_edit_widget_info(dialog.user_name), "network-user-name-input",
               true);
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    native_dialog_text(native_text("common.password"));
    ImGui::TableSetColumnIndex(1);
    // The bridge never sets this field nor reads its value.
    g_password_field_id = ImGui::GetID(kPasswordFieldId);
    text_field(kPasswordFieldId, dialog.password, "", ImVec2(260, 24), ImGuiInputTextFlags_Password,
               native_network_credential_password_text_edit_widget_info(), "network-password-input", false);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  native_dialog_checkbox(native_text("dialog.network_credential.remember"), dialog.remember);
  error_line(dialog.error_text, layout.content_width);
  native_dialog_section_break(layout);
  const std::string ok = native_text("common.ok");
  const std::string cancel = native_text("common.cancel");
  if (const auto clicked = button_row(layout, {{ok, !busy}, {cancel, true}})) {
    // The flags only report the press; the typed name and password stay in the dialog state for
    // the caller to use and clear.
    answer.confirm = *clicked == ok;
    answer.cancel = *clicked == cancel;
  }
  native_end_dialog_body();
  return answer;
}

NativeConfirmCancelAnswer show_disconnect_network_drive_dialog(const NativeDialogLayout& layout,
                                                               NativeDisconnectNetworkDriveDialog& dialog, bool busy) {
  NativeConfirmCancelAnswer answer;
  native_begin_dialog_body(layout);
  native_dialog_wrapped_text(native_text("dialog.disconnect_network_drive.choose"), layout.content_width);
  native_dialog_section_break(layout);
  if (dialog.items.empty()) {
    native_dialog_text(native_text("dialog.disconnect_network_drive.empty"));
  } else {
    // The same rule as for the program list: two servers give 64, ten give 288 unless the body is
    // lower, and the minimum of 64 is applied last.
    const float height = std::min(layout.body_height, 28.0f * static_cast<float>(dialog.items.size()) + 8);
    ImGui::BeginChild("disconnect_servers", ImVec2(layout.content_width, std::max(64.0f, height)), true);
    for (std::size_t at = 0; at < dialog.items.size(); ++at) {
      const NativeDisconnectNetworkDriveItem& item = dialog.items[at];
      // Servers may share a label, so the row number makes the ids distinct.
      ImGui::PushID(static_cast<int>(at));
      const bool selected = dialog.selected_path && paths_equal(*dialog.selected_path, item.path);
      if (native_dialog_radio_button(item.label + "##server", selected)) dialog.selected_path = item.path;
      ImGui::PopID();
    }
    ImGui::EndChild();
  }
  error_line(dialog.error_text, layout.content_width);
  native_dialog_section_break(layout);
  const std::string ok = native_text("common.ok");
  const std::string cancel = native_text("common.cancel");
  // OK needs a selected server, so without a selection Cancel is the only button that can be
  // pressed.
  if (const auto clicked = button_row(layout, {{ok, !busy && dialog.selected_path.has_value()}, {cancel, true}})) {
    answer.confirm = *clicked == ok;
    answer.cancel = *clicked == cancel;
  }
  native_end_dialog_body();
  return answer;
}

// The toolkit keeps its own copies of an edited text, so clearing the dialog's password string
// does not reach them. This overwrites the three buffers below with zeros and leaves their sizes
// as they are.
void native_wipe_password_field() {
  // Looking up the state needs a live toolkit context, so without one there is nothing to do.
  if (ImGui::GetCurrentContext() == nullptr) return;
  // Zero means that the password field has not been drawn yet.
  if (g_password_field_id == 0) return;
  // The toolkit holds one editing state, that of the last field edited; if that is another field
  // the result is null and that field's text is left alone.
  ImGuiInputTextState* state = ImGui::GetInputTextState(g_password_field_id);
  if (state == nullptr) return;
  // Fills the full buffers and not just the current length, because the end of a longer, earlier
  // text can remain behind the terminator.
  std::fill(state->TextW.begin(), state->TextW.end(), ImWchar(0));
  std::fill(state->TextA.begin(), state->TextA.end(), char(0));
  std::fill(state->InitialTextA.begin(), state->InitialTextA.end(), char(0));
}

}  // namespace quillmere::native
