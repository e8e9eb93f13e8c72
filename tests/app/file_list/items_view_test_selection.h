#pragma once
// A window's selection for the keyboard and type-ahead tests: the folder
// state's fields with its Replace and Toggle rules, and the view's cursors.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "native/file_list/keyboard_selection.h"
#include "paths/path_parts.h"

namespace quillmere::native::testing {

struct TestItemsView {
  std::vector<std::filesystem::path> selected_paths;
  std::optional<std::filesystem::path> focus_path;
  std::optional<std::filesystem::path> anchor_path;
  std::optional<std::filesystem::path> keyboard_focus;
  std::optional<std::filesystem::path> scroll_target;
  std::optional<std::string> status_message;
  std::optional<std::string> error_message = std::string("old error");

  // The folder state's rules for Replace and Toggle.
  void select_path_with_mode(const std::filesystem::path& path, NativeSelectionMode mode) {
    if (mode == NativeSelectionMode::Replace) {
      selected_paths = {path};
      focus_path = path;
      anchor_path = path;
      return;
    }
    auto found = std::find_if(selected_paths.begin(), selected_paths.end(),
                              [&](const auto& selected) { return paths_equal(selected, path); });
    if (found != selected_paths.end()) {
      selected_paths.erase(found);
    } else {
      selected_paths.push_back(path);
    }
    focus_path = selected_paths.empty() ? std::nullopt : std::optional(selected_paths.front());
    anchor_path = path;
  }

  NativeItemsViewSelection selection() {
    return {selected_paths,
            focus_path,
            anchor_path,
            [this](const std::filesystem::path& path, NativeSelectionMode mode) { select_path_with_mode(path, mode); },
            keyboard_focus,
            scroll_target,
            status_message,
            error_message};
  }
};

inline std::vector<FileEntry> numbered_entries(std::size_t count) {
  std::vector<FileEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    FileEntry entry;
    entry.name = "item" + std::to_string(i) + ".txt";
    entry.path = std::filesystem::path("/data") / entry.name;
    entry.kind = FileKind::Document;
    entries.push_back(std::move(entry));
  }
  return entries;
}

inline std::filesystem::path item(std::size_t i) { return "/data/item" + std::to_string(i) + ".txt"; }

inline std::vector<std::filesystem::path> items(std::size_t first, std::size_t last) {
  std::vector<std::filesystem::path> paths;
  for (std::size_t i = first; i <= last; ++i) paths.push_back(item(i));
  return paths;
}

}  // namespace quillmere::native::testing
