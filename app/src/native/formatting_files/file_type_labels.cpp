#include "native/formatting_files/file_type_labels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "native/formatting_files/package_paths.h"
#include "native/formatting_files/size_text.h"
#include "native/localization/localization.h"
#include "native/shortcuts_drag/finder_alias.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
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

// Folder keys and link names are looked up by view, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// The names of the symbolic links in a folder, from one pass over it (the
// directory entries carry their type; where they do not, the entry's own
// status is read). None when the folder cannot be read.
std::optional<TextSet> symbolic_link_names(const std::string& folder) {
  auto reader = platform::DirectoryReader::open(folder);
  if (!reader) return std::nullopt;
  TextSet names;
  while (auto item = reader->next()) {
    if (!*item) return std::nullopt;
    const auto type = reader->type_of(**item);
    if (type && *type == platform::DirectoryEntryType::SymbolicLink) names.insert(std::move((*item)->name));
  }
  return names;
}

bool is_shortcut_extension(std::optional<std::string_view> extension) {
  return extension && equals_ignoring_ascii_case(*extension, "lnk");
}

bool is_alias_extension(std::optional<std::string_view> extension) {
  return extension && equals_ignoring_ascii_case(*extension, "alias");
}

struct ExtensionLabel {
  std::string_view extension;
  std::string_view key;
  std::string_view format;  // the {format} text, when the key takes one
};

constexpr std::array<ExtensionLabel, 24> extension_labels{{
    {"txt", "file_type.text_document", ""},
    {"log", "file_type.text_document", ""},
    {"md", "file_type.markdown", ""},
    {"markdown", "file_type.markdown", ""},
    {"csv", "file_type.csv", ""},
    {"pdf", "file_type.pdf", ""},
    {"png", "file_type.image_format", "PNG"},
    {"jpg", "file_type.image_format", "JPEG"},
    {"jpeg", "file_type.image_format", "JPEG"},
    {"gif", "file_type.image_format", "GIF"},
    {"tif", "file_type.image_format", "TIFF"},
    {"tiff", "file_type.image_format", "TIFF"},
    {"bmp", "file_type.image_format", "BMP"},
    {"svg", "file_type.image_format", "SVG"},
    {"qoi", "file_type.image_format", "QOI"},
    {"heic", "file_type.image_format", "HEIC"},
    {"heif", "file_type.image_format", "HEIF"},
    {"webp", "file_type.image_format", "WebP"},
    {"zip", "file_type.archive_format", "ZIP"},
    {"tar", "file_type.archive_format", "TAR"},
    {"rar", "file_type.archive_format", "RAR"},
    {"7z", "file_type.archive_format", "7z"},
    {"gz", "file_type.compressed_archive", ""},
    {"tgz", "file_type.compressed_archive", ""},
}};

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The label of an item that is not a symbolic link, from its folder flag,
// kind and extension.
std::string label_of_item(std::optional<std::string_view> extension, FileKind kind, bool is_folder) {
  if (is_folder) {
    return native_text(extension && native_is_package_extension(*extension) ? "common.package" : "common.file_folder");
  }
  if (is_shortcut_extension(extension)) return native_text("common.shortcut");
  if (!extension || !is_valid_utf8(*extension)) return native_file_type_label(kind);
  const std::string lower = ascii_lower(*extension);
  for (const ExtensionLabel& label : extension_labels) {
    if (label.extension != lower) continue;
    if (label.format.empty()) return native_text(label.key);
    return native_format_text(label.key, {{"format", label.format}});
  }
  const char* key = kind == FileKind::SourceCode ? "file_type.source_file_format" : "file_type.generic_format";
  return native_format_text(key, {{"format", ascii_upper(*extension)}});
}

// What the label of an item that is not a symbolic link depends on, as one
// number: the folder flag, the kind and an extension of up to seven bytes
// in lower case. None for a longer extension.
std::optional<std::uint64_t> label_key(std::optional<std::string_view> extension, FileKind kind, bool is_folder) {
  std::uint64_t key = (std::uint64_t{is_folder} << 3) | static_cast<std::uint64_t>(static_cast<FileKind::Value>(kind));
  if (!extension) return key;
  if (extension->size() > 7) return std::nullopt;
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < extension->size(); ++i) {
    char c = (*extension)[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bytes |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * i);
  }
  // The extension's size keeps "a" apart from "a\0"; 1 marks that there is one.
  return (bytes << 8) | (std::uint64_t{extension->size()} << 5) | (std::uint64_t{1} << 4) | key;
}

// Whether each entry that does not know it is a symbolic link is one (empty
// when every entry knows). Where many of them share a folder, that folder is
// read once for its links instead of one status query per entry.
std::vector<bool> links_of_entries_not_known(NativeEntryList entries) {
  // The entries to ask and their paths, visited in the order the paths lie
  // in memory: they were made one after another, while the entries have
  // since been sorted for the view, and a path read out of order is a cache
  // miss or two. Listed entries make their paths once, here.
  struct Asked {
    const std::filesystem::path* path;
    std::uint32_t entry;
  };
  std::vector<Asked> asked;
  std::deque<std::filesystem::path> made;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].is_symlink) continue;
    const std::filesystem::path* path = entries[i].placed_path();
    if (path == nullptr) path = &made.emplace_back(entries[i].path());
    asked.push_back({path, static_cast<std::uint32_t>(i)});
  }
  if (asked.empty()) return {};
  std::sort(asked.begin(), asked.end(),
            [](const Asked& a, const Asked& b) { return std::less<const std::filesystem::path*>{}(a.path, b.path); });
  constexpr std::size_t ahead = 8;
  const auto fetch_ahead = [&](std::size_t at) {
    if (at + ahead < asked.size()) __builtin_prefetch(asked[at + ahead].path->native().data());
  };

  // The folder of each asked entry, by its one spelling; neighbours share
  // their folder, so the last one is remembered.
  constexpr std::uint32_t no_folder = UINT32_MAX;
  std::vector<std::uint32_t> folder_of(asked.size(), no_folder);
  std::vector<std::string> folders;
  std::vector<std::size_t> entries_in_folder;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> folder_ids;
  std::string last_key;
  std::uint32_t last_folder = no_folder;
  for (std::size_t at = 0; at < asked.size(); ++at) {
    fetch_ahead(at);
    const std::filesystem::path& path = *asked[at].path;
    std::string slow_key;
    std::string_view key;
    if (const auto view = normalized_parent_key_view(path)) {
      key = *view;
    } else if (const auto parent = path_parent(path)) {
      slow_key = normalized_path_key(*parent);
      key = slow_key;
    } else {
      continue;
    }
    if (key.empty()) continue;  // a bare name: queried on its own
    if (last_folder == no_folder || key != last_key) {
      auto found = folder_ids.find(key);
      if (found == folder_ids.end()) {
        found = folder_ids.emplace(std::string(key), static_cast<std::uint32_t>(folders.size())).first;
        folders.emplace_back(key);
        entries_in_folder.push_back(0);
      }
      last_key.assign(key);
      last_folder = found->second;
    }
    folder_of[at] = last_folder;
    ++entries_in_folder[last_folder];
  }
  // Which folders hold enough of the entries to be read once.
  std::vector<std::optional<TextSet>> links_in_folder(folders.size());
  std::vector<bool> scanned(folders.size(), false);
  for (std::size_t folder = 0; folder < folders.size(); ++folder) {
    if (entries_in_folder[folder] < folder_scan_threshold) continue;
    scanned[folder] = true;
    links_in_folder[folder] = symbolic_link_names(folders[folder]);
  }

  std::vector<bool> links(entries.size(), false);
  for (std::size_t at = 0; at < asked.size(); ++at) {
    fetch_ahead(at);
    const std::filesystem::path& path = *asked[at].path;
    const std::uint32_t folder = folder_of[at];
    const auto name = path_file_name_view(path);
    // A folder that could not be listed may still let its entries be queried.
    if (folder != no_folder && scanned[folder] && links_in_folder[folder] && name) {
      const TextSet& found = *links_in_folder[folder];
      links[asked[at].entry] = !found.empty() && found.find(*name) != found.end();
    } else {
      links[asked[at].entry] = is_symbolic_link(path);
    }
  }
  return links;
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
  const std::optional<std::string_view> extension = path_extension_view(path);
  if (!is_folder && is_alias_extension(extension) && native_is_finder_alias_path(path)) {
    return native_text("common.alias");
  }
  return label_of_item(extension, kind, is_folder);
}

std::string native_file_type_label_for_entry(const FileEntry& entry) {
  const bool link = entry.is_symlink ? *entry.is_symlink : is_symbolic_link(entry.path());
  if (link) return native_text("common.symbolic_link");
  if (entry.is_alias) return native_text("common.alias");
  return label_of_item(entry.extension(), entry.kind, entry.is_dir);
}

std::string native_file_list_metadata_label(const FileEntry& entry) {
  std::string label = native_file_type_label_for_entry(entry);
  const std::string size = entry.is_dir ? std::string() : format_file_list_size_cell(entry.size);
  if (!size.empty()) label += " - " + size;
  return label;
}

NativeFileTypeLabelIndex native_file_type_label_index_for_entries(NativeEntryList entries) {
  NativeFileTypeLabelIndex index;
  index.texts.push_back(native_text("common.symbolic_link"));
  std::optional<std::uint32_t> alias_slot;  // made at the first alias file
  // Each label is made once, at the first entry it belongs to.
  std::unordered_map<std::uint64_t, std::uint32_t> slot_of_key;
  std::unordered_map<std::string, std::uint32_t> slot_of_text;
  const auto slot_of_label = [&](std::string label) {
    auto [found, added] = slot_of_text.try_emplace(std::move(label), static_cast<std::uint32_t>(index.texts.size()));
    if (added) index.texts.push_back(found->first);
    return found->second;
  };

  // The listing that made an entry knows whether it is a link; only the
  // entries nobody looked at are asked now.
  const std::vector<bool> asked = links_of_entries_not_known(entries);
  index.of_entry.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FileEntry& entry = entries[i];
    const bool link = entry.is_symlink ? *entry.is_symlink : asked[i];
    if (link) {
      index.of_entry.push_back(0);
      continue;
    }
    if (entry.is_alias) {
      if (!alias_slot) alias_slot = slot_of_label(native_text("common.alias"));
      index.of_entry.push_back(*alias_slot);
      continue;
    }
    const std::optional<std::string_view> extension = entry.extension();
    const std::optional<std::uint64_t> key = label_key(extension, entry.kind, entry.is_dir);
    if (!key) {
      index.of_entry.push_back(slot_of_label(label_of_item(extension, entry.kind, entry.is_dir)));
      continue;
    }
    auto found = slot_of_key.find(*key);
    if (found == slot_of_key.end()) {
      found = slot_of_key.emplace(*key, slot_of_label(label_of_item(extension, entry.kind, entry.is_dir))).first;
    }
    index.of_entry.push_back(found->second);
  }
  return index;
}

std::vector<std::string> native_file_type_labels_for_entries(NativeEntryList entries) {
  NativeFileTypeLabelIndex index = native_file_type_label_index_for_entries(entries);
  std::vector<std::string> labels;
  labels.reserve(entries.size());
  for (std::uint32_t slot : index.of_entry) labels.push_back(index.texts[slot]);
  return labels;
}

}  // namespace quillmere::native
