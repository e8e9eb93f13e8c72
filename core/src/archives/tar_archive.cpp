#include "archives/tar_archive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "archives/archive_output_file.h"
#include "archives/entry_paths.h"
#include "archives/gzip_file_inflater.h"
#include "archives/libarchive_support.h"
#include "archives/source_walk.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBufferSize = 256 * 1024;

Status write_fd_fully(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

// A gzip member written straight to the archive file. zlib's own header
// would name Unix as the operating system; ours records 255 ("unknown").
class GzipFileStream {
 public:
  explicit GzipFileStream(int fd) : fd_(fd) {}
  ~GzipFileStream() {
    if (started_) deflateEnd(&stream_);
  }

  Status start() {
    if (deflateInit2(&stream_, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      return fail(ErrorKind::Other, "gzip encoder could not start");
    }
    started_ = true;
    std::memset(&header_, 0, sizeof header_);
    header_.os = 255;
    if (deflateSetHeader(&stream_, &header_) != Z_OK) return fail(ErrorKind::Other, "gzip header was refused");
    return {};
  }

  Status write(const void* data, std::size_t size) { return pump(data, size, Z_NO_FLUSH); }
  Status finish() { return pump(nullptr, 0, Z_FINISH); }

 private:
  Status pump(const void* data, std::size_t size, int flush) {
    stream_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    stream_.avail_in = static_cast<uInt>(size);
    for (;;) {
      stream_.next_out = out_;
      stream_.avail_out = sizeof out_;
      const int status = deflate(&stream_, flush);
      if (status == Z_STREAM_ERROR) return fail(ErrorKind::Other, "gzip encoder failed");
      const std::size_t produced = sizeof out_ - stream_.avail_out;
      if (auto written = write_fd_fully(fd_, out_, produced); !written) return written;
      if (flush == Z_FINISH ? status == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) return {};
    }
  }

  int fd_;
  bool started_ = false;
  z_stream stream_{};
  gz_header header_{};
  unsigned char out_[64 * 1024];
};

// libarchive's output callbacks over the gzip stream; the first error is
// kept so that the caller can report it unchanged.
struct GzipSink {
  GzipFileStream* gzip;
  std::optional<IoError> error;
};

la_ssize_t gzip_sink_write(archive* a, void* client, const void* buffer, std::size_t length) {
  auto* sink = static_cast<GzipSink*>(client);
  if (auto written = sink->gzip->write(buffer, length); !written) {
    if (!sink->error) sink->error = written.error();
    archive_set_error(a, EIO, "%s", written.error().message().c_str());
    return -1;
  }
  return static_cast<la_ssize_t>(length);
}

int gzip_sink_close(archive*, void*) { return ARCHIVE_OK; }

class TarBuilder {
 public:
  explicit TarBuilder(archive* a) : archive_(a) {}

  Status add(const ArchiveWalkItem& item) {
    ArchiveEntry entry(archive_entry_new());
    const struct stat& st = item.metadata;
    archive_entry_set_pathname_utf8(entry.get(), item.entry_name.c_str());
    archive_entry_set_mode(entry.get(), st.st_mode);
    archive_entry_set_uid(entry.get(), st.st_uid);
    archive_entry_set_gid(entry.get(), st.st_gid);
    archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, 0);
    const bool regular = S_ISREG(st.st_mode);
    archive_entry_set_size(entry.get(), regular ? st.st_size : 0);
    if (!regular) {
      if (archive_write_header(archive_, entry.get()) < ARCHIVE_WARN) return std::unexpected(failure());
      return {};
    }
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
    }
    return {};
  }

  archive* archive_;
  std::vector<char> buffer_ = std::vector<char>(kCopyBufferSize);
};

Status write_tar_sources(archive* a, const std::vector<fs::path>& sources, std::optional<ArchiveWalkExclusion> exclusion,
                         const std::function<IoError()>& failure_source) {
  TarBuilder builder(a);
  builder.failure_source = failure_source;
  for (const auto& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) return std::unexpected(name.error());
    auto walked = walk_archive_source(
        source, *name, FolderEntryNaming::Plain, [&](const ArchiveWalkItem& item) { return builder.add(item); },
        exclusion);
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

Result<std::uint64_t> create_tar(const std::vector<fs::path>& sources, const fs::path& destination, bool gzip) {
  ScopedUtf8Locale utf8;
  auto opened = open_archive_destination(destination);
  if (!opened) return std::unexpected(opened.error());
  int fd = *opened;
  const auto exclusion = walk_exclusion_for_descriptor(fd);
  Status status;
  {
    GzipFileStream stream(fd);
    GzipSink sink{&stream, std::nullopt};
    ArchiveWriter writer(archive_write_new());
    archive* a = writer.get();
    configure_tar_writer(a);
    int opened = ARCHIVE_FATAL;
    if (gzip) {
      status = stream.start();
      if (status) opened = archive_write_open(a, &sink, nullptr, gzip_sink_write, gzip_sink_close);
    } else {
      opened = archive_write_open_fd(a, fd);
    }
    if (status && opened != ARCHIVE_OK) status = std::unexpected(archive_write_error(a));
    if (status) {
      auto failure = [&] { return sink.error ? *sink.error : archive_write_error(a); };
      status = write_tar_sources(a, sources, exclusion, failure);
      // The end-of-archive blocks are written after a failure too.
      if (archive_write_close(a) != ARCHIVE_OK && status) status = std::unexpected(failure());
      if (gzip) {
        Status finished = stream.finish();
        if (!finished && status) status = finished;
      }
    }
  }
  if (::close(fd) != 0 && status) status = fail_errno(errno);
  if (!status) return std::unexpected(status.error());
  return sources.size();
}

// A TAR reader over the file, or over the decompressed stream of a gzip
// file. The inflater outlives the reader, whose callbacks use it.
struct TarSource {
  std::unique_ptr<GzipFileInflater> inflater;
  std::optional<IoError> inflate_error;
  ArchiveReader reader;

  // The inflater's own error when it stopped the reader, else libarchive's.
  IoError error() const { return inflate_error ? *inflate_error : archive_read_error(reader.get()); }
};

la_ssize_t read_inflated(archive* a, void* client, const void** block) {
  auto* source = static_cast<TarSource*>(client);
  auto next = source->inflater->next_block();
  if (!next) {
    source->inflate_error = next.error();
    archive_set_error(a, EILSEQ, "%s", next.error().message().c_str());
    return -1;
  }
  *block = next->data();
  return static_cast<la_ssize_t>(next->size());
}

Result<std::unique_ptr<TarSource>> open_tar_reader(const fs::path& path, bool gzip) {
  auto source = std::make_unique<TarSource>();
  source->reader.reset(archive_read_new());
  archive* a = source->reader.get();
  archive_read_support_format_tar(a);
  int opened;
  if (gzip) {
    auto inflater = GzipFileInflater::open(path);
    if (!inflater) return std::unexpected(inflater.error());
    source->inflater = std::make_unique<GzipFileInflater>(std::move(*inflater));
    opened = archive_read_open(a, source.get(), nullptr, read_inflated, nullptr);
  } else {
    opened = archive_read_open_filename(a, path.c_str(), 64 * 1024);
  }
  if (opened != ARCHIVE_OK) return std::unexpected(source->error());
  return source;
}

Result<archive_entry*> next_tar_entry(archive* reader, const TarSource* source) {
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(reader, &entry);
  if (status == ARCHIVE_EOF) return nullptr;
  if (status < ARCHIVE_WARN) return std::unexpected(source ? source->error() : archive_read_error(reader));
  return entry;
}

fs::path entry_path(archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  return fs::path(name != nullptr ? name : "");
}

Status validate_tar(const fs::path& archive, bool gzip) {
  ScopedUtf8Locale utf8;
  auto reader = open_tar_reader(archive, gzip);
  if (!reader) return std::unexpected(reader.error());
  struct archive* a = (*reader)->reader.get();
  for (;;) {
    auto entry = next_tar_entry(a, reader->get());
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) return {};
    if (auto checked = validate_tar_entry_path(entry_path(*entry)); !checked) return checked;
    // A cut-off archive fails while its data is skipped, before anything
    // exists on disk.
    if (archive_read_data_skip(a) != ARCHIVE_OK) return std::unexpected((*reader)->error());
  }
}

Result<std::uint64_t> extract_tar(const fs::path& archive, const fs::path& destination, bool gzip) {
  if (auto valid = validate_tar(archive, gzip); !valid) return std::unexpected(valid.error());
  ScopedUtf8Locale utf8;
  auto folder = ExtractionFolder::create(destination);
  if (!folder) return std::unexpected(folder.error());
  auto reader = open_tar_reader(archive, gzip);
  if (!reader) return std::unexpected(reader.error());
  auto count = extract_tar_archive_entries((*reader)->reader.get(), *folder);
  if (!count && (*reader)->inflate_error) return std::unexpected(*(*reader)->inflate_error);
  return count;
}

}  // namespace

Result<std::uint64_t> create_tar_archive(const std::vector<fs::path>& sources, const fs::path& destination) {
  return create_tar(sources, destination, false);
}

Result<std::uint64_t> create_tar_gzip_archive(const std::vector<fs::path>& sources, const fs::path& destination) {
  return create_tar(sources, destination, true);
}

Status validate_tar_archive_entries(const fs::path& archive) { return validate_tar(archive, false); }
Status validate_targzip_archive_entries(const fs::path& archive) { return validate_tar(archive, true); }

Result<std::uint64_t> extract_tar_archive_entries(archive* reader, ExtractionFolder& folder) {
  std::uint64_t count = 0;
  std::vector<char> buffer(kCopyBufferSize);
  for (;;) {
    auto entry = next_tar_entry(reader, nullptr);
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) return count;
    auto relative = tar_entry_relative_path(entry_path(*entry));
    if (!relative) return std::unexpected(relative.error());
    ++count;
    const bool is_link = archive_entry_hardlink(*entry) != nullptr || archive_entry_symlink(*entry) != nullptr;
    const auto type = archive_entry_filetype(*entry);
    if (!is_link && type == AE_IFDIR) {
      if (auto made = folder.make_folder(*relative); !made) return std::unexpected(made.error());
      continue;
    }
    if (is_link || type != AE_IFREG) continue;
    auto file = folder.create_file(*relative);
    if (!file) return std::unexpected(file.error());
    for (;;) {
      la_ssize_t n = archive_read_data(reader, buffer.data(), buffer.size());
      if (n < 0) return std::unexpected(archive_read_error(reader));
      if (n == 0) break;
      if (auto written = file->write_all(buffer.data(), static_cast<std::size_t>(n)); !written) {
        return std::unexpected(written.error());
      }
    }
    if (auto closed = file->close(); !closed) return std::unexpected(closed.error());
  }
}

Result<std::uint64_t> extract_tar_archive(const fs::path& archive, const fs::path& destination) {
  return extract_tar(archive, destination, false);
}

Result<std::uint64_t> extract_tar_gzip_archive(const fs::path& archive, const fs::path& destination) {
  return extract_tar(archive, destination, true);
}

}  // namespace quillmere
