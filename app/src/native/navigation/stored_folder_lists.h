#pragma once
// The stored text forms of the Quick access pins, the favorites and the
// recent folders: one item a line, joined by "\n".

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::native {

// The absolute paths, duplicates (component by component) dropped.
std::string native_quick_access_pinned_paths_storage_value(const std::vector<std::filesystem::path>& paths);
// One path a line; blank lines, relative paths and duplicates skipped.
std::vector<std::filesystem::path> native_quick_access_pinned_paths_from_storage_value(std::string_view text);

// The same forms, in list order (newest first), at most 10 written.
std::string native_recent_folder_paths_storage_value(const std::vector<std::filesystem::path>& paths);
std::vector<std::filesystem::path> native_recent_folder_paths_from_storage_value(std::string_view text);

// [path] when it is an absolute path of an existing folder, else empty.
std::vector<std::filesystem::path> native_initial_recent_folder_paths(const std::filesystem::path& path);

// The folder lists a window keeps: the Quick access pins, the favorites and
// the recent folders (newest first).
struct NativeFolderLists {
  std::vector<std::filesystem::path> quick_access_pins;
  std::vector<std::filesystem::path> favorite_folders;
  std::vector<std::filesystem::path> recent_folders;

  // Each takes a stored text: a text that gives no path although it is not
  // blank is refused (false) and the list stays as it was.
  bool apply_quick_access_pinned_paths_storage(std::string_view text);
  bool apply_favorite_folder_paths_storage(std::string_view text);
  bool apply_recent_folders_storage(std::string_view text);

  // An absolute path of an existing folder becomes the newest recent folder
  // (an equal one moves to the front); at most 10 are kept.
  void remember_recent_folder(const std::filesystem::path& folder);
};

}  // namespace quillmere::native
