// Writing ZIP archives. Members are compressed on the lent threads, a large
// one in chunks that join into one Deflate stream (deflate_chunks.h), and
// written in order as each is ready; a bounded window of chunks is in flight.
// The records match what the archive always held: version 2.0 made on Unix,
// every entry dated 1980-01-01 00:00:00 with an extended-time and a Unix
// owner field (owner 0), folders stored, files deflated with their sizes in a
// data descriptor after the data, the UTF-8 flag on names beyond ASCII.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_set>

#include "archives/archive_output_file.h"
#include "archives/deflate_chunks.h"
#include "archives/entry_paths.h"
#include "archives/source_walk.h"
#include "archives/zip_archive.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersion = 20;  // 2.0: Deflate and folders
constexpr std::uint16_t kMadeOnUnix = 0x0300 | kVersion;
constexpr std::uint16_t kFlagDescriptor = 0x0008;  // sizes and CRC follow the data
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kDosDate1980 = 0x0021;  // 1980-01-01
constexpr std::uint64_t kZip32Limit = 0xffffffffu;
constexpr std::size_t kMostEntries = 0xffff;

// The instant whose DOS date and time words are 0x0021 and 0 (1980-01-01
// 00:00:00 local time), for the extended-time field.
std::uint32_t dos_epoch() {
  std::tm local{};
  local.tm_year = 80;
  local.tm_mon = 0;
  local.tm_mday = 1;
  local.tm_isdst = -1;
  return static_cast<std::uint32_t>(std::mktime(&local));
}

class RecordBytes {
 public:
  void u16(std::uint16_t v) {
    for (int i = 0; i < 2; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
  }
  void u8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void text(std::string_view t) { bytes_.append(t); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

struct ZipMember {
  std::string name;
  bool is_folder = false;
  std::uint16_t flags = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
  std::uint64_t declared_size = 0;  // the walk's size, known before the data
  std::uint64_t offset = 0;
};

// The extended-time (modification time only) and Unix owner (uid and gid 0,
// four bytes each) fields, the same in local and central records.
void extra_fields(RecordBytes& r, std::uint32_t mtime) {
  r.u16(0x5455);
  r.u16(5);
  r.u8(1);
  r.u32(mtime);
  r.u16(0x7875);
  r.u16(11);
  r.u8(1);
  r.u8(4);
  r.u32(0);
  r.u8(4);
  r.u32(0);
}
constexpr std::uint16_t kExtraSize = 24;

std::uint16_t method_of(const ZipMember& m) { return m.is_folder ? kStored : kDeflated; }

std::string local_header(const ZipMember& m, std::uint32_t mtime) {
  RecordBytes r;
  r.u32(kLocalSignature);
  r.u16(kVersion);
  r.u16(m.flags);
  r.u16(method_of(m));
  r.u16(0);
  r.u16(kDosDate1980);
  // The CRC and the compressed size follow in the descriptor; the size is
  // known from the walk.
  r.u32(0);
  r.u32(0);
  r.u32(static_cast<std::uint32_t>(m.declared_size));
  r.u16(static_cast<std::uint16_t>(m.name.size()));
  r.u16(kExtraSize);
  r.text(m.name);
  extra_fields(r, mtime);
  return r.bytes();
}

std::string data_descriptor(const ZipMember& m) {
  RecordBytes r;
  r.u32(kDescriptorSignature);
  r.u32(m.crc);
  r.u32(static_cast<std::uint32_t>(m.compressed));
  r.u32(static_cast<std::uint32_t>(m.size));
  return r.bytes();
}

void central_record(RecordBytes& r, const ZipMember& m, std::uint32_t mtime) {
  r.u32(kCentralSignature);
  r.u16(kMadeOnUnix);
  r.u16(kVersion);
  r.u16(m.flags);
  r.u16(method_of(m));
  r.u16(0);
  r.u16(kDosDate1980);
  r.u32(m.crc);
  r.u32(static_cast<std::uint32_t>(m.compressed));
  r.u32(static_cast<std::uint32_t>(m.size));
  r.u16(static_cast<std::uint16_t>(m.name.size()));
  r.u16(kExtraSize);
  r.u16(0);  // comment
  r.u16(0);  // disk
  r.u16(0);  // internal attributes
  r.u32((m.is_folder ? 040755u : 0100644u) << 16);
  r.u32(static_cast<std::uint32_t>(m.offset));
  r.text(m.name);
  extra_fields(r, mtime);
}

bool is_ascii(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A source file shared by the chunks of its member; closed after the last.
struct OpenSource {
  explicit OpenSource(int descriptor) : fd(descriptor) {}
  OpenSource(const OpenSource&) = delete;
  OpenSource& operator=(const OpenSource&) = delete;
  ~OpenSource() { ::close(fd); }
  int fd;
};

Status read_exactly(int fd, unsigned char* out, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    if (n == 0) return fail(ErrorKind::InvalidData, "file became shorter while it was archived");
    out += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

// Reads one chunk with the window before it and compresses it.
Result<DeflatedChunk> compress_file_chunk(const OpenSource& source, std::uint64_t offset, std::size_t size, bool last) {
  const std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(offset, kDeflateWindowSize));
  std::vector<unsigned char> bytes(window + size);
  if (auto read = read_exactly(source.fd, bytes.data(), bytes.size(), offset - window); !read) {
    return std::unexpected(read.error());
  }
  return deflate_chunk(std::span(bytes).first(window), std::span(bytes).subspan(window), last);
}

class ParallelZipWriter {
 public:
  ParallelZipWriter(ArchiveOutputFile& out, ArchiveProgress& progress, const ArchiveWorkers& workers)
      : out_(out), progress_(progress), chunks_(workers, workers.window()), mtime_(dos_epoch()) {}

  Status add(const ArchiveWalkItem& item) {
    if (!names_.insert(item.entry_name).second) {
      return fail(ErrorKind::InvalidInput, "duplicate file name in ZIP archive: " + item.entry_name);
    }
    if (members_.size() + pending_members_ >= kMostEntries) {
      return fail(ErrorKind::InvalidInput, "ZIP archive cannot hold more than 65,535 entries");
    }
    ZipMember member;
    member.name = item.entry_name;
    member.is_folder = item.is_folder;
    member.flags =
        static_cast<std::uint16_t>((item.is_folder ? 0 : kFlagDescriptor) | (is_ascii(member.name) ? 0 : kFlagUtf8));
    ++pending_members_;
    // Devices, pipes and sockets reached through a link are stored as empty
    // files: opening or reading them could block or never end.
    if (item.is_folder || !S_ISREG(item.metadata.st_mode) || item.metadata.st_size == 0) {
      const bool empty_file = !item.is_folder;
      return queue({std::move(member), true, true, 0},
                   empty_file ? deflate_chunk({}, {}, true) : Result<DeflatedChunk>(DeflatedChunk{}), nullptr);
    }
    const std::uint64_t size = static_cast<std::uint64_t>(item.metadata.st_size);
    if (size >= kZip32Limit) return fail(ErrorKind::InvalidInput, "file too large for ZIP archive: " + item.entry_name);
    member.declared_size = size;
    const int fd = ::open(item.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail_errno(errno);
    auto source = std::make_shared<const OpenSource>(fd);
    for (std::uint64_t offset = 0; offset < size; offset += kDeflateChunkSize) {
      const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kDeflateChunkSize, size - offset));
      const bool first = offset == 0;
      const bool last = offset + length == size;
      Piece piece{first ? std::move(member) : ZipMember{}, first, last, length};
      if (auto queued = queue(std::move(piece), std::nullopt, source, offset); !queued) return queued;
    }
    return {};
  }

  // Writes what is still in flight, then the central directory.
  Status finish() {
    while (!chunks_.empty()) {
      if (auto written = write_oldest(); !written) return written;
    }
    RecordBytes directory;
    for (const ZipMember& m : members_) central_record(directory, m, mtime_);
    const std::uint64_t directory_at = out_.position();
    if (directory_at > kZip32Limit || directory.bytes().size() > kZip32Limit) return too_large();
    RecordBytes end;
    end.u32(kEndSignature);
    end.u16(0);
    end.u16(0);
    end.u16(static_cast<std::uint16_t>(members_.size()));
    end.u16(static_cast<std::uint16_t>(members_.size()));
    end.u32(static_cast<std::uint32_t>(directory.bytes().size()));
    end.u32(static_cast<std::uint32_t>(directory_at));
    end.u16(0);
    if (auto written = out_.write(directory.bytes()); !written) return written;
    return out_.write(end.bytes());
  }

 private:
  // One chunk of a member's data in the order it is written; the first one
  // carries the member.
  struct Piece {
    ZipMember member;
    bool first;
    bool last;
    std::size_t input_size;
  };

  static std::unexpected<IoError> too_large() {
    return fail(ErrorKind::InvalidInput, "ZIP archive would be larger than 4 GiB");
  }

  Status queue(Piece piece, std::optional<Result<DeflatedChunk>> ready, std::shared_ptr<const OpenSource> source,
               std::uint64_t offset = 0) {
    if (chunks_.full()) {
      if (auto written = write_oldest(); !written) return written;
    }
    const std::size_t size = piece.input_size;
    const bool last = piece.last;
    pieces_.push_back(std::move(piece));
    if (ready) {
      chunks_.queue_ready(std::move(*ready));
    } else {
      chunks_.queue([source = std::move(source), offset, size, last] {
        return compress_file_chunk(*source, offset, size, last);
      });
    }
    return {};
  }

  Status write_oldest() {
    Result<DeflatedChunk> chunk = chunks_.take_oldest();
    Piece piece = std::move(pieces_.front());
    pieces_.pop_front();
    if (!chunk) return std::unexpected(chunk.error());
    if (piece.first) {
      current_ = std::move(piece.member);
      current_.offset = out_.position();
      if (current_.offset > kZip32Limit) return too_large();
      if (auto written = out_.write(local_header(current_, mtime_)); !written) return written;
    }
    if (!current_.is_folder) {
      current_.crc = combine_crc32(current_.crc, chunk->crc, piece.input_size);
      current_.size += piece.input_size;
      current_.compressed += chunk->bytes.size();
      if (current_.compressed >= kZip32Limit) return too_large();
      if (auto written = out_.write(chunk->bytes.data(), chunk->bytes.size()); !written) return written;
      if (auto advanced = progress_.advance(piece.input_size); !advanced) return advanced;
    }
    if (piece.last) {
      if (!current_.is_folder) {
        if (auto written = out_.write(data_descriptor(current_)); !written) return written;
      }
      members_.push_back(std::move(current_));
      current_ = {};
      --pending_members_;
    }
    return {};
  }

  ArchiveOutputFile& out_;
  ArchiveProgress& progress_;
  OrderedTasks<Result<DeflatedChunk>> chunks_;
  std::deque<Piece> pieces_;  // what each chunk in flight belongs to, oldest first
  ZipMember current_;
  std::vector<ZipMember> members_;  // written, in order
  std::size_t pending_members_ = 0;
  std::unordered_set<std::string> names_;
  std::uint32_t mtime_;
};

}  // namespace

Result<std::uint64_t> create_zip_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                         ArchiveProgress progress) {
  return create_zip_archive(sources, destination, progress, ArchiveWorkers{});
}

Result<std::uint64_t> create_zip_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                         ArchiveProgress progress, const ArchiveWorkers& workers) {
  if (auto measured = measure_archive_sources(sources, progress); !measured) return std::unexpected(measured.error());
  auto out = ArchiveOutputFile::create(destination);
  if (!out) return std::unexpected(out.error());
  const auto exclusion = walk_exclusion_for_descriptor(out->descriptor());
  Status status;
  {
    ParallelZipWriter zip(*out, progress, workers);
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
    if (status) status = zip.finish();
    // Leaving this scope waits for the chunks still in flight after a failure.
  }
  if (Status closed = out->finish(); !closed && status) status = closed;
  if (!status) {
    // The file was made by this call; half an archive is not left behind.
    ::unlink(destination.c_str());
    return std::unexpected(status.error());
  }
  return sources.size();
}

}  // namespace quillmere
