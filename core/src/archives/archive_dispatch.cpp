/*
 * Routes archive creation and extraction to the reader or writer for the given ArchiveFormat and
 * hands that function's Result back. Creation goes through an inner switch first, so that one
 * outer function can clean up after cancellation whichever writer ran. Extraction has a single
 * switch and no cleanup step of its own. A format value that matches no case ends in an
 * Unsupported error in both directions. Nothing is kept between calls.
 */
#include "archives/archive_dispatch.h"

#include <unistd.h>

#include <functional>
#include <string>

#include "archives/cpio_archive.h"
#include "archives/rar/rar_archive.h"
#include "archives/seven_zip_archive.h"
#include "archives/tar_archive.h"
#include "archives/uu/uu_archive.h"
#include "archives/xar/xar_archive.h"
#include "archives/zip_archive.h"

namespace quillmere {
namespace {

// For a format whose reader or writer is not built into this program yet.
[[maybe_unused]] std::unexpected<IoError> format_not_available(ArchiveFormat format, std::string_view action) {
  // The action is a noun that completes the sentence: "creation" gives "<label> archive creation
  // is not available". Both views are copied into std::string because the pieces are joined with
  // +.
  return fail(ErrorKind::Unsupported,
              std::string(archive_format_label(format)) + " archive " + std::string(action) + " is not available");
}

}  // namespace

namespace {

// Workers reach just the ZIP, NuPkg, 7z and gzip-compressed tar writers; the other writers take no
// such argument, so the setting has no effect on them.
Result<std::uint64_t> write_with_format(ArchiveFormat format, const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& destination, ArchiveProgress progress,
                                        const ArchiveWorkers& workers) {
  // There is no default label, which lets compilers that check enum switches warn when a new
  // format has no case here.
  switch (format) {
    case ArchiveFormat::Zip: return create_zip_archive(sources, destination, progress, workers);
    case ArchiveFormat::NuPkg: return create_zip_archive(sources, destination, progress, workers);
    case ArchiveFormat::SevenZip: return create_7z_archive(sources, destination, progress, workers);
    case ArchiveFormat::Rar: return create_rar_archive(sources, destination, progress);
    case ArchiveFormat::Tar: return create_tar_archive(sources, destination, progress);
    case ArchiveFormat::TarGzip: return create_tar_gzip_archive(sources, destination, progress, workers);
    case ArchiveFormat::Cpio: return create_cpio_archive(sources, destination, progress);
    case ArchiveFormat::Xar: return create_xar_archive(sources, destination, progress);
    case ArchiveFormat::Uu: return create_uu_archive(sources, destination, progress);
  }
  return format_not_available(format, "creation");
}

}  // namespace

Result<std::uint64_t> write_archive_by_format(ArchiveFormat format, const std::vector<std::filesystem::path>& sources,
                                              const std::filesystem::path& destination, ArchiveProgress progress,
                                              const ArchiveWorkers& workers) {
  // The result is held rather than returned directly, because the error kind decides whether the
  // destination is removed.
  auto written = write_with_format(format, sources, destination, progress, workers);
  // Whatever a cancelled writer left (a partly written file) goes: the plan
  // found the name free, so the file is this call's own.
  if (!written && written.error().kind() == ErrorKind::Interrupted) ::unlink(destination.c_str());
  // The writer's result is returned unchanged, even if the unlink fails. Errors other than
  // Interrupted skip the removal, so the destination stays as the writer left it.
  return written;
}

Result<std::uint64_t> extract_archive_by_format(ArchiveFormat format, const std::filesystem::path& archive,
                                                const std::filesystem::path& destination, ArchiveProgress progress,
                                                const ArchiveWorkers& workers) {
  switch (format) {
    // ZIP and NuPkg share one reader and differ here only in the label passed to it.
    case ArchiveFormat::Zip: return extract_zip_archive(archive, destination, "ZIP", progress, workers);
    case ArchiveFormat::NuPkg: return extract_zip_archive(archive, destination, "NUPKG", progress, workers);
    case ArchiveFormat::SevenZip: return extract_7z_archive(archive, destination, progress, workers);
    case ArchiveFormat::Rar: return extract_rar_archive(archive, destination, progress);
    case ArchiveFormat::Tar: return extract_tar_archive(archive, destination, progress);
    case ArchiveFormat::TarGzip: return extract_tar_gzip_archive(archive, destination, progress, workers);
    case ArchiveFormat::Cpio: return extract_cpio_archive(archive, destination, progress);
    case ArchiveFormat::Xar: return extract_xar_archive(archive, destination, progress);
    case ArchiveFormat::Uu: return extract_uu_archive(archive, destination, progress);
  }
  // Reached when the value matches no case, such as an integer cast to the enum.
  return format_not_available(format, "extraction");
}

}  // namespace quillmere
