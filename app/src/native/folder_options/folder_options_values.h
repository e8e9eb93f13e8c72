#pragma once
// The Folder Options choices kept between runs, with their stored forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "native/navigation/view_options.h"

namespace quillmere::native {

// Where a window opened without a folder starts.
enum class NativeFolderOptionsStartLocation : std::uint8_t { Home = 0, ThisPc = 1, LastFolder = 2 };
std::optional<NativeFolderOptionsStartLocation> native_folder_options_start_location_from_storage_value(
    std::string_view text);
std::string_view native_folder_options_start_location_storage_value(NativeFolderOptionsStartLocation value);

// Where a folder opens.
enum class NativeFolderOptionsBrowseFoldersMode : std::uint8_t { SameWindow = 0, OwnWindow = 1 };
std::optional<NativeFolderOptionsBrowseFoldersMode> native_folder_options_browse_folders_from_storage_value(
    std::string_view text);
std::string_view native_folder_options_browse_folders_storage_value(NativeFolderOptionsBrowseFoldersMode value);

// What the Home page shows.
struct NativeFolderOptionsPrivacyOptions {
  bool recent_files = true;
  bool frequent_folders = true;
  // "recent-files=true;frequent-folders=false"
  static std::optional<NativeFolderOptionsPrivacyOptions> from_storage_value(std::string_view text);
  std::string storage_value() const;
  bool operator==(const NativeFolderOptionsPrivacyOptions&) const = default;
};

enum class NativeFolderOptionsSearchMode : std::uint8_t { Indexed = 0, AlwaysContents = 1 };

// How the folder search looks into files.
struct NativeFolderOptionsSearchOptions {
  NativeFolderOptionsSearchMode mode = NativeFolderOptionsSearchMode::Indexed;
  bool system_directories = false;
  bool compressed_files = false;
  // "indexed;system-directories=false;compressed=true"
  static std::optional<NativeFolderOptionsSearchOptions> from_storage_value(std::string_view text);
  std::string storage_value() const;
  bool operator==(const NativeFolderOptionsSearchOptions&) const = default;
};

// "true"/"false" after trimming; none otherwise.
std::optional<bool> native_storage_flag(std::string_view text);
// The same with ASCII case ignored ("TRUE", " False ").
std::optional<bool> native_storage_flag_ignoring_case(std::string_view text);

// The Folder Options of a window.
struct NativeFolderOptionsState {
  NativeFolderOptionsStartLocation folder_options_start_location = NativeFolderOptionsStartLocation::LastFolder;
  NativeFolderOptionsBrowseFoldersMode folder_options_browse_folders = NativeFolderOptionsBrowseFoldersMode::SameWindow;
  NativeFolderOptionsPrivacyOptions folder_options_privacy;
  NativeViewOptions folder_options_view;
  NativeFolderOptionsSearchOptions folder_options_search;
};

}  // namespace quillmere::native
