#include "native/navigation/tab.h"

#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {

std::string native_tab_title(NativeLocationKind kind, const std::filesystem::path& current_folder) {
  switch (kind) {
    case NativeLocationKind::Home:
      return native_text("location.home");
    case NativeLocationKind::Gallery:
      return native_text("location.gallery");
    case NativeLocationKind::ThisPc:
      return native_text("location.this_pc");
    case NativeLocationKind::Network:
      return native_text("location.network");
    case NativeLocationKind::Trash:
      return native_text("location.trash");
    case NativeLocationKind::Folder:
      break;
  }
  return native_path_title(current_folder);
}

void NativeTabBarState::sync_active_tab(NativeLocationKind kind, const std::filesystem::path& current_folder) {
  for (NativeQuillmereTab& tab : tabs) {
    if (tab.id != active_tab_id) continue;
    tab.location_kind = kind;
    tab.path = current_folder;
    tab.title = native_tab_title(kind, current_folder);
  }
}

}  // namespace quillmere::native
