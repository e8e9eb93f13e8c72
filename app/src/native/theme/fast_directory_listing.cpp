#include "native/theme/fast_directory_listing.h"

#include <optional>
#include <string>

#include "model/file_kind.h"
#include "native/file_list/directory_listing.h"
#include "native/formatting_files/package_paths.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

Result<std::vector<FileEntry>> native_fast_directory_entries(const std::filesystem::path& folder) {
  Result<NativeDirectoryEntrySequence> sequence = native_read_directory(folder);
  if (!sequence) return std::unexpected(sequence.error());
  std::vector<FileEntry> entries;
  // Entries are built in place in a list that grows in large steps: moving
  // 100,000 of them again and again costs more than reading the folder.
  entries.reserve(256);
  while (std::optional<Result<NativeDirectoryItem>> item = sequence->next()) {
    if (!*item) return std::unexpected(item->error());
    NativeDirectoryItem& current = **item;
    std::expected<platform::DirectoryEntryType, int> type = current.reader->type_of(current.raw);
    if (!type) return fail_errno(type.error());
    if (entries.size() == entries.capacity()) entries.reserve(entries.capacity() * 4);
    FileEntry& entry = entries.emplace_back();
    entry.name = native_take_directory_entry_name(current.raw.name);
    entry.path = std::move(current.path);
    entry.is_dir = *type == platform::DirectoryEntryType::Directory;
    entry.kind = FileKind::from_path(entry.path, entry.is_dir);
  }
  native_sort_file_entries(entries);
  return entries;
}

bool native_should_use_fast_application_folder_listing(const std::filesystem::path& folder,
                                                       const std::vector<FileEntry>& entries) {
  if (native_is_macos_package_context_path(folder)) return true;
  std::size_t packages = 0;
  for (const FileEntry& entry : entries) {
    if (entry.is_dir && native_has_package_extension(entry.path)) ++packages;
  }
  if (packages > 7 || (packages >= 4 && 2 * packages >= entries.size())) return true;
  std::optional<std::string> name = path_file_name(folder);
  if (!name || !is_valid_utf8(*name)) return false;
  bool applications =
      equals_ignoring_ascii_case(*name, "applications") || equals_ignoring_ascii_case(*name, "applications.localized");
  return applications && packages >= 2;
}

}  // namespace quillmere::native
