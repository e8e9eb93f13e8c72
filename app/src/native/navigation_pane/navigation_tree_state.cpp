/*
 * Works out, from the flat list of folder tree rows, which row is active, where a key press or
 * typed text lands, and what a row is announced as. The functions keep no state: the caller passes
 * the rows and gets back an index, which holds only for that same list. Parent and child are not
 * linked; they are read from row order and depth.
 */
#include "native/navigation_pane/navigation_tree_state.h"

#include <algorithm>

#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"

namespace quillmere::native {

std::vector<std::filesystem::path> native_navigation_tree_expanded_folders(std::span<const FolderTreeRow> rows) {
  std::vector<std::filesystem::path> folders;
  for (const FolderTreeRow& row : rows) {
    if (row.expanded) folders.push_back(row.path.path());
  }
  return folders;
}

std::optional<std::size_t> native_navigation_tree_active_row(std::span<const FolderTreeRow> rows,
                                                             const std::optional<std::filesystem::path>& focus) {
  if (rows.empty()) return std::nullopt;
  // A focused path that no longer has a row falls through to the selected row instead of giving
  // none.
  if (focus) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (paths_equal(rows[i].path.path(), *focus)) return i;
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].selected) return i;
  }
  return 0;
}

std::size_t native_navigation_tree_moved_row(std::size_t active, std::size_t count, bool down) {
  // Without this check, count - 1 below would wrap round to a huge index.
  if (count == 0) return 0;
  if (down) return std::min(active + 1, count - 1);
  return active == 0 ? 0 : active - 1;
}

std::optional<std::size_t> native_navigation_tree_typeahead_row(std::span<const FolderTreeRow> rows, std::size_t active,
                                                                std::string_view buffer, bool extended) {
  if (rows.empty() || buffer.empty()) return std::nullopt;
  const std::size_t count = rows.size();
  // Only the label is lower-cased here, so the buffer must arrive in lower case to match.
  const auto matches = [&](std::size_t index) { return unicode_lower(rows[index].label).starts_with(buffer); };
  if (extended && active < count && matches(active)) return active;
  // With five rows and active 3, the order tested is 4, 0, 1, 2, 3.
  for (std::size_t step = 1; step <= count; ++step) {
    const std::size_t index = (active + step) % count;
    if (matches(index)) return index;
  }
  return std::nullopt;
}

std::string native_navigation_tree_status_title(const std::filesystem::path& tree_root,
                                                const std::filesystem::path& path) {
  if (paths_equal(tree_root, path)) return native_text("location.root");
  return native_path_title(path);
}

std::string native_folder_tree_row_accessibility_label(const FolderTreeRow& row) {
  return row.label + ", " + native_text("common.folder");
}

std::pair<int, int> native_folder_tree_row_position(std::span<const FolderTreeRow> rows, std::size_t at) {
  if (at >= rows.size()) return {0, 0};
  const std::uint64_t depth = rows[at].depth;
  // The siblings are the rows of the same depth until a shallower row.
  int before = 0;
  // Deeper rows are passed over without counting. For depths 0, 1, 2, 1, 1 and row 3, one sibling
  // comes before and one after, giving {2, 3}.
  for (std::size_t i = at; i-- > 0 && rows[i].depth >= depth;) before += rows[i].depth == depth ? 1 : 0;
  int after = 0;
  for (std::size_t i = at + 1; i < rows.size() && rows[i].depth >= depth; ++i) after += rows[i].depth == depth ? 1 : 0;
  return {before + 1, before + 1 + after};
}

std::optional<std::string> native_folder_tree_disclosure_accessibility_label(const FolderTreeRow& row) {
  // A row without children has nothing to expand, so it gets no label.
  if (!row.has_children) return std::nullopt;
  return native_format_text(row.expanded ? "navigation.collapse_item" : "navigation.expand_item",
                            {{"name", row.label}});
}

}  // namespace quillmere::native
