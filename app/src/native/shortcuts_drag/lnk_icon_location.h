#pragma once
// The icon a Windows shortcut names for itself: a file and an index in its
// ICON_LOCATION string, or the environment-variable form of the same in an
// IconEnvironmentDataBlock. Only existing local icon files count; Windows
// drive and UNC paths are passed over.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "io_error.h"
#include "native/shortcuts_drag/lnk_bytes.h"
#include "native/shortcuts_drag/lnk_system.h"

namespace quillmere::native {

// An existing local icon file with at most one selector of the image in it.
struct NativeLnkIconSource {
  std::filesystem::path icon_path;
  std::optional<std::size_t> ico_index;               // ".ico" with an index of 0 or more
  std::optional<std::size_t> pe_group_index;          // ".exe"/".dll": no index (0), or 0 or more
  std::optional<std::uint32_t> pe_group_resource_id;  // ".exe"/".dll" with a negative index -n: n
  bool operator==(const NativeLnkIconSource&) const = default;
};

Result<std::optional<NativeLnkIconSource>> native_windows_lnk_icon_location_source_from_bytes(
    const NativeLeBytes& bytes, const NativeLnkSystem& system);
Result<std::optional<NativeLnkIconSource>> native_windows_lnk_icon_location_source_from_bytes(
    const NativeLeBytes& bytes);

// An icon location text ("/path/app.exe,-101", "\"/path/a.ico\"").
std::optional<NativeLnkIconSource> native_lnk_icon_location_existing_local_source(std::string_view text,
                                                                                  const NativeLnkSystem& system);

// The same with %NAME% references expanded (TMP, TEMP, HOME, USERPROFILE,
// WINDIR, SYSTEMROOT) and backslashes made slashes.
std::optional<NativeLnkIconSource> native_lnk_icon_environment_existing_local_source_with_environment_provider(
    std::string_view text, const NativeLnkSystem& system);

// The first IconEnvironmentDataBlock from `position` on that names a source.
Result<std::optional<NativeLnkIconSource>>
native_lnk_extra_data_icon_environment_existing_local_source_with_environment_provider(const NativeLeBytes& bytes,
                                                                                       std::uint64_t position,
                                                                                       const NativeLnkSystem& system);

}  // namespace quillmere::native
