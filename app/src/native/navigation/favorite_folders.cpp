/*
 * Builds the labelled list of standard folders from the given home and applications paths, then
 * drops those that are not directories at the time of the call.
 */
#include "native/navigation/favorite_folders.h"

#include <algorithm>
#include <system_error>

#include "native/localization/localization.h"

namespace quillmere::native {

namespace fs = std::filesystem;

std::vector<NativeFavoriteFolderEntry> native_favorite_folder_entries(const std::optional<fs::path>& home,
                                                                      const std::optional<fs::path>& applications) {
  std::vector<NativeFavoriteFolderEntry> entries;
  if (applications) {
    entries.push_back({native_text("common.applications"), *applications, NativeNavigationIcon::Applications});
  }
  if (home) {
    entries.push_back({native_text("common.desktop"), *home / "Desktop", NativeNavigationIcon::Desktop});
    entries.push_back({native_text("common.documents"), *home / "Documents", NativeNavigationIcon::Documents});
    entries.push_back({native_text("common.downloads"), *home / "Downloads", NativeNavigationIcon::Downloads});
  }
  // Filtering last keeps the order of the remaining entries. The error_code overload reports a
  // failed check as false instead of throwing, so a folder that cannot be examined is left out
  // too.
  std::erase_if(entries, [](const NativeFavoriteFolderEntry& entry) {
    std::error_code error;
    return !fs::is_directory(entry.path, error);
  });
  return entries;
}

}  // namespace quillmere::native
