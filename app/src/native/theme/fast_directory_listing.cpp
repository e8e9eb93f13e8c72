#include "native/theme/fast_directory_listing.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "model/file_kind.h"
#include "native/file_list/directory_listing.h"
#include "native/file_list/view_sort_keys.h"
#include "native/formatting_files/package_paths.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

// One entry read but not yet made: its paths are made in listing order once
// the whole folder is read, so that the list of entries is sized once and
// never moved (most of the time of a quick listing of 100,000 entries went
// into growing, sorting and moving a list of finished entries).
struct PendingEntry {
  std::string name;  // the entry's name as text; also its bytes when they are valid UTF-8
  bool in_twin = false;
  bool is_dir = false;
};

}  // namespace

Result<std::vector<FileEntry>> native_fast_directory_entries(const std::filesystem::path& folder) {
  Result<NativeDirectoryEntrySequence> sequence = native_read_directory(folder);
  if (!sequence) return std::unexpected(sequence.error());
  // Blocks rather than one growing list: nothing is moved while reading.
  std::deque<PendingEntry> pending;
  std::unordered_map<std::size_t, std::string> raw_names;  // the bytes of names that are not UTF-8
  const std::filesystem::path* folders[2] = {nullptr, nullptr};
  while (std::optional<Result<NativeDirectoryRawItem>> item = sequence->next_raw()) {
    if (!*item) return std::unexpected(item->error());
    NativeDirectoryRawItem& current = **item;
    std::expected<platform::DirectoryEntryType, int> type = current.reader->type_of(current.raw);
    if (!type) return fail_errno(type.error());
    PendingEntry& entry = pending.emplace_back();
    entry.in_twin = folders[0] != nullptr && current.folder != folders[0];
    folders[entry.in_twin ? 1 : 0] = current.folder;
    entry.is_dir = *type == platform::DirectoryEntryType::Directory;
    if (is_valid_utf8(current.raw.name)) {
      entry.name = std::move(current.raw.name);
    } else {
      entry.name = native_directory_entry_name(current.raw.name);
      raw_names.emplace(pending.size() - 1, std::move(current.raw.name));
    }
  }

  NativeViewSortKeys keys(pending.size());
  for (const PendingEntry& entry : pending) keys.add(entry.name, entry.is_dir, 0);
  const std::vector<std::uint32_t> order = std::move(keys).order(false);

  std::vector<FileEntry> entries;
  entries.reserve(pending.size());
  for (std::uint32_t index : order) {
    PendingEntry& source = pending[index];
    FileEntry& entry = entries.emplace_back();
    const auto raw = raw_names.find(index);
    entry.path = *folders[source.in_twin ? 1 : 0] / (raw == raw_names.end() ? source.name : raw->second);
    entry.name = std::move(source.name);
    entry.is_dir = source.is_dir;
    entry.kind = FileKind::from_path(entry.path, entry.is_dir);
  }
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
