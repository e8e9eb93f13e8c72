/*
 * Asks the system's file index for paths that may match and checks each one again before it
 * becomes a hit. The index gets a widened glob under the folder's canonical path. Each line it
 * returns is compared as text first, then looked up on disk, then put to the real name test, and a
 * hit is rewritten to lie under the folder as the caller gave it. The callback checks the cancel
 * flag and the hit limit for each line.
 */
#include "native/folder_options/spotlight_search.h"

#include <system_error>

#include "native/folder_options/folder_search.h"
#include "native/folder_options/search_hit_rules.h"
#include "native/folder_options/search_name_rules.h"
#include "native/folder_options/spotlight_query.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
#include "platform/file_index.h"
#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::optional<FileEntry> native_spotlight_search_entry(std::string_view line, const fs::path& folder,
                                                       const fs::path& canonical_folder, std::string_view query,
                                                       const NativeFolderOptionsSearchOptions& settings) {
  if (line.empty()) return std::nullopt;
  const std::string line_text(line);
  const std::vector<PathComponent> components = path_components(line_text);
  const std::vector<PathComponent> base = path_components(canonical_folder);
  // This rules out the folder itself and leaves at least one component for the path below it, so
  // names.back() further down has something to return.
  if (components.size() <= base.size()) return std::nullopt;
  // Comparing whole components keeps "/data/ab" from passing as an item below "/data/a".
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (components[i].kind != base[i].kind || components[i].bytes != base[i].bytes) return std::nullopt;
  }

  // The part of the line below the folder; the index stores canonical
  // paths, so anything but plain names is not one of its lines.
  fs::path below;
  for (std::size_t i = base.size(); i < components.size(); ++i) {
    if (components[i].kind != PathComponentKind::Normal) return std::nullopt;
    below /= std::string(components[i].bytes);
  }
  // A hit inside a skipped system folder is none; its name is the last one.
  const std::vector<std::string> names = native_search_path_names(below);
  // The last name is left for later, because only the metadata tells whether it is a folder: a
  // file ".profile" may be a hit, but one inside ".cache" is not unless system folders are
  // included.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (native_search_should_skip_system_directory(names[i], settings)) return std::nullopt;
  }
  std::string name = names.back();
  // If "/link" resolves to "/data/a", the line "/data/a/b/c.txt" becomes "/link/b/c.txt".
  fs::path path = folder / below;

  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(path, false);
  // The index can lag behind the disk, so an item that cannot be read is dropped without failing
  // the search.
  if (!metadata) return std::nullopt;
  const bool is_folder = metadata->type == platform::DirectoryEntryType::Directory;
  if (is_folder && native_search_should_skip_system_directory(name, settings)) return std::nullopt;
  const FileKind kind = FileKind::from_path(path, is_folder);
  if (!native_search_name_matches(path, name, kind, query)) return std::nullopt;
  return native_search_file_entry(std::move(path), std::move(name), kind, *metadata);
}

Result<std::vector<FileEntry>> native_spotlight_search_entries(const fs::path& folder, std::string_view text,
                                                               const NativeFolderOptionsSearchOptions& settings,
                                                               const std::atomic<bool>& cancel) {
  std::vector<FileEntry> hits;
  if (!native_spotlight_file_name_pattern(text)) return hits;
  std::error_code error;
  const fs::path canonical_folder = fs::canonical(folder, error);
  // A folder that cannot be resolved has nothing below it to find.
  if (error) return hits;
  const std::optional<std::string> pattern = native_file_index_pattern(canonical_folder, text);
  if (!pattern) return hits;
  const std::string query = unicode_lower(trim_unicode_whitespace(text));

  auto ran = platform::query_file_index(*pattern, &cancel, [&](std::string_view line) {
    if (cancel.load(std::memory_order_relaxed) || hits.size() >= native_spotlight_hit_limit) return false;
    if (auto hit = native_spotlight_search_entry(line, folder, canonical_folder, query, settings)) {
      hits.push_back(std::move(*hit));
    }
    // Returning false with the hit that fills the limit ends the reading without waiting for
    // another line.
    return hits.size() < native_spotlight_hit_limit;
  });
  if (!ran) return fail_errno(ran.error());
  return hits;
}

}  // namespace quillmere::native
