#include "archives/zip_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <unordered_set>

#include "archives/archive_output_file.h"
#include "archives/entry_paths.h"
#include "archives/extraction_folder.h"
#include "archives/extraction_space.h"
#include "archives/libarchive_support.h"
#include "archives/source_walk.h"
#include "archives/zip_reader.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBufferSize = 256 * 1024;

// The instant whose DOS date and time words are 0x0021 and 0 (1980-01-01
// 00:00:00): the ZIP writer converts times through the local time zone.
std::time_t dos_epoch() {
  std::tm local{};
  local.tm_year = 80;
  local.tm_mon = 0;
  local.tm_mday = 1;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

class ZipWriter {
 public:
  ZipWriter(archive* a, ArchiveProgress& progress) : archive_(a), progress_(progress), epoch_(dos_epoch()) {}

  Status add(const ArchiveWalkItem& item) {
    if (!names_.insert(item.entry_name).second) {
      return fail(ErrorKind::InvalidInput, "duplicate file name in ZIP archive: " + item.entry_name);
    }
    ArchiveEntry entry(archive_entry_new());
    archive_entry_copy_pathname(entry.get(), item.entry_name.c_str());
    archive_entry_set_mtime(entry.get(), epoch_, 0);
    if (item.is_folder) {
      archive_entry_set_filetype(entry.get(), AE_IFDIR);
      archive_entry_set_perm(entry.get(), 0755);
      archive_entry_set_size(entry.get(), 0);
      if (archive_write_header(archive_, entry.get()) != ARCHIVE_OK)
        return std::unexpected(archive_write_error(archive_));
      return {};
    }
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // Devices, pipes and sockets reached through a link are stored as empty
    // files: opening or reading them could block or never end.
    if (!S_ISREG(item.metadata.st_mode)) {
      archive_entry_set_size(entry.get(), 0);
      if (archive_write_header(archive_, entry.get()) != ARCHIVE_OK)
        return std::unexpected(archive_write_error(archive_));
      return {};
    }
    archive_entry_set_size(entry.get(), item.metadata.st_size);
    int source = ::open(item.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (source < 0) return fail_errno(errno);
    Status copied = header_and_data(entry.get(), source);
    ::close(source);
    return copied;
  }

 private:
  Status header_and_data(archive_entry* entry, int source) {
    if (archive_write_header(archive_, entry) != ARCHIVE_OK) return std::unexpected(archive_write_error(archive_));
    for (;;) {
      ssize_t n = ::read(source, buffer_.data(), buffer_.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail_errno(errno);
      }
      if (n == 0) return {};
      if (archive_write_data(archive_, buffer_.data(), static_cast<std::size_t>(n)) < 0) {
        return std::unexpected(archive_write_error(archive_));
      }
      if (auto advanced = progress_.advance(static_cast<std::uint64_t>(n)); !advanced) return advanced;
    }
  }

  archive* archive_;
  ArchiveProgress& progress_;
  std::time_t epoch_;
  std::unordered_set<std::string> names_;
  std::vector<char> buffer_ = std::vector<char>(kCopyBufferSize);
};

Status copy_entry_data(const ZipReader& reader, const ZipDirectoryEntry& entry, ExtractedFile& file,
                       ArchiveProgress& progress) {
  return reader.read_data(entry, [&](std::span<const std::uint8_t> bytes) -> Status {
    if (auto written = file.write_all(bytes.data(), bytes.size()); !written) return written;
    return progress.advance(bytes.size());
  });
}

}  // namespace

Result<std::uint64_t> create_zip_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                         ArchiveProgress progress) {
  if (auto measured = measure_archive_sources(sources, progress); !measured) return std::unexpected(measured.error());
  // The writer's UTF-8 flag and name bytes follow the character locale; the
  // names are handed over as bytes, so nothing converts them.
  ScopedUtf8Locale utf8;
  auto opened = open_archive_destination(destination);
  if (!opened) return std::unexpected(opened.error());
  int fd = *opened;
  const auto exclusion = walk_exclusion_for_descriptor(fd);
  ArchiveWriter writer(archive_write_new());
  archive* a = writer.get();
  Status status;
  if (archive_write_set_format_zip(a) != ARCHIVE_OK ||
      archive_write_set_options(a, "zip:compression=deflate,zip:compression-level=6,zip:!zip64") != ARCHIVE_OK ||
      archive_write_open_fd(a, fd) != ARCHIVE_OK) {
    status = std::unexpected(archive_write_error(a));
  } else {
    ZipWriter zip(a, progress);
    for (const auto& source : sources) {
      auto name = archive_entry_name_for_path(source);
      if (!name) {
        status = std::unexpected(name.error());
        break;
      }
      status = walk_archive_source(
          source, *name, FolderEntryNaming::TrailingSlash, [&](const ArchiveWalkItem& item) { return zip.add(item); },
          exclusion, &progress);
      if (!status) break;
    }
    if (archive_write_close(a) != ARCHIVE_OK && status) status = std::unexpected(archive_write_error(a));
  }
  writer.reset();
  if (::close(fd) != 0 && status) status = fail_errno(errno);
  if (!status) {
    // The file was made by this call; half an archive is not left behind.
    ::unlink(destination.c_str());
    return std::unexpected(status.error());
  }
  return sources.size();
}

Result<CheckedZipEntry> check_zip_entry_name(std::string_view stored, std::string_view label) {
  auto escapes = [&] { return fail(ErrorKind::InvalidData, std::string(label) + " entry path escapes destination"); };
  // The whole stored name, its length from the directory: a NUL inside it
  // is refused rather than cutting the name short.
  auto relative = zip_enclosed_relative_path(stored);
  if (!relative) return escapes();
  const bool is_folder = !stored.empty() && (stored.back() == '/' || stored.back() == '\\');
  if (!is_folder && relative->empty()) return escapes();
  return CheckedZipEntry{std::move(*relative), is_folder};
}

Result<std::uint64_t> extract_zip_archive(const fs::path& archive, const fs::path& destination, std::string_view label,
                                          ArchiveProgress progress) {
  auto reader = ZipReader::open(archive);
  if (!reader) return std::unexpected(reader.error());
  std::vector<CheckedZipEntry> checked;
  checked.reserve(reader->entries().size());
  std::uint64_t declared = 0;
  for (const ZipDirectoryEntry& entry : reader->entries()) {
    if (auto readable = ZipReader::check_readable(entry); !readable) return std::unexpected(readable.error());
    auto name = check_zip_entry_name(entry.name, label);
    if (!name) return std::unexpected(name.error());
    if (!name->is_folder) declared = add_declared_size(declared, entry.uncompressed_size);
    checked.push_back(std::move(*name));
  }
  if (auto space = require_space_for_extraction(archive, destination, declared); !space) {
    return std::unexpected(space.error());
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  progress.set_totals(reader->entries().size(), declared);

  return extract_into_new_folder(destination, [&](ExtractionFolder& folder) -> Result<std::uint64_t> {
    for (std::size_t index = 0; index < checked.size(); ++index) {
      const ZipDirectoryEntry& entry = reader->entries()[index];
      const CheckedZipEntry& target = checked[index];
      if (auto begun =
              progress.begin_item(folder.path() / target.relative, target.is_folder ? 0 : entry.uncompressed_size);
          !begun) {
        return std::unexpected(begun.error());
      }
      if (target.is_folder) {
        if (auto made = folder.make_folder(target.relative); !made) return std::unexpected(made.error());
      } else {
        auto file = folder.create_file(target.relative);
        if (!file) return std::unexpected(file.error());
        Status copied = copy_entry_data(*reader, entry, *file, progress);
        if (copied) copied = file->close();
        if (!copied) {
          // Damaged or cut-off data does not stay behind looking whole.
          if (copied.error().kind() != ErrorKind::Interrupted) folder.remove_file(target.relative);
          return std::unexpected(copied.error());
        }
      }
      progress.end_item();
    }
    return checked.size();
  });
}

}  // namespace quillmere
