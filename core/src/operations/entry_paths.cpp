/*
 * Turns paths into canonical spellings in which a link, or a name with nothing there yet, keeps
 * its last component while the folder above it is resolved by the file system. The free functions
 * resolve afresh on each call; CanonicalPathCache maps a folder's normalised key to its resolved
 * path and first tries to answer from that map by joining text. Folders enter the map only through
 * canonical_folder and are never refreshed, so a cache must not outlive the planning during which
 * its folders stay put.
 */
#include "operations/entry_paths.h"

#include <system_error>

#include "paths/path_parts.h"

namespace quillmere {

namespace fs = std::filesystem;

// False means that the status read failed for whatever reason: a folder above that may not be
// searched gives the same answer as a missing entry.
bool path_entry_exists(const fs::path& path) {
  std::error_code ec;
  (void)fs::symlink_status(path, ec);
  return !ec;
}

namespace {

Result<fs::path> resolve_canonical(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::canonical(path, ec);
  if (ec) return fail_code(ec);
  return out;
}

Result<fs::path> parent_of_named(const fs::path& path, std::string& name) {
  auto file_name = path_file_name(path);
  if (!file_name) return fail(ErrorKind::InvalidInput, "path has no file name");
  name = std::move(*file_name);
  fs::path parent = path_parent(path).value_or(fs::path());
  // A bare name such as "notes.txt" leaves the parent empty, which fs::canonical would fail on.
  if (parent.empty()) parent = ".";
  return parent;
}

}  // namespace

Result<fs::path> canonical_parent_and_name(const fs::path& path) {
  std::string name;
  auto parent = parent_of_named(path, name);
  if (!parent) return parent;
  auto resolved = resolve_canonical(*parent);
  if (!resolved) return resolved;
  return *resolved / name;
}

Result<fs::path> canonical_entry_path(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (ec) {
    // Only the last component may be missing: the parent must still resolve, or the call fails.
    if (error_kind_from_errno(ec.value()) == ErrorKind::NotFound) return canonical_parent_and_name(path);
    return fail_code(ec);
  }
  if (status.type() == fs::file_type::symlink) return canonical_parent_and_name(path);
  return resolve_canonical(path);
}

Result<fs::path> CanonicalPathCache::canonical_folder(const fs::path& folder) {
  std::string key = normalized_path_key(folder);
  if (key.empty()) key.push_back('.');
  if (auto found = folders_.find(key); found != folders_.end()) return found->second;
  auto resolved = resolve_canonical(folder);
  // A failure is not remembered, so the next item in that folder asks the file system again.
  if (resolved) folders_.emplace(std::move(key), *resolved);
  return resolved;
}

std::optional<std::string> CanonicalPathCache::joined_with_known_parent(const fs::path& path) const {
  // The common case (a path with its one spelling, its parent resolved
  // before) looks the parent up by a view of the path's own text.
  const auto name_view = path_file_name_view(path);
  const auto parent_key = normalized_parent_key_view(path);
  if (!parent_key || !name_view || parent_key->empty()) return std::nullopt;
  const auto found = folders_.find(*parent_key);
  if (found == folders_.end()) return std::nullopt;
  std::string joined;
  joined.reserve(found->second.native().size() + 1 + name_view->size());
  joined = found->second.native();
  // A resolved parent of "/" already ends in the separator: "/" and "etc" give "/etc", while
  // "/home" and "a" need one added.
  if (joined.empty() || joined.back() != '/') joined.push_back('/');
  joined.append(*name_view);
  return joined;
}

Result<fs::path> CanonicalPathCache::parent_and_name(const fs::path& path) {
  if (auto joined = joined_with_known_parent(path)) return fs::path(std::move(*joined));
  std::string name;
  auto parent = parent_of_named(path, name);
  if (!parent) return parent;
  auto resolved = canonical_folder(*parent);
  if (!resolved) return resolved;
  return *resolved / name;
}

Result<std::string> CanonicalPathCache::canonical_text_of_named(const fs::path& path) {
  if (auto joined = joined_with_known_parent(path)) return std::move(*joined);
  auto canonical = parent_and_name(path);
  if (!canonical) return std::unexpected(canonical.error());
  return canonical->native();
}

Result<CanonicalPathCache::ResolvedEntry> CanonicalPathCache::resolve(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  ResolvedEntry entry;
  if (ec) {
    if (error_kind_from_errno(ec.value()) != ErrorKind::NotFound) return fail_code(ec);
  } else {
    entry.exists = true;
    entry.is_folder = status.type() == fs::file_type::directory;
  }
  // An entry that is not a link resolves to its resolved parent and its own
  // name, unless its last component is not a plain name ("/", "..").
  const bool keeps_own_name = !entry.exists || status.type() == fs::file_type::symlink;
  // For an existing "/" parent_and_name would fail for want of a file name, so the whole path is
  // resolved instead, and that result does not enter the map.
  auto canonical = keeps_own_name || path_file_name(path) ? parent_and_name(path) : resolve_canonical(path);
  if (!canonical) return std::unexpected(canonical.error());
  entry.canonical = std::move(*canonical);
  return entry;
}

Result<fs::path> CanonicalPathCache::canonical_entry_path(const fs::path& path) {
  auto entry = resolve(path);
  if (!entry) return std::unexpected(entry.error());
  return std::move(entry->canonical);
}

}  // namespace quillmere
