#include "directory/folder_tree.h"

#include <algorithm>
#include <unordered_set>

#include "paths/path_parts.h"
#include "paths/path_text.h"
#include "shell/protected_names.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

struct TreeWalk {
  fs::path selected;
  std::string selected_key;
  std::unordered_set<std::string> expanded_keys;
  std::uint64_t max_depth;
  bool show_hidden;
  bool hide_protected;
  std::vector<FolderTreeRow> rows;
};

struct SortedFolder {
  std::string lowered;
  std::string label;
  fs::path path;
};

// Sub-folders of `folder` sorted by lower-cased label, then label bytes.
Result<std::vector<fs::path>> list_sub_folders(const fs::path& folder, const TreeWalk& walk) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail_code(ec);
  std::vector<SortedFolder> found;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path& path = it->path();
    const std::string name = lossy_utf8(path.filename().native());
    if (!walk.show_hidden && name.starts_with(".")) continue;
    if (walk.hide_protected && is_protected_operating_system_file_name(name)) continue;
    std::error_code type_error;
    const auto status = it->symlink_status(type_error);
    if (type_error || status.type() != fs::file_type::directory) continue;
    std::string label = path_title(path);
    found.push_back({unicode_lower(label), std::move(label), path});
  }
  std::stable_sort(found.begin(), found.end(), [](const SortedFolder& a, const SortedFolder& b) {
    if (a.lowered != b.lowered) return a.lowered < b.lowered;
    return a.label < b.label;
  });
  std::vector<fs::path> out;
  out.reserve(found.size());
  for (auto& folder : found) out.push_back(std::move(folder.path));
  return out;
}

Status visit(const fs::path& folder, std::uint64_t depth, TreeWalk& walk) {
  const std::string key = normalized_path_key(folder);
  bool expanded = depth == 0;
  if (!expanded) {
    expanded = (walk.selected_key != key && path_starts_with(walk.selected, folder)) ||
               walk.expanded_keys.contains(key);
  }
  std::vector<fs::path> children;
  bool listed = false;
  if (expanded && depth < walk.max_depth) {
    auto sub_folders = list_sub_folders(folder, walk);
    if (!sub_folders) {
      if (depth == 0) return std::unexpected(sub_folders.error());
    } else {
      children = std::move(*sub_folders);
    }
    listed = true;
  }
  walk.rows.push_back(FolderTreeRow{
      .label = path_title(folder),
      .path = folder,
      .depth = depth,
      .expanded = expanded,
      .selected = walk.selected_key == key,
      .has_children = !listed || !children.empty(),
  });
  for (const auto& child : children) {
    if (auto status = visit(child, depth + 1, walk); !status) return status;
  }
  return {};
}

}  // namespace

Result<std::vector<FolderTreeRow>> folder_tree_rows(const fs::path& root, const fs::path& selected,
                                                    const std::vector<fs::path>& expanded_paths,
                                                    std::uint64_t max_depth, bool show_hidden,
                                                    bool hide_protected_system_files) {
  std::error_code ec;
  const auto status = fs::status(root, ec);
  if (ec) return fail_code(ec);
  if (status.type() != fs::file_type::directory) {
    return fail(ErrorKind::InvalidInput, "folder tree root is not a directory");
  }
  TreeWalk walk{
      .selected = selected,
      .selected_key = normalized_path_key(selected),
      .expanded_keys = {},
      .max_depth = max_depth,
      .show_hidden = show_hidden,
      .hide_protected = hide_protected_system_files,
      .rows = {},
  };
  for (const auto& path : expanded_paths) walk.expanded_keys.insert(normalized_path_key(path));
  if (auto visited = visit(root, 0, walk); !visited) return std::unexpected(visited.error());
  return std::move(walk.rows);
}

}  // namespace quillmere
