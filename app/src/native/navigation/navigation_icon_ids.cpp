/*
 * Turns the navigation icon enumerators into their names. The larger enums index a constant table
 * and the two-valued ones compare against one value, so each returned view refers to static text
 * and stays valid.
 */
#include "native/navigation/navigation_icon_ids.h"

#include <array>

namespace quillmere::native {

std::string_view native_debug_text(NativeNavigationIcon icon) {
  // Enumerator values index this table, so both must keep the same order: ThisPc is 2 and reads
  // names[2].
  static constexpr std::array<std::string_view, 14> names{
      "Home",         "Gallery", "ThisPc",    "FullRoot",  "Network",    "Trash", "Applications",
      "Desktop",      "Documents", "Downloads", "UserFolder", "Music",    "Pictures", "Videos"};
  return names[static_cast<std::size_t>(icon)];
}

std::string_view native_debug_text(NativeNavigationIconTone tone) {
  return tone == NativeNavigationIconTone::Original ? "Original" : "LightForeground";
}

std::string_view native_debug_text(NativeNavigationFolderIconAssetId asset) {
  static constexpr std::array<std::string_view, 3> names{"Folder", "FolderOpen", "Pin"};
  return names[static_cast<std::size_t>(asset)];
}

std::string_view native_debug_text(NativeNavigationDisclosureIconAssetId asset) {
  return asset == NativeNavigationDisclosureIconAssetId::Collapsed ? "Collapsed" : "Expanded";
}

}  // namespace quillmere::native
