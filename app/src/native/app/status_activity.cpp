// The status bar: the number of items shown, then the error line or the
// status line.

#include <imgui.h>

#include <string>

#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"

namespace quillmere::native {

void NativeQuillmereApp::show_status_line() {
  std::size_t count = location_kind == NativeLocationKind::Folder ? state.entries.size() : 0;
  std::string items = native_format_text(
      "status.item_count",
      {{"count", std::to_string(count)}, {"noun", native_text(count == 1 ? "status.item" : "status.items")}});
  ImGui::TextUnformatted(items.c_str());
  if (status.error_message) {
    ImGui::SameLine(0, 24);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(180, 36, 36, 255));
    ImGui::TextUnformatted(status.error_message->c_str());
    ImGui::PopStyleColor();
  } else if (status.status_message) {
    ImGui::SameLine(0, 24);
    ImGui::TextUnformatted(status.status_message->c_str());
  }
}

}  // namespace quillmere::native
