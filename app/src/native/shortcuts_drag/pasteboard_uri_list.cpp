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

// The bytes of a list item's local path into `bytes`, or false when the item is left out.
bool local_path_bytes_of(std::string_view url, std::string& bytes) {
  if (!path_bytes_from_file_url(url, bytes)) return false;
  if (bytes.find('\0') != std::string::npos) return false;
  while (bytes.size() > 1 && bytes.back() == '/') bytes.pop_back();
  const std::size_t slash = bytes.rfind('/');
  if (slash == std::string::npos) return false;  // not absolute
  const std::string_view name = std::string_view(bytes).substr(slash + 1);
  return !name.empty() && name != "." && name != "..";
}

// Calls `take` with the path bytes of every local item of the list's lines.
template <class Take>
Status take_local_items(std::string_view text, std::size_t limit, Take&& take) {
  std::size_t items = 0;
  std::string bytes;
  const bool within_limit = for_each_line(text, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return true;
    if (++items > limit) return false;
    if (local_path_bytes_of(line, bytes)) take(bytes);
    return true;
  });
  if (!within_limit) return fail(ErrorKind::Other, "the clipboard holds too many items");
  return {};
}

Result<std::vector<fs::path>> paths_from_lines(std::string_view text, std::size_t limit) {
  std::vector<fs::path> paths;
  Status taken = take_local_items(text, limit, [&](const std::string& bytes) { paths.emplace_back(bytes); });
  if (!taken) return std::unexpected(taken.error());
  return paths;
}

// Whether a URL already in the written form names an item that is taken:
// its last name is neither "." nor ".." (in that form every dot and slash of
// the path stands as itself).
bool written_url_is_taken(std::string_view url) {
  const std::string_view name = url.substr(url.rfind('/') + 1);
  return name != "." && name != "..";
}

// Each item's URL in the one form this program writes, so that the list
// reads as the same URLs whichever way another program escaped them. Most
// lists are in that form already (this program's own, and the desktop's
// file managers'): those lines are taken as they are.
Result<std::vector<std::string>> urls_from_lines(std::string_view text, std::size_t limit) {
  std::vector<std::string> urls;
  std::size_t items = 0;
  std::string bytes;
  std::string url;
  const bool within_limit = for_each_line(text, [&](std::string_view line) {
    if (line.empty() || line.front() == '#') return true;
    if (++items > limit) return false;
    // A folder's URL may end in slashes, which the item's path leaves out.
    if (is_written_file_url(line) && !line.ends_with('/')) {
      if (written_url_is_taken(line)) urls.emplace_back(line);
      return true;
    }
    if (!local_path_bytes_of(line, bytes)) return true;
    url = "file://";
    append_percent_encoded(url, bytes);
    urls.emplace_back(url);  // a copy of its own size, not of the buffer's room
    return true;
  });
  if (!within_limit) return fail(ErrorKind::Other, "the clipboard holds too many items");
  return urls;
}

// The GNOME list's items after its action line, or nothing when its action is neither.
std::optional<std::string_view> gnome_items(std::string_view text) {
  const std::size_t end = text.find('\n');
  std::string_view action = text.substr(0, end);
  if (!action.empty() && action.back() == '\r') action.remove_suffix(1);
  if (action != "copy" && action != "cut") return std::nullopt;
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(end + 1);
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
  const std::optional<std::string_view> items = gnome_items(text);
  if (!items) return std::vector<fs::path>{};
  return paths_from_lines(*items, limit);
}

Result<std::vector<std::string>> native_file_urls_from_uri_list(std::string_view text, std::size_t limit) {
  return urls_from_lines(text, limit);
}

Result<std::vector<std::string>> native_file_urls_from_gnome_copied_files(std::string_view text,
                                                                           std::size_t limit) {
  const std::optional<std::string_view> items = gnome_items(text);
  if (!items) return std::vector<std::string>{};
  return urls_from_lines(*items, limit);
}

std::optional<fs::path> native_local_path_from_pasteboard_url(std::string_view url) {
  std::string bytes;
  if (!local_path_bytes_of(url, bytes)) return std::nullopt;
  return fs::path(std::move(bytes));
}

}  // namespace quillmere::native
