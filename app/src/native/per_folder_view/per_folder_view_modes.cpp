/*
 * Remembers view modes as a flat list of folder and mode pairs, turns it into text and back, and
 * picks the mode a folder opens with. Pairs enter the list through set() alone, also when stored
 * text is read, so loaded lists obey the same rules on duplicates and capacity.
 */
#include "native/per_folder_view/per_folder_view_modes.h"

#include <algorithm>

#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

void NativePerFolderViewModes::set(const std::filesystem::path& folder, NativeFileViewMode mode) {
  // Erasing before appending keeps one pair per folder and moves a folder chosen again to the end,
  // away from the next trim.
  std::erase_if(entries_, [&](const auto& entry) { return paths_equal(entry.first, folder); });
  entries_.emplace_back(folder, mode);
  if (entries_.size() > capacity_) {
    // The front holds the oldest choices: 201 pairs with a capacity of 200 lose just the first.
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - capacity_));
  }
}

std::string NativePerFolderViewModes::storage_value() const {
  std::string text;
  for (const auto& [folder, mode] : entries_) {
    if (!text.empty()) text += '\n';
    text += mode.token();
    text += '\t';
    text += lossy_utf8(folder.native());
  }
  return text;
}

NativePerFolderViewModes NativePerFolderViewModes::from_storage_value(std::string_view text, std::size_t capacity) {
  NativePerFolderViewModes modes(capacity);
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The rest is advanced before any continue below, so a skipped line cannot stall the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Only the first tab splits the line; later ones stay in the path.
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const auto mode = native_file_view_mode_from_storage_token(line.substr(0, tab));
    const std::string_view path = line.substr(tab + 1);
    if (!mode || path.empty()) continue;
    // When a folder is repeated, the later line wins.
    modes.set(std::filesystem::path(std::string(path)), *mode);
  }
  return modes;
}

std::optional<NativeFileViewMode> NativePerFolderViewModes::find(const std::filesystem::path& folder) const {
  for (const auto& [path, mode] : entries_) {
    if (paths_equal(path, folder)) return mode;
  }
  return std::nullopt;
}

std::optional<NativeFileViewMode> native_file_view_mode_from_storage_token(std::string_view token) {
  return NativeFileViewMode::from_token(token);
}

NativeFileViewMode resolve_native_file_view_mode(const std::filesystem::path& folder, bool large_icons_by_default,
                                                 const NativePerFolderViewModes& modes) {
  if (auto mode = modes.find(folder)) return *mode;
  return large_icons_by_default ? NativeFileViewMode::LargeIcons : NativeFileViewMode::Details;
}

}  // namespace quillmere::native
