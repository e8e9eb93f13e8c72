#include "native/navigation_pane/navigation_tree_rows.h"

#include "directory/folder_tree.h"
#include "text/hangul.h"

namespace quillmere::native {

Result<std::vector<FolderTreeRow>> native_navigation_folder_tree_rows(const NativeNavigationTreeRowsLoadKey& key) {
  Result<std::vector<FolderTreeRow>> rows =
      folder_tree_rows(key.tree_root, key.current_folder, key.expanded_tree_paths, kNavigationTreeMaxDepth,
                       key.show_hidden, key.hide_protected_os_files);
  if (!rows) return rows;
  for (FolderTreeRow& row : *rows) row.label = precompose_hangul_syllables(row.label);
  // The rows of folders a sparse checkout left out join with the Git
  // checkout-excluded view.
  return rows;
}

}  // namespace quillmere::native
