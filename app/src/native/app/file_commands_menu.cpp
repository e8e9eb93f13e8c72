// The file commands as a plain pop-up on a secondary click in the file view,
// so that every file operation can be reached with the pointer until the
// context menus draw their own: the items of the folder (or of the Trash),
// each enabled when its command could act, raised as commands.

#include <imgui.h>

#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

using K = NativeCommandKind;

constexpr const char* kPopupId = "##file-commands";

struct MenuItem {
  const char* label_key;
  NativeCommandKind command;
  bool enabled;
};

const struct {
  const char* label_key;
  NativeCommandKind command;
} kCompressFormats[] = {
    {"command.compress_zip", K::CompressToZip},     {"command.compress_7z", K::CompressToSevenZip},
    {"command.compress_tar", K::CompressToTar},     {"command.compress_targz", K::CompressToTarGzip},
    {"command.compress_rar", K::CompressToRar},     {"command.compress_cpio", K::CompressToCpio},
    {"command.compress_nupkg", K::CompressToNuPkg}, {"command.compress_uu", K::CompressToUu},
    {"command.compress_xar", K::CompressToXar},
};

void show_items(std::initializer_list<MenuItem> items, std::vector<NativeQuillmereCommand>& raised) {
  for (const MenuItem& item : items) {
    if (ImGui::MenuItem(native_text(item.label_key).c_str(), nullptr, false, item.enabled)) {
      raised.push_back(item.command);
    }
  }
}

}  // namespace

void NativeQuillmereApp::show_file_commands_popup(const ImVec2& view_min, const ImVec2& view_max,
                                                  std::vector<NativeQuillmereCommand>& raised) {
  // A secondary click over the view opens it; over an item that is not
  // selected, the view has made that item the selection first.
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) && ImGui::IsMouseHoveringRect(view_min, view_max) &&
      !ImGui::IsPopupOpen(kPopupId)) {
    ImGui::OpenPopup(kPopupId);
  }
  if (!ImGui::BeginPopup(kPopupId)) return;
  const bool selection = !state.selected_paths.empty();
  const bool one = state.selected_paths.size() == 1;
  if (location_kind == NativeLocationKind::Trash) {
    const bool has_entries = !current_trash_entries_snapshot().entries.empty();
    show_items({{"command.restore_selected", K::RestoreFromTrash, can_restore_selected_from_trash()},
                {"command.restore_all", K::RestoreAllFromTrash, has_entries},
                {"command.delete_permanently", K::PermanentDelete, selection},
                {"command.empty_trash", K::EmptyTrash, has_entries}},
               raised);
  } else {
    const bool archive = one && native_is_extractable_archive_path(state.selected_paths.front());
    show_items({{"command.cut", K::Cut, selection},
                {"command.copy", K::Copy, selection},
                {"command.paste", K::Paste, state.clipboard.has_value()},
                {"command.rename", K::StartRename, one},
                {"command.delete", K::Delete, selection},
                {"command.delete_permanently", K::PermanentDelete, selection},
                {"command.create_shortcut", K::CreateShortcut, selection}},
               raised);
    ImGui::Separator();
    for (const auto& format : kCompressFormats) {
      if (ImGui::MenuItem(native_text(format.label_key).c_str(), nullptr, false, selection)) {
        raised.push_back(format.command);
      }
    }
    show_items({{"command.extract_all", K::ExtractAll, archive}}, raised);
    ImGui::Separator();
    show_items({{"command.new_folder", K::NewFolder, true}, {"command.new_text_document", K::NewTextDocument, true}},
               raised);
  }
  ImGui::Separator();
  show_items({{"command.undo", K::Undo, undo_is_possible(false)}, {"command.redo", K::Redo, undo_is_possible(true)}},
             raised);
  ImGui::EndPopup();
}

}  // namespace quillmere::native
