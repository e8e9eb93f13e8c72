/*
 * Builds the rows of the pane's sections from pinned paths, the user's folders and fixed names
 * under the home folder. Each builder puts its candidates through the folder test cache passed in
 * and keeps those that are folders, in the order given. Sections that share one cache share its
 * answers, so Documents, wanted by both Favorites and Libraries, is looked up on disk once per
 * refresh interval.
 */
#include "native/navigation_pane/navigation_section_entries.h"

#include <cstdlib>
#include <system_error>

#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

bool NativeFolderTestCache::is_folder(const fs::path& path, NativeInstant now) {
  // One time stamp covers the whole map, not each path: an answer added 4 seconds after the map
  // was started lasts only 1 more second. A time earlier than the stamp also empties the map;
  // otherwise old answers would stay until the clock had caught up.
  if (!filled_at_ || now - *filled_at_ >= refresh_every || now < *filled_at_) {
    answers_.clear();
    filled_at_ = now;
  }
  auto found = answers_.find(path);
  if (found != answers_.end()) return found->second;
  std::error_code error;
  // The error_code overload keeps a failed lookup from throwing. A path that is missing or cannot
  // be read counts as no folder, and that answer is remembered too, so a folder created just
  // afterwards shows up only after the next refresh or invalidate().
  const bool folder = fs::is_directory(path, error) && !error;
  answers_.emplace(path, folder);
  return folder;
}

namespace {

bool contains_path(const std::vector<NativeFavoriteFolderEntry>& entries, const fs::path& path) {
  for (const NativeFavoriteFolderEntry& entry : entries) {
    if (paths_equal(entry.path, path)) return true;
  }
  return false;
}

}  // namespace

std::vector<NativeQuickAccessNavigationEntry> native_quick_access_navigation_entries(
    const std::vector<fs::path>& pinned, const std::optional<fs::path>& current, NativeFolderTestCache& folders,
    NativeInstant now) {
  std::vector<NativeQuickAccessNavigationEntry> entries;
  for (const fs::path& path : pinned) {
    bool seen = false;
    for (const auto& entry : entries) seen = seen || paths_equal(entry.path, path);
    // The duplicate test comes first, so a repeated pin costs no folder lookup. The first of equal
    // pins keeps its place and its spelling of the path.
    if (seen || !folders.is_folder(path, now)) continue;
    // With no current folder, no row is marked as current.
    const bool is_current = current && paths_equal(*current, path);
    entries.push_back({.label = native_path_title(path),
                       .path = path,
                       .is_current = is_current,
                       .kind_text = native_text(is_current ? "common.open_folder" : "common.folder")});
  }
  return entries;
}

std::vector<NativeFavoriteFolderEntry> native_favorite_folder_entries(const std::optional<fs::path>& home,
                                                                      const std::optional<fs::path>& applications,
                                                                      NativeFolderTestCache& folders,
                                                                      NativeInstant now) {
  std::vector<NativeFavoriteFolderEntry> candidates;
  // The order of the pushes is the order of the rows. Without a home folder only Applications can
  // remain, and without either the list is empty.
  if (applications) {
    candidates.push_back({native_text("common.applications"), *applications, NativeNavigationIcon::Applications});
  }
  if (home) {
    candidates.push_back({native_text("common.desktop"), *home / "Desktop", NativeNavigationIcon::Desktop});
    candidates.push_back({native_text("common.documents"), *home / "Documents", NativeNavigationIcon::Documents});
    candidates.push_back({native_text("common.downloads"), *home / "Downloads", NativeNavigationIcon::Downloads});
  }
  std::vector<NativeFavoriteFolderEntry> entries;
  for (NativeFavoriteFolderEntry& candidate : candidates) {
    if (folders.is_folder(candidate.path, now)) entries.push_back(std::move(candidate));
  }
  return entries;
}

std::vector<NativeFavoriteFolderEntry> native_favorite_folder_entries_with_user_paths(
    const std::optional<fs::path>& home, const std::vector<fs::path>& user_paths, NativeFolderTestCache& folders,
    NativeInstant now) {
  std::vector<NativeFavoriteFolderEntry> entries =
      native_favorite_folder_entries(home, fs::path("/Applications"), folders, now);
  for (const fs::path& path : user_paths) {
    // Entries grows as the loop runs, so this drops user folders that repeat a standard favorite
    // as well as those that repeat an earlier user folder. A standard folder keeps its own label
    // and icon this way.
    if (contains_path(entries, path) || !folders.is_folder(path, now)) continue;
    entries.push_back({native_path_title(path), path, NativeNavigationIcon::UserFolder});
  }
  return entries;
}

std::vector<NativeFavoriteFolderEntry> native_library_folder_entries(const std::optional<fs::path>& home,
                                                                     NativeFolderTestCache& folders,
                                                                     NativeInstant now) {
  // All four libraries lie under the home folder, so without one there is nothing to look up.
  if (!home) return {};
  const std::vector<NativeFavoriteFolderEntry> candidates{
      {native_text("common.documents"), *home / "Documents", NativeNavigationIcon::Documents},
      {native_text("common.music"), *home / "Music", NativeNavigationIcon::Music},
      {native_text("common.pictures"), *home / "Pictures", NativeNavigationIcon::Pictures},
      {native_text("common.videos"), *home / "Videos", NativeNavigationIcon::Videos},
  };
  std::vector<NativeFavoriteFolderEntry> entries;
  for (const NativeFavoriteFolderEntry& candidate : candidates) {
    if (folders.is_folder(candidate.path, now)) entries.push_back(candidate);
  }
  return entries;
}

std::optional<fs::path> native_home_folder_from_environment() {
  const char* home = std::getenv("HOME");
  // An empty HOME would make an empty path, and the standard folders would then be looked up
  // relative to the working directory.
  if (home == nullptr || home[0] == '\0') return std::nullopt;
  return fs::path(home);
}

}  // namespace quillmere::native
