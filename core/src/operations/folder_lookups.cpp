/*
 * Answers what kind of entry a path names, reading the paths of one folder through one shared
 * folder record. Callers first count the names they will ask about; the first lookup in a folder
 * opens it, and the count at that moment decides whether the folder is listed whole. Each lookup
 * splits its path into folder key and name, then answers from the list or from a status read. A
 * list is a snapshot from that first lookup, so entries created afterwards do not show in it.
 */
#include "operations/folder_lookups.h"

#include <cerrno>

#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform_result.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// A single pass pays where it replaces enough status reads: at least this
// many of the names asked about, and at most this many entries per name.
constexpr std::size_t names_worth_a_pass = 64;
constexpr std::uint64_t entries_per_name_read = 4;
// A folder's size in bytes over its number of entries, about, on ext4.
constexpr std::uint64_t bytes_per_entry = 32;

// The folder's key and the name, as views into the path itself where the
// path has its one spelling; `storage` holds the key otherwise.
struct FolderAndName {
  std::string_view folder;
  std::string_view name;
};
// The result points into `path` or `storage`, so both must outlive it. An empty folder key becomes
// ".", a folder that can be opened.
std::optional<FolderAndName> folder_and_name(const fs::path& path, std::string& storage) {
  const auto name = path_file_name_view(path);
  if (!name) return std::nullopt;
  if (const auto parent = normalized_parent_key_view(path); parent && !parent->empty())
    return FolderAndName{*parent, *name};
  const auto parent_path = path_parent(path);
  if (!parent_path) return std::nullopt;
  storage = normalized_path_key(*parent_path);
  if (storage.empty()) storage.push_back('.');
  return FolderAndName{storage, *name};
}

EntryPresence presence_of(const platform::FileStatus& status) {
  if (status.is_directory()) return EntryPresence::Folder;
  return status.is_symbolic_link() ? EntryPresence::Link : EntryPresence::Other;
}

// ENOTDIR counts as missing too: where "a" is a plain file, "a/b" cannot exist.
Result<EntryPresence> status_presence(platform::SysResult<platform::FileStatus> status) {
  if (status) return presence_of(*status);
  if (status.error() == ENOENT || status.error() == ENOTDIR) return EntryPresence::Missing;
  return std::unexpected(io_error_from_platform(status.error()));
}

}  // namespace

// The reference stays good while other folders are added, as an unordered_map does not move its
// elements when it grows.
FolderLookups::Folder& FolderLookups::folder_of(std::string_view key) {
  if (auto found = folders_.find(key); found != folders_.end()) return found->second;
  return folders_[std::string(key)];
}

void FolderLookups::expect(const fs::path& path) {
  std::string storage;
  if (auto parts = folder_and_name(path, storage)) ++folder_of(parts->folder).expected;
}

void FolderLookups::expect_in(const fs::path& folder, std::size_t count) {
  std::string key = normalized_path_key(folder);
  // The key must be spelled as `folder_and_name` spells it, or the count lands on a record that no
  // lookup uses.
  if (key.empty()) key.push_back('.');
  folder_of(key).expected += count;
}

void FolderLookups::open(Folder& folder, const std::string& key) {
  // Set before the attempt, so a folder that cannot be opened is tried only once.
  folder.opened = true;
  auto handle = platform::open_folder(key);
  if (!handle) return;
  folder.handle = std::move(*handle);
  // The list is searched byte by byte, so it can replace status reads only in a folder that
  // matches names the same way.
  if (folder.expected < names_worth_a_pass || !platform::folder_names_match_exactly(folder.handle.get())) return;
  auto status = platform::handle_status(folder.handle.get());
  // With 100 names expected the limit is 400 estimated entries, so a folder size of up to 12831
  // bytes is still listed.
  if (!status || status->size / bytes_per_entry > entries_per_name_read * folder.expected) return;
  auto reader = platform::DirectoryReader::open(key);
  if (!reader) return;
  std::unordered_map<std::string, platform::DirectoryEntryType, KeyHash, std::equal_to<>> names;
  names.reserve(static_cast<std::size_t>(status->size / bytes_per_entry));
  while (auto item = reader->next()) {
    if (!*item) return;  // unreadable: each name is read on its own
    names.emplace(std::move((*item)->name), (*item)->type);
  }
  // Stored only after a complete pass: with a partial list, `lookup` would report existing names
  // as missing.
  folder.names = std::move(names);
}

Result<EntryPresence> FolderLookups::lookup(const fs::path& path) {
  std::string storage;
  auto parts = folder_and_name(path, storage);
  if (!parts) return status_presence(platform::link_status(path));
  Folder& folder = folder_of(parts->folder);
  if (!folder.opened) open(folder, std::string(parts->folder));
  // Without a handle the full path is read, which also yields the error to report.
  if (folder.handle.get() < 0) return status_presence(platform::link_status(path));
  if (folder.names) {
    const auto found = folder.names->find(parts->name);
    if (found == folder.names->end()) return EntryPresence::Missing;
    switch (found->second) {
      case platform::DirectoryEntryType::Directory: return EntryPresence::Folder;
      case platform::DirectoryEntryType::SymbolicLink: return EntryPresence::Link;
      // The pass gave no type for this entry, so the status read below settles it.
      case platform::DirectoryEntryType::Unknown: break;
      default: return EntryPresence::Other;
    }
  }
  return status_presence(platform::status_in_directory(folder.handle.get(), std::string(parts->name)));
}

}  // namespace quillmere
