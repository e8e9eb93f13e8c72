/*
 * Writes, recognises and resolves alias files. Reading goes through one path, a size-limited read
 * followed by a check of the magic line and target, which the flag, the resolver and the writer's
 * final check all share. Resolving then tries to express the target under the alias's own folder
 * as the user wrote it, and requires that the result exists.
 */
#include "native/shortcuts_drag/finder_alias.h"

#include <cstring>

#include "native/formatting_files/display_text.h"
#include "paths/path_parts.h"
#include "platform/bounded_file.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

std::string display(const fs::path& path) { return native_path_display_text(path); }

std::optional<fs::path> read_alias_target(const fs::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  // The limit bounds how much is read for a file that merely has the right name.
  auto data = platform::read_regular_file(path, native_alias_file_limit);
  if (!data) return std::nullopt;
  return native_finder_alias_target_from_data(*data);
}

// The path `resolved` with the canonical form of `parent` as its leading part
// replaced by `parent` as written.
std::optional<fs::path> under_parent_as_written(const fs::path& alias_path, const fs::path& resolved) {
  auto parent = path_parent(alias_path);
  if (!parent || parent->empty()) return std::nullopt;
  std::error_code error;
  const fs::path canonical = fs::canonical(*parent, error);
  // The stored target can only be re-expressed when it lies below the real location of the alias's
  // folder.
  if (error || !path_starts_with(resolved, canonical)) return std::nullopt;
  fs::path joined = *parent;
  const auto resolved_parts = path_components(resolved);
  // If the alias lies in /home/me/link, which leads to /data/work, a target /data/work/sub/f loses
  // the parts of /data/work and becomes /home/me/link/sub/f.
  const std::size_t skip = path_components(canonical).size();
  for (std::size_t i = skip; i < resolved_parts.size(); ++i) joined /= std::string(resolved_parts[i].bytes);
  // The rewritten path is used only if it can be reached; otherwise the caller keeps the target as
  // stored.
  if (!platform::followed_status(joined)) return std::nullopt;
  return joined;
}

}  // namespace

std::optional<std::string> native_finder_alias_data(const fs::path& target) {
  // Refuses what native_finder_alias_target_from_data would reject when reading the bytes back.
  if (!target.is_absolute() || platform::has_zero_byte(target)) return std::nullopt;
  return std::string(native_alias_magic_line) + target.native();
}

std::optional<fs::path> native_finder_alias_target_from_data(std::string_view data) {
  if (!data.starts_with(native_alias_magic_line)) return std::nullopt;
  const std::string_view target = data.substr(native_alias_magic_line.size());
  // The rest of the data is taken whole, so a trailing line feed would count as part of the
  // target's name.
  if (target.empty() || target.front() != '/' || target.find('\0') != std::string_view::npos) return std::nullopt;
  return fs::path(std::string(target));
}

bool native_is_finder_alias_path(const fs::path& path) { return read_alias_target(path).has_value(); }

bool native_may_be_finder_alias_entry(const FileEntry& entry) {
  // An entry whose link state is unknown is treated as a link and therefore not read.
  if (entry.is_dir || entry.is_symlink.value_or(true)) return false;
  const std::optional<std::string_view> extension = entry.extension();
  if (!extension || !equals_ignoring_ascii_case(*extension, "alias")) return false;
  // The magic line and at least "/".
  return !entry.size || (*entry.size > native_alias_magic_line.size() && *entry.size <= native_alias_file_limit);
}

void native_read_finder_alias_flag(FileEntry& entry) {
  entry.is_alias = native_may_be_finder_alias_entry(entry) && native_is_finder_alias_path(entry.path());
}

Result<fs::path> native_resolve_finder_alias(const fs::path& alias_path) {
  if (!alias_path.is_absolute()) {
    return fail(ErrorKind::InvalidInput, "alias path is not a valid file URL: " + display(alias_path));
  }
  auto resolved = read_alias_target(alias_path);
  if (!resolved) return fail(ErrorKind::NotFound, "alias target could not be resolved: " + display(alias_path));
  if (!resolved->is_absolute()) {
    return fail(ErrorKind::InvalidData, "resolved alias target is not a file path: " + display(alias_path));
  }
  fs::path target = *resolved;
  // Only changes how the target is spelled; when no such spelling exists the stored path goes on
  // to the check below.
  if (auto under_parent = under_parent_as_written(alias_path, target)) target = std::move(*under_parent);
  if (!platform::followed_status(target)) {
    return fail(ErrorKind::NotFound, "alias target does not exist: " + display(target));
  }
  return target;
}

Status native_write_finder_alias(const fs::path& target, const fs::path& alias_path) {
  if (!target.is_absolute()) {
    return fail(ErrorKind::InvalidInput, "alias source is not a valid file URL: " + display(target));
  }
  if (!alias_path.is_absolute()) {
    return fail(ErrorKind::InvalidInput, "alias destination is not a valid file URL: " + display(alias_path));
  }
  auto data = native_finder_alias_data(target);
  if (!data) return fail(ErrorKind::Other, "alias bookmark data could not be created for " + display(target));
  const auto write_failed = [&](int error_number) {
    // An error without a positive errno value is worded as EINVAL, so the message still carries a
    // reason.
    return fail(ErrorKind::Other, "alias file could not be written for " + display(alias_path) + ": " +
                                      std::strerror(error_number > 0 ? error_number : EINVAL));
  };
  // Exclusive creation fails if something already has this name. Returning here, before any
  // removal, matters: the removals below may only touch the file this call made.
  auto file = platform::create_exclusive(alias_path, 0666);
  if (!file) return write_failed(file.error());
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data->data()), data->size());
  platform::SysStatus written = platform::write_all(file->get(), bytes);
  // Closing can report a write error that the writes did not, so its result counts too, and the
  // file is closed before it is read back.
  if (written) written = file->close();
  if (!written) {
    (void)platform::remove_file(alias_path);
    return write_failed(written.error());
  }
  // Catches an alias that was written in full but would not be recognised later, such as one whose
  // target pushes it over the size limit.
  if (!native_is_finder_alias_path(alias_path)) {
    (void)platform::remove_file(alias_path);
    return fail(ErrorKind::InvalidData,
                "created alias companion is not recognized as an alias: " + display(alias_path));
  }
  return {};
}

}  // namespace quillmere::native
