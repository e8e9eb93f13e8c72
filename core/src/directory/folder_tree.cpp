#include "directory/folder_tree.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

#include "paths/path_parts.h"
#include "paths/path_text.h"
#include "platform/directory_reader.h"
#include "platform/file_status.h"
#include "platform_result.h"
#include "shell/protected_names.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// A row's path is its parent's path, a separator and its name. A first child
// extends the text its parent's path is a prefix of; only later siblings copy
// the parent's bytes. A deep chain of folders therefore shares one text, and
// the work per row stays linear in the length of its own path.
struct TreePath {
  std::shared_ptr<std::string> text;
  std::size_t length = 0;

  std::string_view native() const { return std::string_view(*text).substr(0, length); }
  SharedPath shared() const { return SharedPath(text, length); }

  TreePath child(std::string_view name) const {
    TreePath out;
    out.text = text->size() == length ? text : std::make_shared<std::string>(native());
    if (length > 0 && (*text)[length - 1] != '/') out.text->push_back('/');
    out.text->append(name);
    out.length = out.text->size();
    return out;
  }
};

// Looks texts up by view, without making a string of each key.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

struct TreeWalk {
  std::string selected_key;
  std::unordered_set<std::string, KeyHash, std::equal_to<>> expanded_keys;
  std::uint64_t max_depth;
  bool show_hidden;
  bool hide_protected;
  std::vector<FolderTreeRow> rows;
};

struct SubFolder {
  std::string lowered;
  std::string label;
  std::string name;
};

// The name as text (bytes that are not UTF-8 become U+FFFD), as the label of
// any path; "/" for an empty one.
std::string label_of(std::string_view name) {
  if (name.empty()) return "/";
  return lossy_utf8(name);
}

// A folder stays open while its sub-folders are visited, so that each opens
// through its parent instead of a lookup of the whole path; the last one
// closes its parent once it is open itself, so a chain of folders keeps
// only one open. Beyond this depth folders that still have sub-folders to
// visit are closed and the rest opened by path, which bounds the number of
// open descriptors.
constexpr std::uint64_t folders_kept_open = 256;

// Opens a folder through its parent's reader when there is one.
std::expected<platform::DirectoryReader, int> open_folder(const platform::DirectoryReader* parent,
                                                          std::string_view name, std::string_view path) {
  if (parent) return parent->open_child(std::string(name));
  return platform::DirectoryReader::open(fs::path(std::string(path)));
}

// Names of the sub-folders in `reader` sorted by lower-cased label, then
// label bytes. Links are not followed: a link to a folder is no sub-folder.
std::vector<std::string> list_sub_folders(platform::DirectoryReader& reader, const TreeWalk& walk) {
  std::vector<SubFolder> found;
  while (auto item = reader.next()) {
    if (!*item) break;
    const auto& entry = **item;
    const std::string shown = lossy_utf8(entry.name);
    if (!walk.show_hidden && shown.starts_with(".")) continue;
    if (walk.hide_protected && is_protected_operating_system_file_name(shown)) continue;
    auto type = reader.type_of(entry);
    if (!type || *type != platform::DirectoryEntryType::Directory) continue;
    std::string label = label_of(entry.name);
    found.push_back({unicode_lower(label), std::move(label), entry.name});
  }
  std::stable_sort(found.begin(), found.end(), [](const SubFolder& a, const SubFolder& b) {
    if (a.lowered != b.lowered) return a.lowered < b.lowered;
    return a.label < b.label;
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& folder : found) names.push_back(std::move(folder.name));
  return names;
}

// True when `path` lies strictly inside `folder`; both have one spelling.
bool lies_strictly_inside(std::string_view path, std::string_view folder) {
  if (path.size() <= folder.size() || !path.starts_with(folder)) return false;
  return folder == "/" || path[folder.size()] == '/';
}

// `folder` holds the folder's one spelling (its key); the root's row keeps
// the spelling it was given. `parent` is the open parent folder, if kept;
// the last sub-folder of its parent closes it.
Status visit(const TreePath& folder, std::string_view name, std::optional<platform::DirectoryReader>& parent, bool last,
             SharedPath row_path, std::string label, std::uint64_t depth, TreeWalk& walk) {
  const std::string_view key = folder.native();
  bool expanded = depth == 0;
  if (!expanded) {
    expanded = lies_strictly_inside(walk.selected_key, key) || walk.expanded_keys.contains(key);
  }
  std::vector<std::string> children;
  std::optional<platform::DirectoryReader> reader;
  bool listed = false;
  if (expanded && depth < walk.max_depth) {
    auto opened = open_folder(depth == 0 || !parent ? nullptr : &*parent, name, folder.native());
    if (!opened) {
      if (depth == 0) return fail_errno(opened.error());
    } else {
      children = list_sub_folders(*opened, walk);
      if (depth < folders_kept_open || children.size() == 1) reader = std::move(*opened);
    }
    listed = true;
  }
  if (last) parent.reset();
  walk.rows.push_back(FolderTreeRow{
      .label = std::move(label),
      .path = std::move(row_path),
      .depth = depth,
      .expanded = expanded,
      .selected = walk.selected_key == key,
      .has_children = !listed || !children.empty(),
  });
  for (std::size_t k = 0; k < children.size(); ++k) {
    const TreePath path = folder.child(children[k]);
    const bool last_child = k + 1 == children.size();
    auto status = visit(path, children[k], reader, last_child, path.shared(), label_of(children[k]), depth + 1, walk);
    if (!status) return status;
  }
  return {};
}

}  // namespace

Result<std::vector<FolderTreeRow>> folder_tree_rows(const fs::path& root, const fs::path& selected,
                                                    const std::vector<fs::path>& expanded_paths,
                                                    std::uint64_t max_depth, bool show_hidden,
                                                    bool hide_protected_system_files) {
  auto status = platform::followed_status(root);
  if (!status) return std::unexpected(io_error_from_platform(status.error()));
  if (!status->is_directory()) return fail(ErrorKind::InvalidInput, "folder tree root is not a directory");
  TreeWalk walk{
      .selected_key = normalized_path_key(selected),
      .expanded_keys = {},
      .max_depth = max_depth,
      .show_hidden = show_hidden,
      .hide_protected = hide_protected_system_files,
      .rows = {},
  };
  for (const auto& path : expanded_paths) walk.expanded_keys.insert(normalized_path_key(path));
  auto key = std::make_shared<std::string>(normalized_path_key(root));
  const TreePath top{key, key->size()};
  std::optional<platform::DirectoryReader> no_parent;
  if (auto visited = visit(top, "", no_parent, false, SharedPath(root), path_title(root), 0, walk); !visited) {
    return std::unexpected(visited.error());
  }
  return std::move(walk.rows);
}

}  // namespace quillmere
