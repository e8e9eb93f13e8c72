#include "native/formatting_files/file_type_labels.h"

#include <array>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "native/formatting_files/package_paths.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

bool is_symbolic_link(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && std::filesystem::is_symlink(status);
}

// A folder holding at least this many of the entries is read once instead.
constexpr std::size_t folder_scan_threshold = 256;

// The names of the symbolic links in a folder, from one pass over it (the
// directory entries carry their type; where they do not, the iterator asks
// for the entry's own status). None when the folder cannot be read.
std::optional<std::unordered_set<std::string>> symbolic_link_names(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::unordered_set<std::string> names;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    std::error_code type_error;
    if (it->is_symlink(type_error) && !type_error) names.insert(it->path().filename().native());
  }
  if (error) return std::nullopt;
  return names;
}

bool is_shortcut_file_path(const std::filesystem::path& path) {
  const auto extension = path_extension(path);
  return extension && equals_ignoring_ascii_case(*extension, "lnk");
}

std::string label_after_link_rule(const std::filesystem::path& path, FileKind kind, bool is_folder) {
  if (is_folder && native_has_package_extension(path)) return native_text("common.package");
  if (!is_folder && is_shortcut_file_path(path)) return native_text("common.shortcut");
  return native_file_type_label(kind);
}

}  // namespace

std::string native_file_type_label(FileKind kind) {
  switch (kind) {
    case FileKind::Folder: return native_text("common.folder");
    case FileKind::Image: return native_text("file_type.image");
    case FileKind::Document: return native_text("file_type.document");
    case FileKind::SourceCode: return native_text("file_type.source_code");
    case FileKind::Archive: return native_text("file_type.archive");
    case FileKind::Other: break;
  }
  return native_text("common.file");
}

std::string native_file_type_label_for_path(const std::filesystem::path& path, FileKind kind, bool is_folder) {
  if (is_symbolic_link(path)) return native_text("common.symbolic_link");
  return label_after_link_rule(path, kind, is_folder);
}

std::vector<std::string> native_file_type_labels_for_entries(std::span<const FileEntry> entries) {
  // The folder of each entry, by its one spelling; neighbours in a listing
  // share their folder, so the last one is remembered.
  std::vector<std::string> folder_of_entry(entries.size());
  std::string last_parent_text;
  std::string last_key;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto parent = path_parent(entries[i].path);
    if (!parent) continue;
    if (parent->native() != last_parent_text) {
      last_parent_text = parent->native();
      last_key = normalized_path_key(*parent);
    }
    folder_of_entry[i] = last_key;
  }
  // Which folders hold enough of the entries to be read once.
  std::unordered_map<std::string, std::size_t> entries_in_folder;
  for (const auto& folder : folder_of_entry) ++entries_in_folder[folder];
  std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> links_in_folder;
  for (const auto& [folder, count] : entries_in_folder) {
    if (!folder.empty() && count >= folder_scan_threshold) links_in_folder.emplace(folder, symbolic_link_names(folder));
  }

  const std::string symbolic_link = native_text("common.symbolic_link");
  const std::string package = native_text("common.package");
  const std::string shortcut = native_text("common.shortcut");
  std::array<std::string, 6> kind_labels;
  for (int kind = 0; kind < 6; ++kind) kind_labels[kind] = native_file_type_label(static_cast<FileKind::Value>(kind));

  std::vector<std::string> labels;
  labels.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FileEntry& entry = entries[i];
    const auto scanned = links_in_folder.find(folder_of_entry[i]);
    const auto name = path_file_name(entry.path);
    // A folder that could not be listed may still let its entries be queried.
    const bool link = scanned != links_in_folder.end() && scanned->second && name
                          ? scanned->second->contains(*name)
                          : is_symbolic_link(entry.path);
    if (link) {
      labels.push_back(symbolic_link);
    } else if (entry.is_dir && native_has_package_extension(entry.path)) {
      labels.push_back(package);
    } else if (!entry.is_dir && is_shortcut_file_path(entry.path)) {
      labels.push_back(shortcut);
    } else {
      labels.push_back(kind_labels[entry.kind]);
    }
  }
  return labels;
}

}  // namespace quillmere::native
