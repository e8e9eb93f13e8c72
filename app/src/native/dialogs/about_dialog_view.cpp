/*
 * Draws the body of the About dialog anew each frame from ready-made values and reports what was
 * pressed, without acting on anything itself. Each press only sets its flag in the returned
 * answer, which starts all false, so the caller carries out the work after drawing. The link is
 * plain text made to behave as a button: it joins the dialog's keyboard focus and the
 * accessibility tree under one id, and answers a click from any of the three sources.
 */
#include "native/dialogs/about_dialog_view.h"

#include <imgui.h>

#include "native/accessibility/accessibility_tree.h"
#include "native/app/startup.h"
#include "native/dialogs/dialog_choice_widgets.h"
#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/dialog_keyboard.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

void wrapped(const std::string& text) { native_dialog_wrapped_text(text, native_about_dialog_max_width); }

// The web address as a link: underlined in the link colour, the hand cursor.
bool hyperlink(const std::string& address) {
  const ImVec4 colour = ImGui::GetStyle().Colors[ImGuiCol_ButtonActive];
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(address.c_str());
  ImGui::PopStyleColor();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, ImGui::GetColorU32(colour));
  // A fixed identity: the focus and the bridge keep their hold on the link whatever address it
  // shows.
  const ImGuiID id = ImGui::GetID("about-website");
  NativeAccessibilityNode& node = native_accessibility_tree().node(id);
  node.role = NativeAccessibilityRole::Button;
  node.label = address;
  node.actions = {NativeAccessibilityAction::Click};
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // Asked before the return, whose "or" stops at the first true term: the link must stay a
  // keyboard stop in a frame where the pointer clicks it too.
  const bool keyed = native_dialog_control(id, NativeDialogControlRole::Button, true).pressed;
  return ImGui::IsItemClicked(ImGuiMouseButton_Left) || native_take_accessibility_click(id) || keyed;
}

}  // namespace

NativeAboutDialogAnswer show_about_dialog(const NativeAboutDialogValues& values) {
  NativeAboutDialogAnswer answer;
  native_dialog_strong_text(native_text("app.name"));
  native_dialog_text(native_about_version_text());
  wrapped(native_text("dialog.about.description"));
  wrapped(native_text("dialog.about.tech_stack"));
  if (!values.website.empty()) answer.website_clicked = hyperlink(values.website);
  ImGui::Separator();
  wrapped(native_text("dialog.about.function_keys_note"));
  ImGui::Separator();
  if (values.update_status_line) wrapped(*values.update_status_line);
  if (native_dialog_body_button(native_text("dialog.about.check_update"), values.check_enabled)) {
    answer.check_clicked = true;
  }
  // A reason not to install wins over an offered update, so the enabled button never stands beside
  // the disabled one.
  if (values.install_unavailable_reason) {
    ImGui::SameLine();
    (void)native_dialog_body_button(native_text("dialog.about.install_now"), false);
    // The toolkit reports no hover over a disabled item unless asked to.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      ImGui::SetTooltip("%s", values.install_unavailable_reason->c_str());
    }
  } else if (values.install_offered) {
    ImGui::SameLine();
    if (native_dialog_body_button(native_text("dialog.about.install_now"), true)) answer.install_clicked = true;
  }
  ImGui::Separator();
  if (native_dialog_body_button(native_text("common.ok"), true, ImVec2(80, 28), true)) answer.close_clicked = true;
  return answer;
}

}  // namespace quillmere::native
