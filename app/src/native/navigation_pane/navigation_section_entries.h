#pragma once
// The rows of the navigation pane's sections above the folder tree: the
// Quick access pins, the Favorites (standard folders and the user's own) and
// the Libraries. Each row is a folder that exists; whether a path is a folder
// is asked once and remembered until the next refresh (every 5 seconds, or
// when the window asks), so a slow or dead mount never stalls a frame more
// than once in that time.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "native/app_state/instant.h"
#include "native/navigation/navigation_icon_ids.h"

namespace quillmere::native {

struct NativeQuickAccessNavigationEntry {
  std::string label;
  std::filesystem::path path;
  bool is_current = false;
  std::string kind_text;  // "Open folder" for the current folder, else "Folder"
};

struct NativeFavoriteFolderEntry {
  std::string label;
  std::filesystem::path path;
  NativeNavigationIcon icon = NativeNavigationIcon::UserFolder;
  bool operator==(const NativeFavoriteFolderEntry&) const = default;
};

// Remembers, per path, whether it is a folder (links followed).
class NativeFolderTestCache {
 public:
  static constexpr std::chrono::seconds refresh_every{5};

  bool is_folder(const std::filesystem::path& path, NativeInstant now);
  // Forgets every answer: the next question reads the disk again.
  void invalidate() { answers_.clear(); }

 private:
  std::map<std::filesystem::path, bool> answers_;
  std::optional<NativeInstant> filled_at_;
};

std::vector<NativeQuickAccessNavigationEntry> native_quick_access_navigation_entries(
    const std::vector<std::filesystem::path>& pinned, const std::optional<std::filesystem::path>& current,
    NativeFolderTestCache& folders, NativeInstant now);

// Applications (when given), then Desktop, Documents and Downloads of the
// home folder, those that exist.
std::vector<NativeFavoriteFolderEntry> native_favorite_folder_entries(
    const std::optional<std::filesystem::path>& home, const std::optional<std::filesystem::path>& applications,
    NativeFolderTestCache& folders, NativeInstant now);
// The standard favorites, then the user's own folders not already there.
std::vector<NativeFavoriteFolderEntry> native_favorite_folder_entries_with_user_paths(
    const std::optional<std::filesystem::path>& home, const std::vector<std::filesystem::path>& user_paths,
    NativeFolderTestCache& folders, NativeInstant now);
// Documents, Music, Pictures and Videos of the home folder, those that exist.
std::vector<NativeFavoriteFolderEntry> native_library_folder_entries(const std::optional<std::filesystem::path>& home,
                                                                     NativeFolderTestCache& folders, NativeInstant now);

// The home folder of the environment (HOME), when it is set and not empty.
std::optional<std::filesystem::path> native_home_folder_from_environment();

}  // namespace quillmere::native
