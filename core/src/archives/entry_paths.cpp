/*
 * Turns file names into archive entry names, and entry names back into relative paths for
 * extraction. The reading rules share one shape: refuse a NUL, split into components, drop the
 * empty and "." ones, judge the rest, and join what was kept with "/". They differ in what
 * separates components and in how "..", a root or a drive is treated, so a change to one rule does
 * not carry over to the others. This is a check of the text alone; the file system is not
 * consulted.
 */
#include "archives/entry_paths.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <vector>

#include "paths/path_parts.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

std::string with_forward_slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:" or "c:x": a Windows drive, which would name a place outside the folder.
bool looks_like_drive(std::string_view component) {
  return component.size() >= 2 && component[1] == ':' && is_ascii_letter(component[0]);
}

// Splits at every character in `separators`, dropping empty pieces.
std::vector<std::string_view> split_components(std::string_view text, std::string_view separators) {
  // The pieces are views into `text`, so the string behind it must outlive them.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // When `start` equals the size, the last pass finds an empty piece and ends the loop. "a//b/"
  // gives "a" and "b".
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

fs::path join_components(const std::vector<std::string_view>& parts) {
  std::string joined;
  for (auto part : parts) {
    if (!joined.empty()) joined += '/';
    joined.append(part);
  }
  return fs::path(joined);
}

}  // namespace

Result<std::string> archive_entry_name_for_path(const fs::path& path) {
  auto name = path_file_name(path);
  if (!name) return fail(ErrorKind::InvalidInput, "path has no file name");
  std::string text = archive_child_name(*name);
  if (text.empty()) return fail(ErrorKind::InvalidInput, "path has no file name");
  return text;
}

std::string archive_child_name(std::string_view directory_entry_name) {
  return with_forward_slashes(lossy_utf8(directory_entry_name));
}

Result<fs::path> safe_archive_entry_relative_path(std::string_view name, std::string_view label) {
  const std::string copy = with_forward_slashes(std::string(name));
  auto escapes = [&] { return fail(ErrorKind::InvalidData, std::string(label) + " entry path escapes destination"); };
  // The backslashes are already converted here, so "\etc" is refused as a root just like "/etc".
  if (trim_unicode_whitespace(copy).empty() || copy.front() == '/') return escapes();
  // The system reads a name only up to a NUL: "..\0x" would be "..".
  if (copy.find('\0') != std::string::npos) return escapes();
  std::vector<std::string_view> kept;
  for (auto component : split_components(copy, "/")) {
    if (component == ".") continue;
    // Every component is tested for a drive, not just the first: "a/C:/b" is refused too.
    if (component == ".." || looks_like_drive(component)) return escapes();
    kept.push_back(component);
  }
  if (kept.empty()) return fail(ErrorKind::InvalidData, std::string(label) + " entry path is empty");
  return join_components(kept);
}

Result<fs::path> tar_entry_relative_path(const fs::path& path) {
  std::vector<std::string_view> kept;
  const std::string& native = path.native();
  // A pax record can carry a NUL, at which the system would cut the name.
  if ((!native.empty() && native.front() == '/') || native.find('\0') != std::string::npos) {
    return fail(ErrorKind::InvalidData, "TAR entry path escapes destination");
  }
  // A backslash stays an ordinary character here, so "a\b" is one component, and "C:" is accepted
  // as a name.
  for (auto component : split_components(native, "/")) {
    if (component == ".") continue;
    if (component == "..") return fail(ErrorKind::InvalidData, "TAR entry path escapes destination");
    kept.push_back(component);
  }
  if (kept.empty()) return fail(ErrorKind::InvalidData, "TAR entry path is empty");
  return join_components(kept);
}

Status validate_tar_entry_path(const fs::path& path) {
  auto relative = tar_entry_relative_path(path);
  if (!relative) return std::unexpected(relative.error());
  return {};
}

bool tar_entry_is_archive_root(const fs::path& path, bool is_folder) {
  if (!is_folder) return false;
  const std::string& native = path.native();
  // An empty path has to be turned away here, because all_of is true for an empty list and would
  // take it for the root. Past this line there is at least one component: "./." gives two ".",
  // while "./a" fails on "a".
  if (native.empty() || native.front() == '/' || native.find('\0') != std::string::npos) return false;
  const auto parts = split_components(native, "/");
  return std::all_of(parts.begin(), parts.end(), [](std::string_view part) { return part == "."; });
}

std::string zip_name_text(std::string_view stored_name) {
  // UTF-8 is tried first because code page 437 gives a character to every byte and so could never
  // reject a name. Plain ASCII letters read the same either way.
  if (is_valid_utf8(stored_name)) return std::string(stored_name);
  icu::UnicodeString decoded(stored_name.data(), static_cast<int32_t>(stored_name.size()), "ibm-437");
  std::string text;
  decoded.toUTF8String(text);
  return text;
}

std::optional<fs::path> zip_enclosed_relative_path(std::string_view stored_name) {
  if (stored_name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text = zip_name_text(stored_name);
  std::string_view rest = text;
  // Only a leading drive is dropped: "C:\a" and "C:a" both become "a", whereas "a/C:" keeps its
  // second component.
  if (rest.size() >= 2 && rest[1] == ':' && is_ascii_letter(rest[0])) rest.remove_prefix(2);
  std::vector<std::string_view> kept;
  for (auto component : split_components(rest, "/\\")) {
    if (component == ".") continue;
    if (component == "..") {
      // Each ".." may only undo a component kept earlier in the same name. "a/../b" gives "b"; in
      // "a/../../b" the second ".." finds nothing left and the whole name is refused.
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
      continue;
    }
    kept.push_back(component);
  }
  return join_components(kept);
}

}  // namespace quillmere
