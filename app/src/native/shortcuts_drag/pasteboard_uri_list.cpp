#include "native/shortcuts_drag/pasteboard_uri_list.h"

#include <optional>

#include "paths/file_url.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Calls `each` with every line of `text` without its line end.
template <class Each>
bool for_each_line(std::string_view text, Each&& each) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!each(line)) return false;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return true;
}

Result<std::vector<fs::path>> paths_from_lines(std::string_view text, std::size_t limit) {
  std::vector<fs::path> paths;
  std::size_t items = 0;
  const bool within_limit = for_each_line(text, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return true;
    if (++items > limit) return false;
    if (std::optional<fs::path> path = native_local_path_from_pasteboard_url(line)) paths.push_back(std::move(*path));
    return true;
  });
  if (!within_limit) return fail(ErrorKind::Other, "the clipboard holds too many items");
  return paths;
}

}  // namespace

std::string native_uri_list_text(std::span<const fs::path> paths) {
  std::string text;
  for (const fs::path& path : paths) {
    text += file_url_from_path(path);
    text += "\r\n";
  }
  return text;
}

std::string native_gnome_copied_files_text(std::span<const fs::path> paths) {
  std::string text = "copy";
  for (const fs::path& path : paths) {
    text += '\n';
    text += file_url_from_path(path);
  }
  return text;
}

std::string native_pasteboard_paths_text(std::span<const fs::path> paths) {
  std::string text;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) text += '\n';
    text += lossy_utf8(paths[i].native());
  }
  return text;
}

Result<std::vector<fs::path>> native_paths_from_uri_list(std::string_view text, std::size_t limit) {
  return paths_from_lines(text, limit);
}

Result<std::vector<fs::path>> native_paths_from_gnome_copied_files(std::string_view text, std::size_t limit) {
  const std::size_t end = text.find('\n');
  std::string_view action = text.substr(0, end);
  if (!action.empty() && action.back() == '\r') action.remove_suffix(1);
  if (action != "copy" && action != "cut") return std::vector<fs::path>{};
  if (end == std::string_view::npos) return std::vector<fs::path>{};
  return paths_from_lines(text.substr(end + 1), limit);
}

std::optional<fs::path> native_local_path_from_pasteboard_url(std::string_view url) {
  Result<fs::path> decoded = path_from_file_url(url);
  if (!decoded) return std::nullopt;
  std::string bytes = decoded->native();
  if (bytes.find('\0') != std::string::npos) return std::nullopt;
  while (bytes.size() > 1 && bytes.back() == '/') bytes.pop_back();
  const std::size_t slash = bytes.rfind('/');
  if (slash == std::string::npos) return std::nullopt;  // not absolute
  const std::string_view name = std::string_view(bytes).substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return fs::path(std::move(bytes));
}

}  // namespace quillmere::native
