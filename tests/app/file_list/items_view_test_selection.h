#pragma once
// A window's selection for the keyboard and type-ahead tests: a folder
// state, the Items view's cursors and the status texts, under short names.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "native/file_list/keyboard_selection.h"

namespace quillmere::native::testing {

struct TestItemsView {
  // A folder state with no entries of its own: the moves work on the
  // entries they are given, and on its selection with its Replace and
  // Toggle rules.
  NativeQuillmereState folder = NativeQuillmereState::from_entries("/data", {});
  NativeItemsViewState view;
  NativeStatusTexts status{
      .error_message = std::string("old error"), .status_message = {}, .toast = {}, .held_outcome = {}};

  std::vector<std::filesystem::path>& selected_paths = folder.selected_paths;
  std::optional<std::filesystem::path>& focus_path = folder.focus_path;
  std::optional<std::filesystem::path>& anchor_path = folder.anchor_path;
  std::optional<std::filesystem::path>& keyboard_focus = view.file_list_keyboard_focus;
  std::optional<std::filesystem::path>& scroll_target = view.file_list_scroll_target;
  std::optional<std::string>& status_message = status.status_message;
  std::optional<std::string>& error_message = status.error_message;

  TestItemsView() = default;
  TestItemsView(const TestItemsView&) = delete;
  TestItemsView& operator=(const TestItemsView&) = delete;

  void select_path_with_mode(const std::filesystem::path& path, NativeSelectionMode mode) {
    folder.select_path_with_mode(path, mode);
  }

  NativeItemsViewSelection selection() { return {folder, view, status}; }
};

inline std::vector<FileEntry> numbered_entries(std::size_t count) {
  std::vector<FileEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    FileEntry entry;
    entry.name = "item" + std::to_string(i) + ".txt";
    entry.set_path(std::filesystem::path("/data") / entry.name);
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
