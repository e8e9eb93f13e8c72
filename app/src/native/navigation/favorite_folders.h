#pragma once
// The standard favorites: Applications, then Desktop, Documents and Downloads
// in the home folder, each only while it is an existing folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "native/navigation/navigation_icon_ids.h"

namespace quillmere::native {

struct NativeFavoriteFolderEntry {
  std::string label;
  std::filesystem::path path;
  NativeNavigationIcon icon = NativeNavigationIcon::UserFolder;
  bool operator==(const NativeFavoriteFolderEntry&) const = default;
};

std::vector<NativeFavoriteFolderEntry> native_favorite_folder_entries(
    const std::optional<std::filesystem::path>& home, const std::optional<std::filesystem::path>& applications);

}  // namespace quillmere::native
