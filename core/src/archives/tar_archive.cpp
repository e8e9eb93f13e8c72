/*
 * Writes TAR and TAR.GZ through libarchive and reads them back through `TarReader`. Creating
 * measures the sources, opens the destination, and lets the shared walk feed each item to a
 * `TarBuilder`; for TAR.GZ, libarchive's output goes through callbacks into a gzip stream.
 * Extracting passes over the archive twice: first to check every path and add up sizes, then, once
 * the space is known to suffice, to write into a new folder. The public functions differ only in
 * the gzip flag, the workers and whether progress is given.
 */
#include "archives/tar_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "archives/archive_output_file.h"
#include "archives/entry_paths.h"
#include "archives/extraction_space.h"
#include "archives/gzip_member_writer.h"
#include "archives/libarchive_support.h"
#include "archives/source_walk.h"
#include "archives/tar_reader.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBufferSize = 256 * 1024;

// libarchive's output callbacks over the gzip stream; the first error is
// kept so that the caller can report it unchanged.
struct GzipSink {
  GzipMemberWriter* gzip;
  std::optional<IoError> error;
};

la_ssize_t gzip_sink_write(archive* a, void* client, const void* buffer, std::size_t length) {
  auto* sink = static_cast<GzipSink*>(client);
  if (auto written = sink->gzip->write(buffer, length); !written) {
    // libarchive carries only a number and a text, so the error itself, with its kind, is kept
    // here for `create_tar`.
    if (!sink->error) sink->error = written.error();
    archive_set_error(a, EIO, "%s", written.error().message().c_str());
    return -1;
  }
  return static_cast<la_ssize_t>(length);
}

// Does nothing on purpose: `create_tar` finishes the gzip stream itself after libarchive has
// closed, and so sees that step's error.
int gzip_sink_close(archive*, void*) { return ARCHIVE_OK; }

// Turns one walked item into a TAR entry. A single builder serves the whole archive, so its copy
// buffer is allocated once.
class TarBuilder {
 public:
  TarBuilder(archive* a, ArchiveProgress& progress) : archive_(a), progress_(progress) {}

  Status add(const ArchiveWalkItem& item) {
    ArchiveEntry entry(archive_entry_new());
    const struct stat& st = item.metadata;
    archive_entry_copy_pathname(entry.get(), item.entry_name.c_str());
    archive_entry_set_mode(entry.get(), st.st_mode);
    archive_entry_set_uid(entry.get(), st.st_uid);
    archive_entry_set_gid(entry.get(), st.st_gid);
    archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, 0);
    const bool regular = S_ISREG(st.st_mode);
    // The size stands in the header ahead of the data, so it is fixed here from the walk's
    // metadata. Folders and other kinds carry no data and get 0.
    archive_entry_set_size(entry.get(), regular ? st.st_size : 0);
    if (!regular) {
      // libarchive's codes go down with severity: OK is 0, WARN -20, FAILED -25, FATAL -30. A
      // warning is let through, since the entry was still written.
      if (archive_write_header(archive_, entry.get()) < ARCHIVE_WARN) return std::unexpected(failure());
      return {};
    }
    // O_NONBLOCK keeps the open from hanging if the path has been replaced by a pipe since the
    // walk looked at it. Opening comes before the header, so a file that cannot be opened leaves
    // no entry behind.
    int source = ::open(item.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (source < 0) return fail_errno(errno);
    Status copied = header_and_data(entry.get(), source, st.st_size);
    ::close(source);
    return copied;
  }

  // The sink's own error when it has one, else libarchive's.
  std::function<IoError()> failure_source;

 private:
  IoError failure() { return failure_source ? failure_source() : archive_write_error(archive_); }

  Status header_and_data(archive_entry* entry, int source, off_t size) {
    if (archive_write_header(archive_, entry) < ARCHIVE_WARN) return std::unexpected(failure());
    off_t remaining = size;
    // Copies exactly the size the header promised. Bytes added to the file meanwhile are ignored,
    // while a file that ends early is an error because its entry could not be completed.
    while (remaining > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(remaining, buffer_.size()));
      ssize_t n = ::read(source, buffer_.data(), want);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail_errno(errno);
      }
      if (n == 0) return fail(ErrorKind::InvalidData, "file became shorter while it was archived");
      if (archive_write_data(archive_, buffer_.data(), static_cast<std::size_t>(n)) < 0) {
        return std::unexpected(failure());
      }
      remaining -= n;
      // Called after each block, so a large file can be stopped in the middle by the status this
      // returns.
      if (auto advanced = progress_.advance(static_cast<std::uint64_t>(n)); !advanced) return advanced;
    }
    return {};
  }

  archive* archive_;
  ArchiveProgress& progress_;
  std::vector<char> buffer_ = std::vector<char>(kCopyBufferSize);
};

Status write_tar_sources(archive* a, const std::vector<fs::path>& sources,
                         std::optional<ArchiveWalkExclusion> exclusion, const std::function<IoError()>& failure_source,
                         ArchiveProgress& progress) {
  TarBuilder builder(a, progress);
  builder.failure_source = failure_source;
  for (const auto& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) return std::unexpected(name.error());
    auto walked = walk_archive_source(
        source, *name, FolderEntryNaming::Plain, [&](const ArchiveWalkItem& item) { return builder.add(item); },
        exclusion, &progress);
    if (!walked) return walked;
  }
  return {};
}

// pax_restricted writes plain ustar headers and adds pax records only where
// ustar cannot hold a value (long or non-ASCII names, large sizes). The last
// block is not padded to a whole record: the archive ends right after the
// two zero blocks.
void configure_tar_writer(archive* a) {
  archive_write_set_format_pax_restricted(a);
  archive_write_set_bytes_in_last_block(a, 1);
}

Result<std::uint64_t> create_tar(const std::vector<fs::path>& sources, const fs::path& destination, bool gzip,
                                 ArchiveProgress progress, const ArchiveWorkers& workers) {
  // Comes before the destination is opened, so a cancel during counting creates no archive.
  if (auto measured = measure_archive_sources(sources, progress); !measured) return std::unexpected(measured.error());
  // The pax writer records names as UTF-8 only under a UTF-8 character
  // locale; they are handed over as bytes, so nothing converts them.
  ScopedUtf8Locale utf8;
  auto opened = open_archive_destination(destination);
  if (!opened) return std::unexpected(opened.error());
  int fd = *opened;
  // Taken from the open descriptor, so it identifies the very file being written. The walk needs
  // it when the destination lies inside one of the sources.
  const auto exclusion = walk_exclusion_for_descriptor(fd);
  Status status;
  {
    // Declared before `writer` so that it is destroyed after it: freeing a libarchive writer may
    // still call the callbacks, which use the sink and this stream.
    GzipMemberWriter stream(fd, workers);
    GzipSink sink{&stream, std::nullopt};
    ArchiveWriter writer(archive_write_new());
    archive* a = writer.get();
    configure_tar_writer(a);
    // Starts as a failure, but is looked at only while `status` is good. If the gzip stream cannot
    // start, its own error therefore stands.
    int opened = ARCHIVE_FATAL;
    if (gzip) {
      status = stream.start();
      if (status) opened = archive_write_open(a, &sink, nullptr, gzip_sink_write, gzip_sink_close);
    } else {
      opened = archive_write_open_fd(a, fd);
    }
    if (status && opened != ARCHIVE_OK) status = std::unexpected(archive_write_error(a));
    if (status) {
      // Looks at the sink first: when a gzip write failed, libarchive's error is only a copy of
      // its text.
      auto failure = [&] { return sink.error ? *sink.error : archive_write_error(a); };
      status = write_tar_sources(a, sources, exclusion, failure, progress);
      // The end-of-archive blocks are written after a failure too.
      if (archive_write_close(a) != ARCHIVE_OK && status) status = std::unexpected(failure());
      if (gzip) {
        // Has to follow the close above, which still sends the last blocks through the sink. It
        // runs after a failure as well, but the first error is the one reported.
        Status finished = stream.finish();
        if (!finished && status) status = finished;
      }
    }
  }
  // Closing can bring up a write error that was delayed until now, so its result counts unless
  // something failed earlier.
  if (::close(fd) != 0 && status) status = fail_errno(errno);
  if (!status) return std::unexpected(status.error());
  // Counts the sources that were passed in, not the entries found beneath them.
  return sources.size();
}

Result<TarReader> open_tar_reader(const fs::path& path, bool gzip, const ArchiveWorkers& workers = {}) {
  auto input = gzip ? tar_gzip_file_input(path, workers) : tar_file_input(path);
  if (!input) return std::unexpected(input.error());
  return TarReader(std::move(*input));
}

// Reads every header (and so, for TAR.GZ, the whole stream) and applies
// the TAR rule; returns the number of entries and the bytes of their data
// that extraction would write.
struct TarTotals {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
};

Result<TarTotals> validate_tar(const fs::path& archive, bool gzip, ArchiveProgress* progress,
                               const ArchiveWorkers& workers = {}) {
  auto reader = open_tar_reader(archive, gzip, workers);
  if (!reader) return std::unexpected(reader.error());
  TarTotals totals;
  for (;;) {
    auto header = reader->next();
    if (!header) return std::unexpected(header.error());
    // An empty header without an error marks the end of the archive.
    if (!*header) return totals;
    // Skipped here just as in `extract_tar_archive_entries`, so the number of entries announced
    // matches the number extracted.
    if (tar_entry_is_archive_root(fs::path((*header)->path), (*header)->is_folder())) continue;
    if (auto checked = validate_tar_entry_path(fs::path((*header)->path)); !checked) {
      return std::unexpected(checked.error());
    }
    ++totals.entries;
    // Only regular files add bytes, because extraction writes data for no other kind.
    if ((*header)->is_regular()) totals.bytes = add_declared_size(totals.bytes, (*header)->size);
    if (progress != nullptr && totals.entries % 128 == 0) {
      if (auto go_on = progress->check_cancelled(); !go_on) return std::unexpected(go_on.error());
    }
  }
}

Result<std::uint64_t> extract_tar(const fs::path& archive, const fs::path& destination, bool gzip,
                                  ArchiveProgress progress, const ArchiveWorkers& workers = {}) {
  // A full pass before anything is written: a bad path in the last entry stops the extraction
  // while the destination is still untouched.
  auto totals = validate_tar(archive, gzip, &progress, workers);
  if (!totals) return std::unexpected(totals.error());
  if (auto space = require_space_for_extraction(archive, destination, totals->bytes); !space) {
    return std::unexpected(space.error());
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  progress.set_totals(totals->entries, totals->bytes);
  return extract_into_new_folder(destination, [&](ExtractionFolder& folder) -> Result<std::uint64_t> {
    // The first pass has used up its reader, so the archive is opened again from the start.
    auto reader = open_tar_reader(archive, gzip, workers);
    if (!reader) return std::unexpected(reader.error());
    return extract_tar_archive_entries(*reader, folder, progress);
  });
}

}  // namespace

Status validate_tar_archive_entries(const fs::path& archive) {
  auto totals = validate_tar(archive, false, nullptr);
  if (!totals) return std::unexpected(totals.error());
  return {};
}

Status validate_targzip_archive_entries(const fs::path& archive) {
  auto totals = validate_tar(archive, true, nullptr);
  if (!totals) return std::unexpected(totals.error());
  return {};
}

// Walks the reader's entries once, in archive order, and returns how many were met apart from the
// archive's root. Links and other special kinds are counted and reported to `progress` too, though
// nothing is created for them. The first error ends the loop, leaving earlier entries in `folder`.
Result<std::uint64_t> extract_tar_archive_entries(TarReader& reader, ExtractionFolder& folder,
                                                  ArchiveProgress progress) {
  std::uint64_t count = 0;
  for (;;) {
    auto header = reader.next();
    if (!header) return std::unexpected(header.error());
    if (!*header) return count;
    const TarHeader& entry = **header;
    // The folder the archive was made of is the extraction folder itself.
    if (tar_entry_is_archive_root(fs::path(entry.path), entry.is_folder())) continue;
    auto relative = tar_entry_relative_path(fs::path(entry.path));
    if (!relative) return std::unexpected(relative.error());
    ++count;
    const bool regular = entry.is_regular();
    // Begun before anything is created, so a cancel seen here leaves no trace of this entry.
    if (auto begun = progress.begin_item(folder.path() / *relative, regular ? entry.size : 0); !begun) {
      return std::unexpected(begun.error());
    }
    if (entry.is_folder()) {
      if (auto made = folder.make_folder(*relative); !made) return std::unexpected(made.error());
    } else if (regular) {
      // Only the header's own regular type is a file: links, devices,
      // contiguous and sparse files are counted and passed over.
      auto file = folder.create_file(*relative);
      if (!file) return std::unexpected(file.error());
      Status copied = reader.read_data([&](std::span<const char> bytes) -> Status {
        if (auto written = file->write_all(bytes.data(), bytes.size()); !written) return written;
        return progress.advance(bytes.size());
      });
      // Closing belongs to the copy: if it fails, the file is treated like one whose data could
      // not be written.
      if (copied) copied = file->close();
      if (!copied) {
        // A half-written file is removed so that it cannot pass for a whole one. After a cancel
        // this loop leaves it in place.
        if (copied.error().kind() != ErrorKind::Interrupted) folder.remove_file(*relative);
        return std::unexpected(copied.error());
      }
    }
    progress.end_item();
  }
}

Result<std::uint64_t> create_tar_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                         ArchiveProgress progress) {
  return create_tar(sources, destination, false, progress, ArchiveWorkers{});
}

Result<std::uint64_t> create_tar_gzip_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                              ArchiveProgress progress) {
  return create_tar(sources, destination, true, progress, ArchiveWorkers{});
}

Result<std::uint64_t> create_tar_gzip_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                              ArchiveProgress progress, const ArchiveWorkers& workers) {
  return create_tar(sources, destination, true, progress, workers);
}

Result<std::uint64_t> extract_tar_archive(const fs::path& archive, const fs::path& destination,
                                          ArchiveProgress progress) {
  return extract_tar(archive, destination, false, progress);
}

Result<std::uint64_t> extract_tar_gzip_archive(const fs::path& archive, const fs::path& destination,
                                               ArchiveProgress progress) {
  return extract_tar(archive, destination, true, progress);
}

Result<std::uint64_t> extract_tar_gzip_archive(const fs::path& archive, const fs::path& destination,
                                               ArchiveProgress progress, const ArchiveWorkers& workers) {
  return extract_tar(archive, destination, true, progress, workers);
}

}  // namespace quillmere
