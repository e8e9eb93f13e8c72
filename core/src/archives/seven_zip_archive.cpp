#include "archives/seven_zip_archive.h"

#include "archives/entry_paths.h"
#include "archives/extraction_folder.h"
#include "archives/libarchive_support.h"
#include "archives/seven_zip_writer.h"
#include "archives/source_walk.h"
#include "platform/file_birth_time.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBufferSize = 256 * 1024;

SevenZipEntryTimes times_of(const ArchiveWalkItem& item) {
  SevenZipEntryTimes times;
  times.modified = item.metadata.st_mtim;
  times.accessed = item.metadata.st_atim;
  times.created = platform::file_birth_time(item.path.c_str());
  return times;
}

Status add_item(SevenZipWriter& writer, const ArchiveWalkItem& item) {
  if (item.is_folder) return writer.add_folder(item.entry_name, times_of(item));
  auto no_data = [](void*, std::size_t) -> Result<std::size_t> { return 0; };
  // Devices, pipes and sockets reached through a link are stored as empty
  // files: reading them could block or never end.
  if (!S_ISREG(item.metadata.st_mode)) return writer.add_file(item.entry_name, times_of(item), 0, no_data);
  auto source = SourceFile::open(item.path);
  if (!source) return std::unexpected(source.error());
  return writer.add_file(item.entry_name, times_of(item), static_cast<std::uint64_t>(item.metadata.st_size),
                         [&](void* buffer, std::size_t size) { return source->read_full(buffer, size); });
}

Result<ArchiveReader> open_7z_reader(const fs::path& path) {
  ArchiveReader reader(archive_read_new());
  archive_read_support_format_7zip(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    return std::unexpected(seven_zip_error_to_io(reader.get()));
  }
  return reader;
}

Result<archive_entry*> next_7z_entry(archive* reader) {
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(reader, &entry);
  if (status == ARCHIVE_EOF) return nullptr;
  if (status < ARCHIVE_WARN) return std::unexpected(seven_zip_error_to_io(reader));
  return entry;
}

Result<fs::path> checked_7z_path(archive_entry* entry) {
  const char* name = archive_entry_pathname_utf8(entry);
  if (name == nullptr) name = archive_entry_pathname(entry);
  return safe_archive_entry_relative_path(name != nullptr ? name : "", "7z");
}

}  // namespace

Result<std::uint64_t> create_7z_archive(const std::vector<fs::path>& sources, const fs::path& destination) {
  auto out = ArchiveOutputFile::create(destination);
  if (!out) return std::unexpected(out.error());
  const auto exclusion = walk_exclusion_for_descriptor(out->descriptor());
  SevenZipWriter writer(*out);
  if (auto started = writer.start(); !started) return std::unexpected(started.error());
  for (const auto& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) return std::unexpected(name.error());
    auto walked = walk_archive_source(
        source, *name, FolderEntryNaming::Plain, [&](const ArchiveWalkItem& item) { return add_item(writer, item); },
        exclusion);
    if (!walked) return std::unexpected(walked.error());
  }
  if (auto finished = writer.finish(); !finished) return std::unexpected(finished.error());
  if (auto closed = out->finish(); !closed) return std::unexpected(closed.error());
  return sources.size();
}

Status validate_7z_archive_entries(const fs::path& archive) {
  ScopedUtf8Locale utf8;
  auto reader = open_7z_reader(archive);
  if (!reader) return std::unexpected(reader.error());
  for (;;) {
    auto entry = next_7z_entry(reader->get());
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) return {};
    if (auto checked = checked_7z_path(*entry); !checked) return std::unexpected(checked.error());
    // Without a password the data cannot be read: fail now, before the
    // destination folder exists, rather than halfway through.
    if (archive_entry_is_encrypted(*entry)) {
      return fail(ErrorKind::Other, "7z archive is encrypted and no password was given");
    }
  }
}

Result<std::uint64_t> extract_7z_archive_entries(const fs::path& archive, const fs::path& destination) {
  ScopedUtf8Locale utf8;
  auto folder = ExtractionFolder::create(destination);
  if (!folder) return std::unexpected(folder.error());
  auto reader = open_7z_reader(archive);
  if (!reader) return std::unexpected(reader.error());
  std::vector<char> buffer(kCopyBufferSize);
  std::uint64_t count = 0;
  for (;;) {
    auto entry = next_7z_entry(reader->get());
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) return count;
    auto relative = checked_7z_path(*entry);
    if (!relative) return std::unexpected(relative.error());
    ++count;
    if (archive_entry_filetype(*entry) == AE_IFDIR) {
      if (auto made = folder->make_folder(*relative); !made) return std::unexpected(made.error());
      continue;
    }
    auto file = folder->create_file(*relative);
    if (!file) return std::unexpected(file.error());
    for (;;) {
      la_ssize_t n = archive_read_data(reader->get(), buffer.data(), buffer.size());
      if (n < 0) return std::unexpected(seven_zip_error_to_io(reader->get()));
      if (n == 0) break;
      if (auto written = file->write_all(buffer.data(), static_cast<std::size_t>(n)); !written) {
        return std::unexpected(written.error());
      }
    }
    if (auto closed = file->close(); !closed) return std::unexpected(closed.error());
  }
}

Result<std::uint64_t> extract_7z_archive(const fs::path& archive, const fs::path& destination) {
  if (auto valid = validate_7z_archive_entries(archive); !valid) return std::unexpected(valid.error());
  return extract_7z_archive_entries(archive, destination);
}

}  // namespace quillmere
