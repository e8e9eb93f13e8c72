/*
 * Works out the paths that new folders, new text documents and renamed items are to get, without
 * creating or moving anything. The two new-item functions share first_free_name, which probes one
 * candidate after another on disk. The rename side works on text and paths alone: the typed name
 * is trimmed, checked and joined to the item's parent, and a second function tells whether the
 * result still bears the same name.
 */
#include "native/formatting_files/new_item_names.h"

#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "text/hangul.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

constexpr int kLastNumber = 9999;

bool name_is_free(const std::filesystem::path& candidate) { return !platform::followed_status(candidate); }

// Numbers are tried in rising order, so gaps are filled: with "New folder" and "New folder (3)"
// taken, the answer is "New folder (2)". Each try reads one status, up to 9999 in all, before
// AlreadyExists is returned.
Result<std::filesystem::path> first_free_name(const std::filesystem::path& folder, std::string_view plain,
                                              std::string_view numbered_start, std::string_view numbered_end,
                                              std::string_view exhausted_message) {
  std::filesystem::path candidate = folder / std::string(plain);
  if (name_is_free(candidate)) return candidate;
  for (int number = 2; number <= kLastNumber; ++number) {
    std::string name(numbered_start);
    name += std::to_string(number);
    name += numbered_end;
    candidate = folder / name;
    if (name_is_free(candidate)) return candidate;
  }
  return fail(ErrorKind::AlreadyExists, std::string(exhausted_message));
}

// The characters Windows refuses in names, and the control characters,
// which no name typed into the rename editor should carry.
bool is_forbidden_in_name(char c) {
  switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|': return true;
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 letters would be
    // negative there, count as below 0x20 and be refused.
    default: return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  }
}

}  // namespace

Result<std::filesystem::path> native_next_new_folder_path(const std::filesystem::path& folder) {
  return first_free_name(folder, "New folder", "New folder (", ")", "no available New folder name");
}

Result<std::filesystem::path> native_next_new_text_document_path(const std::filesystem::path& folder) {
  return first_free_name(folder, "New Text Document.txt", "New Text Document (", ").txt",
                         "no available New Text Document name");
}

Result<std::filesystem::path> native_rename_destination_path(const std::filesystem::path& item, std::string_view text) {
  // Trimming comes first, so that a name of blanks alone counts as empty and " .. " is still
  // caught as a directory marker.
  const std::string_view name = trim_unicode_whitespace(text);
  if (name.empty()) return fail(ErrorKind::InvalidInput, "rename name cannot be empty");
  if (name == "." || name == "..") {
    return fail(ErrorKind::InvalidInput, "rename name cannot be a relative directory marker");
  }
  for (char c : name) {
    if (is_forbidden_in_name(c)) {
      return fail(ErrorKind::InvalidInput, "rename name contains a character not allowed by Quillmere");
    }
  }
  const std::filesystem::path as_path{std::string(name)};
  const auto components = path_components(as_path);
  if (as_path.is_absolute() || components.size() != 1 || components.front().kind != PathComponentKind::Normal) {
    return fail(ErrorKind::InvalidInput, "rename name must stay in the current folder");
  }
  const std::optional<std::filesystem::path> parent = path_parent(item);
  if (!parent || !path_file_name(item)) return fail(ErrorKind::InvalidInput, "selected file has no parent folder");
  return *parent / as_path;
}

bool native_rename_targets_same_name(const std::filesystem::path& item, const std::filesystem::path& destination) {
  if (paths_equal(item, destination)) return true;
  // Only the last components are compared, so the destination should lie in the item's own folder,
  // as native_rename_destination_path builds it.
  return native_compose_file_name(item) == native_compose_file_name(destination);
}

std::optional<std::string> native_compose_file_name(const std::filesystem::path& path) {
  std::optional<std::string> name = path_file_name(path);
  if (!name) return std::nullopt;
  return precompose_hangul_syllables(lossy_utf8(*name));
}

}  // namespace quillmere::native
