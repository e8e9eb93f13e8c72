// Validating and extracting XAR archives.

#include "archives/entry_paths.h"
#include "archives/xar/xar_archive.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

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

Result<std::uint64_t> extract_records(const XarArchive& archive, ExtractionFolder& destination) {
  std::uint64_t count = 0;
  for (const XarFileRecord& record : archive.files()) {
    auto relative = safe_archive_entry_relative_path(lossy_utf8(record.path), "XAR");
    if (!relative) return std::unexpected(relative.error());
    if (record.is_directory()) {
      if (auto made = destination.make_folder(*relative); !made) return std::unexpected(made.error());
    } else if (record.is_file()) {
      auto file = destination.create_file(*relative);
      if (!file) return std::unexpected(file.error());
      Status copied = archive.read_data(record, [&](std::span<const std::uint8_t> bytes) {
        return file->write_all(bytes.data(), bytes.size());
      });
      if (copied) copied = file->close();
      if (!copied) {
        // Data that failed its checksum or its decoder is not left looking whole.
        std::error_code ignored;
        std::filesystem::remove(destination.path() / *relative, ignored);
        return std::unexpected(copied.error());
      }
    } else {
      return fail(ErrorKind::InvalidData, "XAR entry type is not supported");
    }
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
                                                  ExtractionFolder& destination) {
  auto archive = XarArchive::open(archive_path);
  if (!archive) return std::unexpected(archive.error());
  return extract_records(*archive, destination);
}

Result<std::uint64_t> extract_xar_archive(const std::filesystem::path& archive_path,
                                          const std::filesystem::path& destination) {
  auto archive = XarArchive::open(archive_path);
  if (!archive) return std::unexpected(archive.error());
  if (auto valid = validate_records(*archive); !valid) return std::unexpected(valid.error());
  if (auto extractable = archive->check_extractable(); !extractable) return std::unexpected(extractable.error());
  auto folder = ExtractionFolder::create(destination);
  if (!folder) return std::unexpected(folder.error());
  return extract_records(*archive, *folder);
}

}  // namespace quillmere
