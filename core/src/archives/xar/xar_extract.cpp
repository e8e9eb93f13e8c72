// Validating and extracting XAR archives.

#include "archives/entry_paths.h"
#include "archives/extraction_space.h"
#include "archives/xar/xar_archive.h"
#include "archives/xar/xar_codecs.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

// Looks at paths and types alone and writes nothing, so extract_xar_archive can refuse a bad entry
// late in the list before the first file is created.
Status validate_records(const XarArchive& archive) {
  for (const XarFileRecord& record : archive.files()) {
    if (auto relative = safe_archive_entry_relative_path(lossy_utf8(record.path), "XAR"); !relative) {
      return std::unexpected(relative.error());
    }
    if (!record.is_file() && !record.is_directory()) {
      return fail(ErrorKind::InvalidData, "XAR entry type is not supported");
    }
  }
  return {};
}

// What a record's data comes to: the size it declares, else its archived
// length.
std::uint64_t declared_size(const XarFileRecord& record) {
  // A file stored in 300 bytes with a declared size of 1000 counts as 1000, and as 300 when no
  // size is given. Folders and files without data count as 0.
  if (!record.is_file() || !record.data) return 0;
  return record.data->size.value_or(record.data->length);
}

// Writes the records in table order, which puts a folder before its contents. Paths and types are
// tested here as well because extract_xar_archive_entries comes here without calling
// validate_records.
Result<std::uint64_t> extract_records(const XarArchive& archive, ExtractionFolder& destination,
                                      ArchiveProgress progress) {
  std::uint64_t count = 0;
  for (const XarFileRecord& record : archive.files()) {
    auto relative = safe_archive_entry_relative_path(lossy_utf8(record.path), "XAR");
    if (!relative) return std::unexpected(relative.error());
    // An error from the progress object ends the run before anything is created for this entry.
    if (auto begun = progress.begin_item(destination.path() / *relative, declared_size(record)); !begun) {
      return std::unexpected(begun.error());
    }
    if (record.is_directory()) {
      if (auto made = destination.make_folder(*relative); !made) return std::unexpected(made.error());
    } else if (record.is_file()) {
      auto file = destination.create_file(*relative);
      if (!file) return std::unexpected(file.error());
      // Decoded bytes reach the file before the extracted checksum can be judged, so a failure may
      // come when the file already has content. A record without data does not call the sink and
      // leaves an empty file.
      Status copied = archive.read_data(record, [&](std::span<const std::uint8_t> bytes) -> Status {
        if (auto written = file->write_all(bytes.data(), bytes.size()); !written) return written;
        return progress.advance(bytes.size());
      });
      // An error on closing counts as a failed copy, so the file is removed in that case too.
      if (copied) copied = file->close();
      if (!copied) {
        // Data that failed its checksum or its decoder is not left looking whole.
        destination.remove_file(*relative);
        return std::unexpected(copied.error());
      }
    } else {
      return fail(ErrorKind::InvalidData, "XAR entry type is not supported");
    }
    progress.end_item();
    ++count;
  }
  return count;
}

}  // namespace

Status validate_xar_archive_entries(const std::filesystem::path& archive_path) {
  auto archive = XarArchive::open(archive_path);
  if (!archive) return std::unexpected(archive.error());
  return validate_records(*archive);
}

Result<std::uint64_t> extract_xar_archive_entries(const std::filesystem::path& archive_path,
                                                  ExtractionFolder& destination, ArchiveProgress progress) {
  // Works in a folder the caller already holds. The space check and the progress totals belong to
  // extract_xar_archive, so a caller who wants them here provides them.
  auto archive = XarArchive::open(archive_path);
  if (!archive) return std::unexpected(archive.error());
  return extract_records(*archive, destination, progress);
}

Result<std::uint64_t> extract_xar_archive(const std::filesystem::path& archive_path,
                                          const std::filesystem::path& destination, ArchiveProgress progress) {
  auto archive = XarArchive::open(archive_path);
  if (!archive) return std::unexpected(archive.error());
  // Refusals that need only the table of contents come before the destination folder is made:
  // paths and types, then checksum styles, then missing sizes, then disk space.
  if (auto valid = validate_records(*archive); !valid) return std::unexpected(valid.error());
  if (auto extractable = archive->check_extractable(); !extractable) return std::unexpected(extractable.error());
  std::uint64_t declared = 0;
  for (const XarFileRecord& record : archive->files()) {
    // Compressed data with no size of its own could expand without end.
    if (record.is_file() && record.data && !record.data->size && xar::encoding_decompresses(record.data->encoding)) {
      return fail(ErrorKind::InvalidData, "XAR file record has no extracted size");
    }
    declared = add_declared_size(declared, declared_size(record));
  }
  if (auto space = require_space_for_extraction(archive_path, destination, declared); !space) {
    return std::unexpected(space.error());
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  // Folders count as items too, since extract_records begins one item for each record. The byte
  // total is built from the same declared_size values that begin_item receives.
  progress.set_totals(archive->files().size(), declared);
  return extract_into_new_folder(destination,
                                 [&](ExtractionFolder& folder) { return extract_records(*archive, folder, progress); });
}

}  // namespace quillmere
