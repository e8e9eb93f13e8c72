// Drawing the window: the address line, the folder's entries as a plain,
// clipped table (name, date modified, type, size) in which a double-click on
// a folder opens it, and the status line.

#include <imgui.h>

#include <ctime>
#include <string>

#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

std::string date_text(const std::optional<FileTime>& time) {
  if (!time) return {};
  std::time_t seconds = std::chrono::system_clock::to_time_t(*time);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  char buffer[32];
  std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
  return std::string(buffer, length);
}

const char* kind_label_key(FileKind kind) {
  switch (kind) {
    case FileKind::Folder:
      return "common.folder";
    case FileKind::Image:
      return "common.image_file";
    case FileKind::Document:
      return "common.document_file";
    case FileKind::SourceCode:
      return "common.source_file";
    case FileKind::Archive:
      return "common.archive_file";
    default:
      return "common.file";
  }
}

// Whole kilobytes rounded up, with thousands separators ("1,234 KB").
std::string size_text(const std::optional<std::uint64_t>& size) {
  if (!size) return {};
  std::string digits = std::to_string((*size + 1023) / 1024);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  text += " KB";
  return text;
}

}  // namespace

void NativeQuillmereApp::draw(platform::WindowFrame& frame) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin("##quillmere-window", nullptr, kFlags);
  ImGui::TextUnformatted(address_bar_text.c_str());
  ImGui::Separator();
  show_plain_file_list();
  show_status_line();
  ImGui::End();

  if (pending_open_folder) {
    std::filesystem::path folder = std::move(*pending_open_folder);
    pending_open_folder.reset();
    if (Status opened = navigate_to_with_history(folder); !opened) error_message = opened.error().display_text();
    frame.request_repaint();
  }
}

void NativeQuillmereApp::show_plain_file_list() {
  float status_height = layout_metrics.start;
  ImVec2 size(0, std::max(ImGui::GetContentRegionAvail().y - status_height, 1.0f));
  constexpr ImGuiTableFlags kTableFlags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersV |
                                          ImGuiTableFlags_Resizable | ImGuiTableFlags_SizingFixedFit;
  if (!ImGui::BeginTable("##plain-file-list", 4, kTableFlags, size)) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn(native_text("sort.name").c_str(), ImGuiTableColumnFlags_WidthFixed,
                          details_column_widths.name);
  ImGui::TableSetupColumn(native_text("sort.date_modified").c_str(), ImGuiTableColumnFlags_WidthFixed,
                          details_column_widths.date_modified);
  ImGui::TableSetupColumn(native_text("sort.type").c_str(), ImGuiTableColumnFlags_WidthFixed,
                          details_column_widths.type);
  ImGui::TableSetupColumn(native_text("sort.size").c_str(), ImGuiTableColumnFlags_WidthFixed,
                          details_column_widths.size);
  ImGui::TableHeadersRow();

  const std::vector<FileEntry>* shown = location_kind == NativeLocationKind::Folder ? &state.entries : nullptr;
  int count = shown != nullptr ? static_cast<int>(shown->size()) : 0;
  ImGuiListClipper clipper;
  clipper.Begin(count);
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      const FileEntry& entry = (*shown)[static_cast<std::size_t>(row)];
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::PushID(row);
      bool selected = std::find(state.selected_paths.begin(), state.selected_paths.end(), entry.path) !=
                      state.selected_paths.end();
      if (ImGui::Selectable(entry.name.c_str(), selected,
                            ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        const ImGuiIO& io = ImGui::GetIO();
        NativeSelectionMode mode = io.KeyShift  ? NativeSelectionMode::Range
                                   : io.KeyCtrl ? NativeSelectionMode::Toggle
                                                : NativeSelectionMode::Replace;
        state.select_path_with_mode(entry.path, mode);
        if (entry.is_dir && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) pending_open_folder = entry.path;
      }
      ImGui::PopID();
      ImGui::TableSetColumnIndex(1);
      ImGui::TextUnformatted(date_text(entry.modified).c_str());
      ImGui::TableSetColumnIndex(2);
      ImGui::TextUnformatted(native_text(kind_label_key(entry.kind)).c_str());
      ImGui::TableSetColumnIndex(3);
      ImGui::TextUnformatted(size_text(entry.size).c_str());
    }
  }
  ImGui::EndTable();
}

void NativeQuillmereApp::show_status_line() {
  std::size_t count = location_kind == NativeLocationKind::Folder ? state.entries.size() : 0;
  std::string items = native_format_text(
      "status.item_count",
      {{"count", std::to_string(count)}, {"noun", native_text(count == 1 ? "status.item" : "status.items")}});
  ImGui::TextUnformatted(items.c_str());
  if (error_message) {
    ImGui::SameLine(0, 24);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(180, 36, 36, 255));
    ImGui::TextUnformatted(error_message->c_str());
    ImGui::PopStyleColor();
  } else if (status_message) {
    ImGui::SameLine(0, 24);
    ImGui::TextUnformatted(status_message->c_str());
  }
}

}  // namespace quillmere::native
