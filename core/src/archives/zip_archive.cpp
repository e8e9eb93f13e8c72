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
#include "archives/libarchive_support.h"
#include "archives/source_walk.h"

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
  explicit ZipWriter(archive* a) : archive_(a), epoch_(dos_epoch()) {}

  Status add(const ArchiveWalkItem& item) {
    if (!names_.insert(item.entry_name).second) {
      return fail(ErrorKind::InvalidInput, "duplicate file name in ZIP archive: " + item.entry_name);
    }
    ArchiveEntry entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), item.entry_name.c_str());
    archive_entry_set_mtime(entry.get(), epoch_, 0);
    if (item.is_folder) {
      archive_entry_set_filetype(entry.get(), AE_IFDIR);
      archive_entry_set_perm(entry.get(), 0755);
      archive_entry_set_size(entry.get(), 0);
      if (archive_write_header(archive_, entry.get()) != ARCHIVE_OK) return std::unexpected(archive_write_error(archive_));
      return {};
    }
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // Devices, pipes and sockets reached through a link are stored as empty
    // files: opening or reading them could block or never end.
    if (!S_ISREG(item.metadata.st_mode)) {
      archive_entry_set_size(entry.get(), 0);
      if (archive_write_header(archive_, entry.get()) != ARCHIVE_OK) return std::unexpected(archive_write_error(archive_));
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
    }
  }

  archive* archive_;
  std::time_t epoch_;
  std::unordered_set<std::string> names_;
  std::vector<char> buffer_ = std::vector<char>(kCopyBufferSize);
};

Result<ArchiveReader> open_zip_reader(const fs::path& path) {
  ArchiveReader reader(archive_read_new());
  archive_read_support_format_zip_seekable(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    return std::unexpected(archive_read_error(reader.get()));
  }
  return reader;
}

// The next entry, or none at the end.
Result<archive_entry*> next_zip_entry(archive* reader) {
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(reader, &entry);
  if (status == ARCHIVE_EOF) return nullptr;
  if (status < ARCHIVE_WARN) return std::unexpected(archive_read_error(reader));
  return entry;
}

struct CheckedZipEntry {
  fs::path relative;
  bool is_folder;
};

Result<CheckedZipEntry> check_zip_entry(archive_entry* entry, std::string_view label) {
  const char* raw = archive_entry_pathname(entry);
  const std::string stored = raw != nullptr ? raw : "";
  auto escapes = [&] {
    return fail(ErrorKind::InvalidData, std::string(label) + " entry path escapes destination");
  };
  auto relative = zip_enclosed_relative_path(stored);
  if (!relative) return escapes();
  const bool is_folder = !stored.empty() && (stored.back() == '/' || stored.back() == '\\');
  if (!is_folder && relative->empty()) return escapes();
  return CheckedZipEntry{std::move(*relative), is_folder};
}

Status copy_entry_data(archive* reader, ExtractedFile& file) {
  std::vector<char> buffer(kCopyBufferSize);
  for (;;) {
    la_ssize_t n = archive_read_data(reader, buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(archive_read_error(reader));
    if (n == 0) return {};
    if (auto written = file.write_all(buffer.data(), static_cast<std::size_t>(n)); !written) return written;
  }
}

}  // namespace

Result<std::uint64_t> create_zip_archive(const std::vector<fs::path>& sources, const fs::path& destination) {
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
    ZipWriter zip(a);
    for (const auto& source : sources) {
      auto name = archive_entry_name_for_path(source);
      if (!name) {
        status = std::unexpected(name.error());
        break;
      }
      status = walk_archive_source(
          source, *name, FolderEntryNaming::TrailingSlash, [&](const ArchiveWalkItem& item) { return zip.add(item); },
          exclusion);
      if (!status) break;
    }
    // The central directory is written after a failure too, so the entries
    // completed so far stay readable.
    if (archive_write_close(a) != ARCHIVE_OK && status) status = std::unexpected(archive_write_error(a));
  }
  writer.reset();
  if (::close(fd) != 0 && status) status = fail_errno(errno);
  if (!status) return std::unexpected(status.error());
  return sources.size();
}

Result<std::uint64_t> extract_zip_archive(const fs::path& archive, const fs::path& destination,
                                          std::string_view label) {
  ScopedUtf8Locale utf8;
  {
    auto reader = open_zip_reader(archive);
    if (!reader) return std::unexpected(reader.error());
    for (;;) {
      auto entry = next_zip_entry(reader->get());
      if (!entry) return std::unexpected(entry.error());
      if (*entry == nullptr) break;
      if (archive_entry_is_encrypted(*entry)) {
        return fail(ErrorKind::InvalidInput, "password required to decrypt ZIP entry");
      }
      if (auto checked = check_zip_entry(*entry, label); !checked) return std::unexpected(checked.error());
    }
  }

  auto folder = ExtractionFolder::create(destination);
  if (!folder) return std::unexpected(folder.error());
  auto reader = open_zip_reader(archive);
  if (!reader) return std::unexpected(reader.error());
  std::uint64_t count = 0;
  for (;;) {
    auto entry = next_zip_entry(reader->get());
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) break;
    auto checked = check_zip_entry(*entry, label);
    if (!checked) return std::unexpected(checked.error());
    ++count;
    if (checked->is_folder) {
      if (auto made = folder->make_folder(checked->relative); !made) return std::unexpected(made.error());
      continue;
    }
    auto file = folder->create_file(checked->relative);
    if (!file) return std::unexpected(file.error());
    if (auto copied = copy_entry_data(reader->get(), *file); !copied) return std::unexpected(copied.error());
    if (auto closed = file->close(); !closed) return std::unexpected(closed.error());
  }
  return count;
}

}  // namespace quillmere
