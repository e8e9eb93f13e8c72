#include "native/navigation_pane/navigation_tree_rows.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_set>

#include "directory/folder_tree.h"
#include "native/file_list/displayed_entries.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/share_names.h"
#include "paths/path_parts.h"
#include "shell/protected_names.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The excluded folders directly inside `folder` that the options show.
std::vector<FileEntry> shown_excluded_child_folders(const NativeNavigationTreeRowsLoadKey& key,
                                                    const NativeGitCheckoutExcludedRepositoryCache& repository,
                                                    const fs::path& folder) {
  // The placeholders are already only items that are not on disk.
  std::vector<FileEntry> entries = native_git_checkout_excluded_repository_entries_for_path(repository, folder);
  std::erase_if(entries, [&key](const FileEntry& entry) {
    if (!entry.is_dir) return true;
    if (!key.show_hidden && native_entry_name_is_hidden(entry.name)) return true;
    return key.hide_protected_os_files && is_protected_operating_system_file_name(entry.name);
  });
  return entries;
}

// Lower-cased label, then the label, then the path component by component.
auto row_order_key(const FolderTreeRow& row) {
  const fs::path path = row.path.path();
  std::vector<std::string> components;
  for (const PathComponent& part : path_components(path)) components.emplace_back(part.bytes);
  return std::make_tuple(unicode_lower(row.label), row.label, std::move(components));
}

bool row_sorts_before(const FolderTreeRow& a, const FolderTreeRow& b) { return row_order_key(a) < row_order_key(b); }

}  // namespace

std::vector<FolderTreeRow> native_git_checkout_excluded_navigation_child_folder_rows(
    const NativeNavigationTreeRowsLoadKey& key, const NativeGitCheckoutExcludedRepositoryCache& repository,
    const fs::path& folder, std::uint64_t depth) {
  std::vector<FolderTreeRow> rows;
  for (const FileEntry& entry : shown_excluded_child_folders(key, repository, folder)) {
    const fs::path path = entry.path();
    FolderTreeRow row;
    row.label = native_item_display_name(entry.name);
    row.path = path;
    row.depth = depth;
    const bool ancestor_of_current =
        path_starts_with(key.current_folder, path) && !paths_equal(key.current_folder, path);
    const bool listed_expanded = std::any_of(key.expanded_tree_paths.begin(), key.expanded_tree_paths.end(),
                                             [&](const fs::path& expanded) { return paths_equal(expanded, path); });
    row.expanded = depth == 0 || ancestor_of_current || listed_expanded;
    row.selected = paths_equal(path, key.current_folder);
    row.has_children = !shown_excluded_child_folders(key, repository, path).empty();
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end(), row_sorts_before);
  return rows;
}

Result<std::vector<FolderTreeRow>> native_navigation_folder_tree_rows(const NativeNavigationTreeRowsLoadKey& key) {
  Result<std::vector<FolderTreeRow>> rows =
      folder_tree_rows(key.tree_root, key.current_folder, key.expanded_tree_paths, kNavigationTreeMaxDepth,
                       key.show_hidden, key.hide_protected_os_files);
  if (!rows) return rows;
  // Each row by its name as the file list shows it; a share's folder by the
  // share's name.
  for (FolderTreeRow& row : *rows) {
    const std::optional<std::string> share = native_share_name(row.path.path());
    row.label = native_item_display_name(share ? *share : row.label);
  }
  if (!key.show_git_checkout_excluded || !key.git_repository) return rows;

  // The folders the sparse checkout left out, under every expanded row; the
  // list grows while it is walked, and the rows added are visited in turn.
  std::vector<FolderTreeRow>& list = *rows;
  std::unordered_set<std::string> listed;
  for (const FolderTreeRow& row : list) listed.emplace(row.path.native());
  for (std::size_t index = 0; index < list.size(); ++index) {
    if (list[index].depth >= kNavigationTreeMaxDepth || !list[index].expanded) continue;
    const std::uint64_t depth = list[index].depth;
    for (FolderTreeRow& added : native_git_checkout_excluded_navigation_child_folder_rows(
             key, *key.git_repository, list[index].path.path(), depth + 1)) {
      if (!listed.emplace(added.path.native()).second) continue;
      // Among the parent's children in order; at the latest at the end of
      // its subtree.
      std::size_t at = index + 1;
      while (at < list.size() && list[at].depth > depth) {
        if (list[at].depth == depth + 1 && row_sorts_before(added, list[at])) break;
        ++at;
      }
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(added));
    }
  }
  return rows;
}

}  // namespace quillmere::native
