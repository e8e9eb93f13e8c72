/*
 * Reads a folder's quick listing and judges from such entries whether the folder is shown from it
 * first. The size test and the application-like test each suffice alone.
 */
#include "native/file_list/listing/fast_directory_listing.h"

#include <optional>
#include <string>
#include <string_view>

#include "model/file_kind.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/formatting_files/package_paths.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

Result<std::vector<FileEntry>> native_fast_directory_entries(const std::filesystem::path& folder) {
  return native_read_listing(folder, false);
}

bool native_should_use_fast_application_folder_listing(const std::filesystem::path& folder,
                                                       const std::vector<FileEntry>& entries) {
  if (native_is_macos_package_context_path(folder)) return true;
  std::size_t packages = 0;
  for (const FileEntry& entry : entries) {
    // A plain file with a package's extension does not count.
    if (!entry.is_dir) continue;
    const std::optional<std::string_view> extension = entry.extension();
    if (extension && native_is_package_extension(*extension)) ++packages;
  }
  // With 4 packages, 8 entries pass (8 >= 8) but 9 do not; from 8 packages on, the share no longer
  // matters.
  if (packages > 7 || (packages >= 4 && 2 * packages >= entries.size())) return true;
  std::optional<std::string> name = path_file_name(folder);
  // A path without a last component, or with one that is not valid UTF-8, cannot match by name.
  if (!name || !is_valid_utf8(*name)) return false;
  bool applications =
      equals_ignoring_ascii_case(*name, "applications") || equals_ignoring_ascii_case(*name, "applications.localized");
  return applications && packages >= 2;
}

bool native_folder_shows_quick_listing_first(const std::filesystem::path& folder,
                                             const std::vector<FileEntry>& entries) {
  // The size is compared first, so a large folder skips the pass that counts packages.
  return entries.size() >= native_quick_listing_threshold ||
         native_should_use_fast_application_folder_listing(folder, entries);
}

}  // namespace quillmere::native
