/*
 * Answers what a volume is and how much room it has. A path is matched to a mount record for its
 * type and source, and raw space figures are turned into a summary whose used and free bytes add
 * up to the total. The figures come from a direct blocking read, from the shared service, or from
 * GIO's records for its shares. The lookups wrap the last two as functions, so that callers need
 * not know the source.
 */
#include "native/file_list_locations/volume_space.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>

#include "paths/path_parts.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Invalid UTF-8 is repaired before ICU sees it. The root locale keeps the result the same for
// every user language; under Turkish rules "i" would become a dotted capital.
std::string unicode_upper(std::string_view text) {
  const std::string valid = is_valid_utf8(text) ? std::string(text) : lossy_utf8(text);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(valid);
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace

bool native_is_network_volume(std::string_view file_system_type, std::string_view mounted_from) {
  // The names macOS gives its network file systems, and Linux's.
  static constexpr std::array<std::string_view, 6> kNetworkTypes = {"nfs",   "cifs",   "smbfs",
                                                                    "afpfs", "webdav", "webdavfs"};
  const std::string type = unicode_lower(trim_unicode_whitespace(file_system_type));
  const std::string source = unicode_lower(trim_unicode_whitespace(mounted_from));
  for (std::string_view known : kNetworkTypes) {
    if (type == known) return true;
  }
  // The type alone can settle the answer; the source is tried last, so an unlisted type mounted
  // from "server:/export" still counts as network through its ":/".
  if (platform::is_network_file_system_type(type)) return true;
  return source.starts_with("//") || source.find(":/") != std::string::npos;
}

std::optional<NativeVolumeMountIdentity> native_volume_mount_identity(
    const fs::path& path, const std::vector<platform::MountRecord>& mounts) {
  const platform::MountRecord* exact = nullptr;
  const platform::MountRecord* holder = nullptr;
  std::size_t holder_depth = 0;
  for (const platform::MountRecord& mount : mounts) {
    if (paths_equal(mount.mount_point, path)) {
      exact = &mount;  // the last one mounted there is in force
      // An exact match is kept apart from the holders above the path, so it wins wherever it
      // stands in the table.
      continue;
    }
    if (!path_starts_with(path, mount.mount_point)) continue;
    const std::size_t depth = path_components(mount.mount_point).size();
    // For /mnt/a/b the record of /mnt/a beats that of "/" because it is deeper. Two holders of
    // equal depth share one mount point, so ">=" lets the later record win, as for exact matches.
    if (holder == nullptr || depth >= holder_depth) {
      holder = &mount;
      holder_depth = depth;
    }
  }
  const platform::MountRecord* found = exact != nullptr ? exact : holder;
  if (found == nullptr) return std::nullopt;
  return NativeVolumeMountIdentity{lossy_utf8(found->file_system_type), lossy_utf8(found->source)};
}

std::optional<NativeVolumeMountIdentity> native_volume_mount_identity(const fs::path& path) {
  return native_volume_mount_identity(path, platform::current_mounts());
}

std::optional<NativeVolumeSpaceSummary> native_volume_space_summary_from_space(
    const std::optional<platform::VolumeSpace>& space) {
  if (!space) return std::nullopt;
  NativeVolumeSpaceSummary summary;
  summary.total_bytes = space->total_bytes;
  // The bytes are unsigned, so free is capped at the total before the subtraction: 120 available
  // of 100 gives free 100 and used 0 instead of a huge wrapped number.
  summary.free_bytes = std::min(space->available_bytes, space->total_bytes);
  summary.used_bytes = summary.total_bytes - summary.free_bytes;
  // A missing type and one of blanks only both end up empty here, and the summary then carries no
  // type.
  const std::string type = unicode_upper(trim_unicode_whitespace(lossy_utf8(space->file_system_type.value_or(""))));
  if (!type.empty()) summary.file_system_type = type;
  return summary;
}

std::optional<NativeVolumeSpaceSummary> native_volume_space_summary(const fs::path& path) {
  auto space = platform::read_volume_space(path);
  if (!space) return std::nullopt;
  // The mount table's type replaces the one from the space read; when no record holds the path,
  // the read's own type stays.
  if (const auto identity = native_volume_mount_identity(path)) space->file_system_type = identity->file_system_type;
  return native_volume_space_summary_from_space(*space);
}

std::optional<NativeVolumeSpaceSummary> native_volume_space_summary(const fs::path& path,
                                                                    platform::VolumeSpaceService& volumes, bool wait) {
  return native_volume_space_summary_from_space(wait ? volumes.wait_for(path).space : volumes.read(path).space);
}

NativeVolumeSpaceLookup native_volume_space_lookup(bool wait, platform::VolumeSpaceService& volumes) {
  return [&volumes, wait](const fs::path& path) { return native_volume_space_summary(path, volumes, wait); };
}

NativeVolumeSpaceLookup native_volume_space_lookup_with_gio_mounts(std::vector<platform::MountRecord> gio_mounts,
                                                                  NativeVolumeSpaceLookup others) {
  return [gio_mounts = std::move(gio_mounts),
          others = std::move(others)](const fs::path& path) -> std::optional<NativeVolumeSpaceSummary> {
    // Only the mount point itself matches; a folder inside a share goes on to the other lookup.
    const auto share = std::ranges::find_if(
        gio_mounts, [&](const platform::MountRecord& mount) { return paths_equal(mount.mount_point, path); });
    // Calling an empty std::function throws, so a missing fallback is answered as unknown.
    if (share == gio_mounts.end()) return others ? others(path) : std::nullopt;
    // One figure without the other counts as unknown, and the fallback is not asked, since its
    // statvfs answer would describe the FUSE mount and not this share.
    if (!share->total_bytes || !share->free_bytes) return std::nullopt;
    return NativeVolumeSpaceSummary{.file_system_type = std::nullopt,
                                    .total_bytes = *share->total_bytes,
                                    .free_bytes = *share->free_bytes,
                                    .used_bytes = *share->total_bytes - *share->free_bytes};
  };
}

}  // namespace quillmere::native
