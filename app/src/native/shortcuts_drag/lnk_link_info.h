#pragma once
// The LinkInfo of a shell link: a local base path (a path of this machine,
// or a Windows drive path mapped onto the volume of the same label) or a
// UNC network path mapped onto a mounted network volume of the same server
// and share.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "native/shortcuts_drag/lnk_bytes.h"
#include "native/shortcuts_drag/lnk_system.h"

namespace quillmere::native {

struct NativeLnkLinkInfoTarget {
  std::filesystem::path path;
  std::uint64_t next = 0;  // the position after the LinkInfo
  std::string written;     // the target as the link writes it ("D:\Reports\x.txt", "\\NAS\Media\x.mkv")
};

Result<NativeLnkLinkInfoTarget> native_lnk_link_info_target_path_from_bytes(const NativeLeBytes& bytes,
                                                                            std::uint64_t position,
                                                                            const NativeLnkSystem& system);
// Only the size tests; the position after the LinkInfo.
Result<std::uint64_t> native_skip_lnk_link_info(const NativeLeBytes& bytes, std::uint64_t position);

// The absolute position of an offset inside a structure [start, end): 0 is
// missing, a position at or past the end is truncated.
Result<std::uint64_t> native_lnk_link_info_offset(std::uint64_t start, std::uint64_t offset, std::uint64_t end);

// The target of a local base path and common path suffix as read.
Result<std::filesystem::path> native_lnk_local_link_info_target_path(
    const NativeLeBytes& bytes, std::uint64_t link_info_start, std::uint64_t link_info_end,
    const std::string& base_path, const std::string& suffix, const NativeLnkSystem& system);

// Appends the segments of a Windows path; ".." may not climb out.
Status native_lnk_push_windows_path_segments(std::filesystem::path& path, std::string_view text);

// Segments of a UNC path or mount source: backslashes are slashes, empty and
// white-space-only segments are dropped (the others keep their spaces).
std::vector<std::string> native_lnk_path_segments(std::string_view text);

// "ann@NAS.:445" and "nas" name the same server: the host after any user
// name, without port or trailing dots, lower-cased.
std::string native_lnk_normalize_network_server(std::string_view text);

struct NativeLnkUncTargetParts {
  std::string server;     // normalized
  std::string share_key;  // lower-cased
  std::string share;      // as written
  std::vector<std::string> rest;
};

Result<NativeLnkUncTargetParts> native_lnk_unc_target_parts(std::string_view net_name);

// The local path of a UNC net name and suffix: under the first mounted
// network volume of the same server and share, else under the volumes
// folder by the share's name.
Result<std::filesystem::path> native_lnk_unc_to_mounted_path(std::string_view net_name, std::string_view suffix,
                                                             const NativeLnkSystem& system);

}  // namespace quillmere::native
