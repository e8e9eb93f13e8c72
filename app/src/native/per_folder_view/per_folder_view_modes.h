#pragma once
// The view mode the user chose for each folder, up to 200 folders, most
// recently chosen last, and its stored text: one line per folder, oldest first,
// "token<TAB>path", lines joined by a line feed.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "native/file_list/file_view_mode.h"

namespace quillmere::native {

inline constexpr std::string_view native_per_folder_view_modes_settings_key = "native_per_folder_view_modes_v1";
inline constexpr std::size_t native_per_folder_view_modes_capacity = 200;

class NativePerFolderViewModes {
 public:
  explicit NativePerFolderViewModes(std::size_t capacity = native_per_folder_view_modes_capacity)
      : capacity_(capacity) {}

  // Replaces any pair of the same folder (compared component by component) with
  // a new last pair, then drops the oldest pairs beyond the capacity.
  void set(const std::filesystem::path& folder, NativeFileViewMode mode);

  // The stored text; an empty list gives the empty text.
  std::string storage_value() const;

  // Lines with one of the eight exact tokens, a TAB and a non-empty path are
  // added in order with set(); every other line is skipped.
  static NativePerFolderViewModes from_storage_value(std::string_view text, std::size_t capacity);

  // The mode of the first pair whose path equals the folder.
  std::optional<NativeFileViewMode> find(const std::filesystem::path& folder) const;

  const std::vector<std::pair<std::filesystem::path, NativeFileViewMode>>& entries() const { return entries_; }
  std::size_t capacity() const { return capacity_; }

 private:
  std::vector<std::pair<std::filesystem::path, NativeFileViewMode>> entries_;
  std::size_t capacity_;
};

// The mode of an exact storage token ("details", "small-icons", ...), or none.
std::optional<NativeFileViewMode> native_file_view_mode_from_storage_token(std::string_view token);

// A folder's view mode: its own, else large icons when the caller says so
// (folders that look like application folders), else Details.
NativeFileViewMode resolve_native_file_view_mode(const std::filesystem::path& folder, bool large_icons_by_default,
                                                 const NativePerFolderViewModes& modes);

}  // namespace quillmere::native
