#pragma once
// Opening a shortcut: a Windows shell link (".lnk") or an alias companion
// is resolved to the existing item it points at before the open action goes
// on; any other path is handed back unchanged.
//
//   auto target = native_resolve_shortcut_target(selected);   // then open *target

#include <cstdint>
#include <filesystem>
#include <string>

#include "io_error.h"
#include "native/shortcuts_drag/lnk_bytes.h"
#include "native/shortcuts_drag/lnk_system.h"

namespace quillmere::native {

// A ".lnk" file larger than this is refused before it is read.
inline constexpr std::uint64_t native_shell_link_file_limit = 1024 * 1024;

// A Windows shell link by its name: the extension "lnk" in any ASCII case.
bool native_is_shell_link_path(const std::filesystem::path& path);

// The existing target of a ".lnk" file (extension "lnk" in any ASCII case)
// or of an alias companion, else the path itself, untested. A folder whose
// name ends in ".lnk" is a folder, not a shortcut. `system` answers for the
// machine; without it native_lnk_system() does, which asks GIO over D-Bus
// for a link to a share (for a worker thread: the window passes its cached
// answer).
Result<std::filesystem::path> native_resolve_shortcut_target(const std::filesystem::path& path,
                                                             const NativeLnkSystem& system);
Result<std::filesystem::path> native_resolve_shortcut_target(const std::filesystem::path& path);

// The header tests (size, class identifier); gives LinkFlags.
Result<std::uint32_t> native_lnk_link_flags(const NativeLeBytes& bytes);

// The existing target that a shell link's bytes name.
Result<std::filesystem::path> native_lnk_target_path_from_bytes(const NativeLeBytes& bytes,
                                                                const NativeLnkSystem& system);

// Where a ".lnk" file points, existing or not, for telling the person: the
// target as the link writes it ("D:\x", "\\NAS\Media\x.mkv") or this
// machine's path of it; empty for any other file or a link that cannot be
// read.
std::string native_shortcut_written_target(const std::filesystem::path& shortcut, const NativeLnkSystem& system);

// The bytes of a ".lnk" file: at most 1 MiB of a regular file.
Result<std::string> native_read_shell_link_file(const std::filesystem::path& path);

}  // namespace quillmere::native
