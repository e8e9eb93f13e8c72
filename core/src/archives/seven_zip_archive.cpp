#include "archives/seven_zip_archive.h"

#include "archives/entry_paths.h"
#include "archives/extraction_folder.h"
#include "archives/extraction_space.h"
#include "archives/libarchive_support.h"
#include "archives/random_access_source.h"
#include "archives/seven_zip_names.h"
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

Status add_item(SevenZipWriter& writer, const ArchiveWalkItem& item, ArchiveProgress& progress) {
  if (item.is_folder) return writer.add_folder(item.entry_name, times_of(item));
  auto no_data = [](void*, std::size_t) -> Result<std::size_t> { return 0; };
  // Devices, pipes and sockets reached through a link are stored as empty
  // files: reading them could block or never end.
  if (!S_ISREG(item.metadata.st_mode)) return writer.add_file(item.entry_name, times_of(item), 0, no_data);
  auto source = SourceFile::open(item.path);
  if (!source) return std::unexpected(source.error());
  return writer.add_file(item.entry_name, times_of(item), static_cast<std::uint64_t>(item.metadata.st_size),
                         [&](void* buffer, std::size_t size) -> Result<std::size_t> {
                           auto n = source->read_full(buffer, size);
                           if (!n) return n;
                           if (auto advanced = progress.advance(*n); !advanced)
                             return std::unexpected(advanced.error());
                           return n;
                         });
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

Result<fs::path> checked_7z_path(const std::string& name) { return safe_archive_entry_relative_path(name, "7z"); }

// libarchive's entries taken one to one with the names of the header.
std::unexpected<IoError> names_do_not_match() { return fail(ErrorKind::Other, "7z archive header is damaged"); }

Result<std::vector<std::string>> header_names(const fs::path& archive) {
  auto source = open_file_source(archive);
  if (!source) return std::unexpected(source.error());
  return read_7z_entry_names(**source);
}

}  // namespace

Result<std::uint64_t> create_7z_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                        ArchiveProgress progress) {
  return create_7z_archive(sources, destination, progress, ArchiveWorkers{});
}

Result<std::uint64_t> create_7z_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                        ArchiveProgress progress, const ArchiveWorkers& workers) {
  if (auto measured = measure_archive_sources(sources, progress); !measured) return std::unexpected(measured.error());
  auto out = ArchiveOutputFile::create(destination);
  if (!out) return std::unexpected(out.error());
  const auto exclusion = walk_exclusion_for_descriptor(out->descriptor());
  SevenZipWriter writer(*out, workers);
  if (auto started = writer.start(); !started) return std::unexpected(started.error());
  for (const auto& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) return std::unexpected(name.error());
    auto walked = walk_archive_source(
        source, *name, FolderEntryNaming::Plain,
        [&](const ArchiveWalkItem& item) { return add_item(writer, item, progress); }, exclusion, &progress);
    if (!walked) return std::unexpected(walked.error());
  }
  if (auto finished = writer.finish(); !finished) return std::unexpected(finished.error());
  if (auto closed = out->finish(); !closed) return std::unexpected(closed.error());
  return sources.size();
}

Result<std::vector<SevenZipListedEntry>> list_7z_archive_entries(const fs::path& archive) {
  auto names = header_names(archive);
  if (!names) return std::unexpected(names.error());
  ScopedUtf8Locale utf8;
  auto reader = open_7z_reader(archive);
  if (!reader) return std::unexpected(reader.error());
  std::vector<SevenZipListedEntry> entries;
  for (;;) {
    auto entry = next_7z_entry(reader->get());
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) break;
    if (entries.size() >= names->size()) return names_do_not_match();
    SevenZipListedEntry listed;
    listed.name = std::move((*names)[entries.size()]);
    listed.is_dir = archive_entry_filetype(*entry) == AE_IFDIR;
    if (!listed.is_dir && archive_entry_size_is_set(*entry) && archive_entry_size(*entry) >= 0) {
      listed.size = static_cast<std::uint64_t>(archive_entry_size(*entry));
    }
    listed.encrypted = archive_entry_is_encrypted(*entry) != 0;
    entries.push_back(std::move(listed));
  }
  if (entries.size() != names->size()) return names_do_not_match();
  return entries;
}

namespace {

struct SevenZipTotals {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
};

Result<SevenZipTotals> check_7z_entries(const fs::path& archive) {
  auto entries = list_7z_archive_entries(archive);
  if (!entries) return std::unexpected(entries.error());
  SevenZipTotals totals;
  for (const SevenZipListedEntry& entry : *entries) {
    if (auto checked = checked_7z_path(entry.name); !checked) return std::unexpected(checked.error());
    // Without a password the data cannot be read: fail now, before the
    // destination folder exists, rather than halfway through.
    if (entry.encrypted) return fail(ErrorKind::Other, "7z archive is encrypted and no password was given");
    if (!entry.is_dir) totals.bytes = add_declared_size(totals.bytes, entry.size.value_or(0));
  }
  totals.entries = entries->size();
  return totals;
}

// The entry's data into the file, never more than its declared size.
Status copy_7z_data(archive* reader, archive_entry* entry, ExtractedFile& file, ArchiveProgress& progress) {
  if (archive_entry_filetype(entry) == AE_IFLNK) {
    // The reader keeps a link's data as its target; that text is the file.
    const char* target = archive_entry_symlink(entry);
    const std::string text = target != nullptr ? target : "";
    if (auto written = file.write_all(text.data(), text.size()); !written) return written;
    return progress.advance(text.size());
  }
  const std::uint64_t declared = archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0
                                     ? static_cast<std::uint64_t>(archive_entry_size(entry))
                                     : 0;
  std::vector<char> buffer(kCopyBufferSize);
  std::uint64_t written_so_far = 0;
  for (;;) {
    la_ssize_t n = archive_read_data(reader, buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(seven_zip_error_to_io(reader));
    if (n == 0) return {};
    if (static_cast<std::uint64_t>(n) > declared - written_so_far) {
      return fail(ErrorKind::Other, "7z entry data is longer than its declared size");
    }
    written_so_far += static_cast<std::uint64_t>(n);
    if (auto written = file.write_all(buffer.data(), static_cast<std::size_t>(n)); !written) return written;
    if (auto advanced = progress.advance(static_cast<std::uint64_t>(n)); !advanced) return advanced;
  }
}

}  // namespace

Status validate_7z_archive_entries(const fs::path& archive) {
  auto totals = check_7z_entries(archive);
  if (!totals) return std::unexpected(totals.error());
  return {};
}

Result<std::uint64_t> extract_7z_archive_entries(const fs::path& archive, ExtractionFolder& folder,
                                                 ArchiveProgress progress) {
  auto names = header_names(archive);
  if (!names) return std::unexpected(names.error());
  ScopedUtf8Locale utf8;
  auto reader = open_7z_reader(archive);
  if (!reader) return std::unexpected(reader.error());
  std::uint64_t count = 0;
  for (;;) {
    auto entry = next_7z_entry(reader->get());
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) return count;
    if (count >= names->size()) return names_do_not_match();
    auto relative = checked_7z_path((*names)[count]);
    if (!relative) return std::unexpected(relative.error());
    ++count;
    const bool is_dir = archive_entry_filetype(*entry) == AE_IFDIR;
    const std::uint64_t size =
        !is_dir && archive_entry_size(*entry) > 0 ? static_cast<std::uint64_t>(archive_entry_size(*entry)) : 0;
    if (auto begun = progress.begin_item(folder.path() / *relative, size); !begun)
      return std::unexpected(begun.error());
    if (is_dir) {
      if (auto made = folder.make_folder(*relative); !made) return std::unexpected(made.error());
    } else {
      auto file = folder.create_file(*relative);
      if (!file) return std::unexpected(file.error());
      Status copied = copy_7z_data(reader->get(), *entry, *file, progress);
      if (copied) copied = file->close();
      if (!copied) {
        if (copied.error().kind() != ErrorKind::Interrupted) folder.remove_file(*relative);
        return std::unexpected(copied.error());
      }
    }
    progress.end_item();
  }
}

Result<std::uint64_t> extract_7z_archive(const fs::path& archive, const fs::path& destination,
                                         ArchiveProgress progress) {
  auto totals = check_7z_entries(archive);
  if (!totals) return std::unexpected(totals.error());
  if (auto space = require_space_for_extraction(archive, destination, totals->bytes); !space) {
    return std::unexpected(space.error());
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  progress.set_totals(totals->entries, totals->bytes);
  return extract_into_new_folder(
      destination, [&](ExtractionFolder& folder) { return extract_7z_archive_entries(archive, folder, progress); });
}

}  // namespace quillmere
