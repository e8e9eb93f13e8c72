#include "native/navigation_pane/navigation_tree_state.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

FolderTreeRow row(const char* label, const char* path, std::uint64_t depth, bool selected = false) {
  FolderTreeRow row;
  row.label = label;
  row.path = path;
  row.depth = depth;
  row.selected = selected;
  row.has_children = true;
  return row;
}

const std::vector<FolderTreeRow> kRows{
    row("home", "/home", 0),          row("Desktop", "/home/Desktop", 1),
    row("Documents", "/home/Documents", 1, true), row("Downloads", "/home/Downloads", 1),
    row("Music", "/home/Music", 1),
};

TEST(NavigationTreeState, TheActiveRow) {
  EXPECT_EQ(native_navigation_tree_active_row(kRows, std::filesystem::path("/home/Music")), 4u);
  // A focus that names no listed row falls back to the current folder's row.
  EXPECT_EQ(native_navigation_tree_active_row(kRows, std::filesystem::path("/home/gone")), 2u);
  EXPECT_EQ(native_navigation_tree_active_row(kRows, std::nullopt), 2u);
  std::vector<FolderTreeRow> none_selected = kRows;
  none_selected[2].selected = false;
  EXPECT_EQ(native_navigation_tree_active_row(none_selected, std::nullopt), 0u);
  EXPECT_EQ(native_navigation_tree_active_row({}, std::nullopt), std::nullopt);

  EXPECT_EQ(native_navigation_tree_moved_row(4, 5, true), 4u);  // no wrapping at the ends
  EXPECT_EQ(native_navigation_tree_moved_row(0, 5, false), 0u);
  EXPECT_EQ(native_navigation_tree_moved_row(2, 5, true), 3u);
}

TEST(NavigationTreeState, TypeAheadLandsAfterTheActiveRowAndKeepsAMatchingOne) {
  struct Case {
    std::size_t active;
    const char* buffer;
    bool extended;
    std::optional<std::size_t> landed;
  };
  const Case cases[] = {
      {0, "d", false, 1},        // the next row that begins with it
      {1, "d", false, 2},        // again: the one after
      {3, "d", false, 1},        // wrapping around
      {2, "do", true, 2},        // "do" after "d" keeps Documents
      {1, "do", true, 2},        // Desktop no longer matches: on to Documents
      {2, "do", false, 3},       // a fresh "do" moves on: Downloads
      {2, "documents", true, 2},
      {0, "x", false, std::nullopt},
      {4, "music", false, 4},    // the active row is tested last
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_navigation_tree_typeahead_row(kRows, c.active, c.buffer, c.extended), c.landed)
        << c.active << " " << c.buffer;
  }
  EXPECT_EQ(native_navigation_tree_typeahead_row({}, 0, "a", false), std::nullopt);
}

TEST(NavigationTreeState, WhatAssistiveTechnologyReads) {
  FolderTreeRow documents = row("Documents", "/home/Documents", 1, true);
  documents.expanded = true;
  // Selected and expanded are the tree item's states, not its name.
  EXPECT_EQ(native_folder_tree_row_accessibility_label(documents), "Documents, Folder");
  EXPECT_EQ(native_folder_tree_disclosure_accessibility_label(documents), "Collapse Documents");
  documents.expanded = false;
  EXPECT_EQ(native_folder_tree_disclosure_accessibility_label(documents), "Expand Documents");
  documents.selected = false;
  documents.has_children = false;
  EXPECT_EQ(native_folder_tree_row_accessibility_label(documents), "Documents, Folder");
  EXPECT_EQ(native_folder_tree_disclosure_accessibility_label(documents), std::nullopt);
  EXPECT_EQ(native_navigation_tree_status_title("/home", "/home"), "Root");
  // Each row's place among its parent's rows: the root alone, then a folder
  // of three whose second is expanded with two of its own.
  const std::vector<FolderTreeRow> rows = {row("home", "/home", 0, false),   row("a", "/home/a", 1, false),
                                           row("b", "/home/b", 1, false),    row("b1", "/home/b/1", 2, false),
                                           row("b2", "/home/b/2", 2, false), row("c", "/home/c", 1, false)};
  const std::vector<std::pair<int, int>> places = {{1, 1}, {1, 3}, {2, 3}, {1, 2}, {2, 2}, {3, 3}};
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(native_folder_tree_row_position(rows, i), places[i]) << i;
  EXPECT_EQ(native_navigation_tree_status_title("/home", "/home/Music"), "Music");
  EXPECT_EQ(native_navigation_tree_status_title("/home", "/"), "/");
}

}  // namespace
}  // namespace quillmere::native
