#pragma once
// Listing one folder into entries: the full listing (with metadata), the
// merged reader shared with the folder search, the listing order, and
// entries built from single paths.
//
// "/Applications" and "/Applications/Utilities" are read together with their
// system twins under "/System"; an entry of a twin whose lower-cased name the
// folder already has is left out.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "platform/directory_reader.h"

namespace quillmere::native {

// One directory entry of the merged read. `reader` belongs to the folder the
// entry came from and stays valid until the next call to `next`.
struct NativeDirectoryItem {
  std::filesystem::path path;
  platform::RawDirectoryEntry raw;
  const platform::DirectoryReader* reader = nullptr;
};

// The same before its path is made: the folder it came from (owned by the
// sequence) and the entry, for callers that make the paths later or never.
struct NativeDirectoryRawItem {
  const std::filesystem::path* folder = nullptr;
  platform::RawDirectoryEntry raw;
  const platform::DirectoryReader* reader = nullptr;
};

// The same as the reader holds it: the name lies in the reader's buffer and
// stays valid until the next call to `next_view`.
struct NativeDirectoryViewItem {
  const std::filesystem::path* folder = nullptr;
  platform::DirectoryEntryView entry;
  const platform::DirectoryReader* reader = nullptr;
};

class NativeDirectoryEntrySequence {
 public:
  // The next entry, an error, or nothing at the end. Errors are passed on as
  // the reader reports them; the caller decides whether to stop.
  std::optional<Result<NativeDirectoryItem>> next();
  // The same without the path.
  std::optional<Result<NativeDirectoryRawItem>> next_raw();
  // The same without a copy of the name.
  std::optional<Result<NativeDirectoryViewItem>> next_view();

 private:
  friend Result<NativeDirectoryEntrySequence> native_read_directory(const std::filesystem::path& folder);
  std::filesystem::path folder_;
  std::optional<platform::DirectoryReader> folder_reader_;
  std::optional<std::filesystem::path> twin_;
  std::optional<platform::DirectoryReader> twin_reader_;
  bool in_twin_ = false;
  std::unordered_set<std::string> seen_lower_names_;
};

// The system twin of "/Applications" and "/Applications/Utilities"
// (compared component by component, case-sensitive); none for other folders.
std::optional<std::filesystem::path> native_system_application_directory(const std::filesystem::path& folder);

// Opens the folder (and its twin, when one exists) for a lazy read.
Result<NativeDirectoryEntrySequence> native_read_directory(const std::filesystem::path& folder);

// The full listing: every entry with its metadata (links not followed, so
// each entry knows whether it is a symbolic link), in listing order. Any
// error fails the whole listing.
Result<std::vector<FileEntry>> native_list_directory_entries(const std::filesystem::path& folder);

// The full listing, or (without metadata) the quick one: names, paths,
// folder and link flags and kinds only, with no metadata calls on file systems that
// report entry types.
Result<std::vector<FileEntry>> native_read_listing(const std::filesystem::path& folder, bool with_metadata);

// The quick listing of at most `limit` entries, the first the folder gives
// (in listing order among themselves), and whether they are all it holds.
struct NativeListingPart {
  std::vector<FileEntry> entries;
  bool whole = true;
};
Result<NativeListingPart> native_read_quick_listing_part(const std::filesystem::path& folder, std::size_t limit);

// Listing order: folders first, then the Unicode lower-case names byte by
// byte, then the names byte by byte. Stable.
void native_sort_file_entries(std::vector<FileEntry>& entries);
// The same order for two entries: whether `a` comes before `b`.
bool native_listing_order_less(const FileEntry& a, const FileEntry& b);
// Where the entry whose path is spelled `path` lies among entries in listing
// order, found by its name (as a folder, then as a file) in a binary search:
// a few comparisons instead of a pass over a large folder. None when it is
// not listed.
std::optional<std::size_t> native_listing_position_of(std::span<const FileEntry> entries,
                                                      const std::filesystem::path& path);

// The entry of a path whose metadata is already read. It is known to be a
// symbolic link when the metadata shows one; otherwise whether it is one is
// left for the caller, who knows whether the read followed links.
FileEntry native_file_entry_from_path_with_metadata(std::filesystem::path path,
                                                    const platform::EntryMetadata& metadata);

// The entry of a path, links followed (a link to a folder becomes a folder
// entry that keeps the link's path and name, and is known to be a link).
Result<FileEntry> native_file_entry_from_path(const std::filesystem::path& path);

// The directory entry's own name as text (invalid UTF-8 replaced).
std::string native_directory_entry_name(const std::string& raw_name);
// The same, taking the bytes when they are valid UTF-8 already.
std::string native_take_directory_entry_name(std::string& raw_name);

}  // namespace quillmere::native
