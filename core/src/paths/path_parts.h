#pragma once
// Path components as the rest of the system understands them: repeated and
// trailing separators do not matter, "." only counts at the start of a
// relative path, and ".." is kept. std::filesystem keeps a trailing empty
// element and compares "a/b/" unequal to "a/b", so these helpers are used
// wherever two paths are compared or a last component is taken.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

namespace fs = std::filesystem;

enum class PathComponentKind { Root, CurrentFolder, ParentFolder, Normal };

struct PathComponent {
  PathComponentKind kind;
  std::string_view bytes;  // the component's bytes; "/" for the root
};

std::vector<PathComponent> path_components(const std::string& native);
inline std::vector<PathComponent> path_components(const fs::path& path) {
  return path_components(path.native());
}

// The last component when it is a normal name (none for "/", "..", "").
std::optional<std::string> path_file_name(const fs::path& path);
// The name without its last extension; ".profile" keeps its whole name.
std::optional<std::string> path_file_stem(const fs::path& path);
// The text after the last dot of the name ("" for "a."); none for ".profile".
std::optional<std::string> path_extension(const fs::path& path);
// path_file_name and path_extension as views into the path's own text, for
// loops over many entries that should not copy every name.
std::optional<std::string_view> path_file_name_view(const fs::path& path);
std::optional<std::string_view> path_extension_view(const fs::path& path);
std::optional<std::string_view> path_file_name_view(fs::path&&) = delete;
std::optional<std::string_view> path_extension_view(fs::path&&) = delete;
// The path without its last component; none for the root and for "".
std::optional<fs::path> path_parent(const fs::path& path);

// normalized_path_key of the parent as a view into the path's own text, when
// the path already has its one spelling (the common case, which needs no
// copy); none otherwise, and for the root, "." and "". Use path_parent and
// normalized_path_key when this gives none.
std::optional<std::string_view> normalized_parent_key_view(const fs::path& path);
std::optional<std::string_view> normalized_parent_key_view(fs::path&&) = delete;

// One spelling per path: root and components joined by single separators.
std::string normalized_path_key(const fs::path& path);
// Whether the text already is its own normalized_path_key.
bool has_one_spelling(std::string_view text);
bool paths_equal(const fs::path& a, const fs::path& b);
// Component-wise prefix test: /a/b starts with /a but not with /a/b2's /a/b.
bool path_starts_with(const fs::path& path, const fs::path& prefix);

}  // namespace quillmere
