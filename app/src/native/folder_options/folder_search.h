#pragma once
// The folder search: every item of a folder and of all the folders below it
// whose name matches the search box text and, as the search settings say,
// whose archive entry names or text contents hold it. Breadth first, bounded
// by a number of results and of examined entries, in a fixed order.
//
//   auto found = native_search_directory_entries(folder, "report", settings, cancel.get());
//   if (!found) show(found.error());  // "Search unavailable: {error}"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/folder_options/folder_options_values.h"
#include "platform/directory_reader.h"

namespace quillmere::native {

// Where the walk stops: once this many results are held, or this many
// directory entries have been examined. A benchmark raises them past its tree.
struct NativeFolderSearchLimits {
  std::size_t results = 512;
  std::size_t examined_entries = 4096;
};

// The first this many entry names of each archive are searched.
inline constexpr std::uint64_t native_search_archive_name_limit = 200;
// Files larger than this are not read for their contents.
inline constexpr std::size_t native_search_contents_size_limit = 1'048'576;

// The matching items below `folder`, sorted by their lower-cased path below
// the folder, then by name. A query of white space only gives the folder's
// plain listing. Items and folders denied to the user are skipped; any other
// failure (a folder that vanished meanwhile) fails the whole search. A set
// cancel flag, read before each folder and each entry, fails it with
// "file operation cancelled".
Result<std::vector<FileEntry>> native_search_directory_entries(const std::filesystem::path& folder,
                                                               std::string_view query,
                                                               const NativeFolderOptionsSearchOptions& settings,
                                                               const std::atomic<bool>* cancel = nullptr,
                                                               const NativeFolderSearchLimits& limits = {});

// Whether one item matches (`query` trimmed and lower-cased): by name; else,
// for a query that is not structured, by its first archive entry names
// (archives, when compressed files are included) or by its contents (other
// files, in the contents mode: regular files of at most 1 MiB of UTF-8).
bool native_search_entry_matches(const std::filesystem::path& path, std::string_view name, FileKind kind,
                                 bool is_folder, std::string_view query,
                                 const NativeFolderOptionsSearchOptions& settings);

// The result entry of an item: the folder flag and size from the metadata
// (a symbolic link is never a folder), each time when the metadata has it.
FileEntry native_search_file_entry(std::filesystem::path path, std::string name, FileKind kind,
                                   const platform::EntryMetadata& metadata);

}  // namespace quillmere::native
