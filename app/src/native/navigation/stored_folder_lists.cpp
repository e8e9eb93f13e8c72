/*
 * Reads and writes folder lists as text with one path a line, and applies such text to a window's
 * lists. Both directions pass through the same filter, which keeps absolute paths, drops repeats
 * and stops at a limit, so the first occurrence wins and order is preserved. Parsing finishes
 * before a list is replaced, so refused text changes nothing.
 */
#include "native/navigation/stored_folder_lists.h"

#include <algorithm>
#include <system_error>

#include "paths/path_parts.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

constexpr std::size_t kRecentFolderLimit = 10;

// The returned views point into text, so they must not outlive it.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // The <= lets a final empty line through: "a\n" gives "a" and "". The loop still ends, because
  // the last line sets start to size + 1.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // "\r\n" ends a line; a carriage return at the very end stays in it.
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::filesystem::path> unique_absolute(const std::vector<std::filesystem::path>& paths,
                                                   std::size_t limit) {
  std::vector<std::filesystem::path> kept;
  for (const std::filesystem::path& path : paths) {
    // The limit counts kept paths, not input lines, so relative paths and repeats use up none of
    // the ten recent places.
    if (kept.size() >= limit) break;
    if (!path.is_absolute()) continue;
    bool seen = std::any_of(kept.begin(), kept.end(), [&](const auto& other) { return paths_equal(other, path); });
    if (!seen) kept.push_back(path);
  }
  return kept;
}

std::string join_paths(const std::vector<std::filesystem::path>& paths) {
  std::string text;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += lossy_utf8(paths[i].native());
  }
  return text;
}

std::vector<std::filesystem::path> parse_paths(std::string_view text, std::size_t limit) {
  std::vector<std::filesystem::path> paths;
  for (std::string_view line : lines_of(text)) {
    std::string_view trimmed = trim_unicode_whitespace(line);
    if (trimmed.empty()) continue;
    // The trimmed view only tests for blankness; the whole line is stored, so a folder name ending
    // in a space survives. A line with a leading space isn't absolute and is dropped by
    // unique_absolute.
    paths.emplace_back(std::string(line));
  }
  return unique_absolute(paths, limit);
}

}  // namespace

std::string native_quick_access_pinned_paths_storage_value(const std::vector<std::filesystem::path>& paths) {
  // No more paths can be kept than were given, so this limit never cuts the list.
  return join_paths(unique_absolute(paths, paths.size()));
}

std::vector<std::filesystem::path> native_quick_access_pinned_paths_from_storage_value(std::string_view text) {
  // Converting -1 to size_t gives its largest value, which means no limit.
  return parse_paths(text, static_cast<std::size_t>(-1));
}

std::string native_recent_folder_paths_storage_value(const std::vector<std::filesystem::path>& paths) {
  return join_paths(unique_absolute(paths, kRecentFolderLimit));
}

std::vector<std::filesystem::path> native_recent_folder_paths_from_storage_value(std::string_view text) {
  return parse_paths(text, kRecentFolderLimit);
}

std::vector<std::filesystem::path> native_initial_recent_folder_paths(const std::filesystem::path& path) {
  std::error_code error;
  // With the error_code overload, a folder that can't be examined gives an empty list instead of
  // an exception.
  if (path.is_absolute() && std::filesystem::is_directory(path, error)) return {path};
  return {};
}

namespace {

// A stored list replaces the list unless it gives no path although it is not blank.
bool replace_unless_unreadable(std::vector<std::filesystem::path>& list, std::vector<std::filesystem::path> paths,
                               std::string_view text) {
  // Blank text is a valid empty list and clears the old one. "docs" alone yields no path and is
  // refused, but "/a\ndocs" yields /a and replaces the list.
  if (paths.empty() && !trim_unicode_whitespace(text).empty()) return false;
  list = std::move(paths);
  return true;
}

}  // namespace

bool NativeFolderLists::apply_quick_access_pinned_paths_storage(std::string_view text) {
  return replace_unless_unreadable(quick_access_pins, native_quick_access_pinned_paths_from_storage_value(text), text);
}

bool NativeFolderLists::apply_favorite_folder_paths_storage(std::string_view text) {
  // Favorites share the pins' format, including its lack of a limit.
  return replace_unless_unreadable(favorite_folders, native_quick_access_pinned_paths_from_storage_value(text), text);
}

bool NativeFolderLists::apply_recent_folders_storage(std::string_view text) {
  return replace_unless_unreadable(recent_folders, native_recent_folder_paths_from_storage_value(text), text);
}

void NativeFolderLists::remember_recent_folder(const std::filesystem::path& requested) {
  // A copy: the caller's path may live in the list this changes.
  const std::filesystem::path folder = requested;
  std::error_code error;
  if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) return;
  // Erasing before inserting makes a revisited folder move to the front instead of appearing
  // twice. With ten others already stored, the insertion makes eleven and the resize drops the
  // last, which is the oldest.
  std::erase_if(recent_folders, [&](const std::filesystem::path& path) { return paths_equal(path, folder); });
  recent_folders.insert(recent_folders.begin(), folder);
  if (recent_folders.size() > kRecentFolderLimit) recent_folders.resize(kRecentFolderLimit);
}

}  // namespace quillmere::native
