/*
 * Two exhaustive switches turn a format into its fixed display label and its dotless file-name
 * extension, with no shared state. The returned views point at string literals, so they stay valid
 * for the whole run.
 */
#include "archives/archive_format.h"

namespace quillmere {

std::string_view archive_format_label(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::Zip: return "ZIP";
    case ArchiveFormat::NuPkg: return "NUPKG";
    case ArchiveFormat::SevenZip: return "7z";
    case ArchiveFormat::Rar: return "RAR";
    case ArchiveFormat::Tar: return "TAR";
    case ArchiveFormat::TarGzip: return "TAR.GZ";
    case ArchiveFormat::Cpio: return "CPIO";
    case ArchiveFormat::Xar: return "XAR";
    case ArchiveFormat::Uu: return "UU";
  }
  // Reached only by a value outside the enumerators. With no default case, a compiler's switch
  // warning can point out a new format here.
  return "";
}

std::string_view archive_format_extension(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::Zip: return "zip";
    case ArchiveFormat::NuPkg: return "nupkg";
    case ArchiveFormat::SevenZip: return "7z";
    case ArchiveFormat::Rar: return "rar";
    case ArchiveFormat::Tar: return "tar";
    case ArchiveFormat::TarGzip: return "tar.gz";
    case ArchiveFormat::Cpio: return "cpio";
    case ArchiveFormat::Xar: return "xar";
    case ArchiveFormat::Uu: return "uu";
  }
  return "";
}

}  // namespace quillmere
