#include "archives/archive_dispatch.h"

#include <string>

#include "archives/rar/rar_archive.h"
#include "archives/xar/xar_archive.h"

namespace quillmere {
namespace {

// For a format whose reader or writer is not built into this program yet.
std::unexpected<IoError> format_not_available(ArchiveFormat format, std::string_view action) {
  return fail(ErrorKind::Unsupported,
              std::string(archive_format_label(format)) + " archive " + std::string(action) + " is not available");
}

}  // namespace

Result<std::uint64_t> write_archive_by_format(ArchiveFormat format, const std::vector<std::filesystem::path>& sources,
                                              const std::filesystem::path& destination) {
  (void)sources;
  (void)destination;
  switch (format) {
    case ArchiveFormat::Zip: return format_not_available(format, "creation");
    case ArchiveFormat::NuPkg: return format_not_available(format, "creation");
    case ArchiveFormat::SevenZip: return format_not_available(format, "creation");
    case ArchiveFormat::Rar: return create_rar_archive(sources, destination);
    case ArchiveFormat::Tar: return format_not_available(format, "creation");
    case ArchiveFormat::TarGzip: return format_not_available(format, "creation");
    case ArchiveFormat::Cpio: return format_not_available(format, "creation");
    case ArchiveFormat::Xar: return create_xar_archive(sources, destination);
    case ArchiveFormat::Uu: return format_not_available(format, "creation");
  }
  return format_not_available(format, "creation");
}

Result<std::uint64_t> extract_archive_by_format(ArchiveFormat format, const std::filesystem::path& archive,
                                                const std::filesystem::path& destination) {
  (void)archive;
  (void)destination;
  switch (format) {
    case ArchiveFormat::Zip: return format_not_available(format, "extraction");
    case ArchiveFormat::NuPkg: return format_not_available(format, "extraction");
    case ArchiveFormat::SevenZip: return format_not_available(format, "extraction");
    case ArchiveFormat::Rar: return extract_rar_archive(archive, destination);
    case ArchiveFormat::Tar: return format_not_available(format, "extraction");
    case ArchiveFormat::TarGzip: return format_not_available(format, "extraction");
    case ArchiveFormat::Cpio: return format_not_available(format, "extraction");
    case ArchiveFormat::Xar: return extract_xar_archive(archive, destination);
    case ArchiveFormat::Uu: return format_not_available(format, "extraction");
  }
  return format_not_available(format, "extraction");
}

}  // namespace quillmere
