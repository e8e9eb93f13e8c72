#pragma once
// The archive formats the program writes and reads, with the short label used
// in messages and the file-name extension that selects each one.

#include <array>
#include <cstdint>
#include <string_view>

namespace quillmere {

enum class ArchiveFormat : std::uint8_t { Zip, NuPkg, SevenZip, Rar, Tar, TarGzip, Cpio, Xar, Uu };

inline constexpr std::array<ArchiveFormat, 9> all_archive_formats = {
    ArchiveFormat::Zip, ArchiveFormat::NuPkg, ArchiveFormat::SevenZip, ArchiveFormat::Rar, ArchiveFormat::Tar,
    ArchiveFormat::TarGzip, ArchiveFormat::Cpio, ArchiveFormat::Xar, ArchiveFormat::Uu};

// "ZIP", "NUPKG", "7z", "RAR", "TAR", "TAR.GZ", "CPIO", "XAR", "UU".
std::string_view archive_format_label(ArchiveFormat format);
// The extension without its dot ("zip", "7z"); TAR.GZ gives "tar.gz", which
// has its own naming rules in both directions.
std::string_view archive_format_extension(ArchiveFormat format);

}  // namespace quillmere
