/*
 * Builds, joins and compares the paths of entries, which take one of two forms. After in_folder
 * the path is base_ joined with name; after set_path base_ alone is the whole path, and name plays
 * no part in it. name_ends_path_ tells the two apart.
 */
#include "model/file_entry.h"

#include <utility>

#include "paths/path_parts.h"

namespace quillmere {

// A folder of a million entries costs this much per entry besides the names.
static_assert(sizeof(FileEntry) <= 72, "a listed entry is at most 72 bytes besides a name longer than its inline room");

FileEntry FileEntry::in_folder(SharedFolderPath folder, EntryName name) {
  FileEntry entry;
  entry.name = std::move(name);
  entry.base_ = std::move(folder);
  entry.name_ends_path_ = true;
  return entry;
}

void FileEntry::append_path_text(std::string& out) const {
  const std::string& folder = base_.get().native();
  out.append(folder);
  if (!name_ends_path_) return;
  // As base / name: a separator unless the folder is empty or ends in one.
  if (!folder.empty() && folder.back() != '/') out.push_back('/');
  out.append(name.view());
}

std::filesystem::path FileEntry::path() const {
  const std::filesystem::path& base = base_.get();
  if (!name_ends_path_) return base;
  std::string joined;
  // The extra byte is for the separator, so appending never reallocates.
  joined.reserve(base.native().size() + 1 + name.size());
  append_path_text(joined);
  return std::filesystem::path(std::move(joined));
}

void FileEntry::set_path(std::filesystem::path path) {
  base_ = SharedFolderPath(std::move(path));
  name_ends_path_ = false;
}

std::optional<std::string_view> FileEntry::extension() const {
  if (!name_ends_path_) return path_extension_view(base_.get());
  // The name is the whole last component.
  const std::string_view last(name);
  // A leading dot starts a name, not an extension: ".profile" has none, "a.tar.gz" gives "gz", and
  // "a." gives an empty one. The view points into name, so it must not outlive or outlast a change
  // to it.
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  const auto dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return last.substr(dot + 1);
}

bool FileEntry::path_is(const std::filesystem::path& path) const {
  const std::string& text = path.native();
  const std::string& base = base_.get().native();
  if (!name_ends_path_) return text == base;
  const bool separator = !base.empty() && base.back() != '/';
  const std::size_t name_at = base.size() + (separator ? 1 : 0);
  // The size test comes first and keeps the later reads in range. With base "/a" and name "b",
  // name_at is 3, so only a text of 4 bytes goes on to be compared.
  return text.size() == name_at + name.size() && text.starts_with(base) && (!separator || text[base.size()] == '/') &&
         text.compare(name_at, name.size(), name) == 0;
}

bool FileEntry::same_path_as(const FileEntry& other) const {
  if (name_ends_path_ && other.name_ends_path_ && base_.get().native() == other.base_.get().native()) {
    // The same folder: the last components decide.
    return name == other.name;
  }
  if (!name_ends_path_ && !other.name_ends_path_ && base_.get().native() == other.base_.get().native()) return true;
  // Different spellings can still be equal as paths, "/a//b" and "/a/b" for one, so both are made
  // and compared by component.
  return path() == other.path();
}

}  // namespace quillmere
