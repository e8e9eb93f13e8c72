// Writing XAR archives: one record per item, nested as the folders are, with
// zlib-compressed data and SHA-256 checksums of the archived and the
// extracted bytes. Types and metadata are those of the item itself (a link is
// a link record); folders are entered with links followed.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "archives/entry_paths.h"
#include "archives/source_walk.h"
#include "archives/xar/xar_archive.h"
#include "archives/xar/xar_builder.h"
#include "archives/xar/xar_digest.h"
#include "archives/xar/xar_layout.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// Size of both the read buffer and the compressed output buffer; it must fit zlib's 32-bit
// counters, which the casts in write_file_data rely on.
constexpr std::size_t chunk_size = 64 * 1024;

const char* type_of(mode_t mode) {
  if (S_ISREG(mode)) return "file";
  if (S_ISDIR(mode)) return "directory";
  if (S_ISLNK(mode)) return "symlink";
  if (S_ISFIFO(mode)) return "fifo";
  if (S_ISCHR(mode)) return "character special";
  if (S_ISBLK(mode)) return "block special";
  if (S_ISSOCK(mode)) return "socket";
  return "unknown";
}

// Formats in UTC, as the fixed Z suffix promises: 0 gives 1970-01-01T00:00:00Z, twenty characters
// and so well within the buffer.
std::string time_text(std::time_t seconds) {
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// The length of the character at `at` of valid UTF-8 text that XML 1.0
// cannot carry (control characters, U+FFFE, U+FFFF), or 0.
std::size_t non_xml_character_at(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  // Tab and newline pass here. Carriage return is refused because an XML parser would read a
  // literal one back as a newline.
  if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7f) return 1;
  // U+FFFE and U+FFFF are EF BF BE and EF BF BF. The size test comes before the third byte is
  // read, so a text ending in EF BF is not read past its end.
  if (byte == 0xEF && text.substr(at, 2) == "\xEF\xBF" && at + 2 < text.size() &&
      (text[at + 2] == '\xBE' || text[at + 2] == '\xBF')) {
    return 3;
  }
  return 0;
}

// A link target is only recorded, never followed back: text XML cannot
// carry (invalid UTF-8, control characters, U+FFFE, U+FFFF) becomes U+FFFD.
std::string xml_safe_text(const std::string& bytes) {
  const std::string text = lossy_utf8(bytes);
  std::string out;
  // Copying byte by byte keeps longer characters whole: UTF-8 continuation bytes are 0x80 to 0xBF
  // and match none of the tests. For example, a, 0x01, b becomes a, U+FFFD, b.
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t skipped = non_xml_character_at(text, at); skipped > 0) {
      out += "\xEF\xBF\xBD";
      at += skipped;
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

// Names XML 1.0 cannot carry (any control character, U+FFFE, U+FFFF) go as
// base64.
std::string name_element(const std::string& name) {
  bool plain = true;
  for (std::size_t at = 0; at < name.size() && plain; ++at) {
    // Stricter than for link targets: a tab or newline, which xml_safe_text keeps, also sends a
    // name to base64.
    plain = name[at] != '\t' && name[at] != '\n' && non_xml_character_at(name, at) == 0;
  }
  if (plain) return "<name>" + xml_escaped(name) + "</name>";
  return "<name enctype=\"base64\">" + xar::base64_encode(name) + "</name>";
}

// What one file's record needs once its data is in the heap: length and archived_digest describe
// the compressed bytes, size and extracted_digest the bytes read from the file.
struct WrittenData {
  std::uint64_t length = 0;
  std::uint64_t size = 0;
  std::vector<std::uint8_t> archived_digest;
  std::vector<std::uint8_t> extracted_digest;
};

// Streams the file through a zlib encoder at level 9 into the heap.
Result<WrittenData> write_file_data(XarBuilder& builder, const fs::path& path, ArchiveProgress* progress) {
  // The caller saw a regular file with lstat; O_NOFOLLOW makes the open fail if a link has taken
  // its place since, so a link's target is not archived as this file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail_errno(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
    return fail(ErrorKind::Other, "zlib encoder could not be created");
  // Made only after deflateInit succeeded, so deflateEnd runs on an initialised stream on every
  // later return.
  struct Ender {
    z_stream* stream;
    ~Ender() { deflateEnd(stream); }
  } ender{&stream};

  auto archived = xar::Digest::for_style("sha256");
  auto extracted = xar::Digest::for_style("sha256");
  if (!archived || !extracted) return fail(ErrorKind::Other, "SHA-256 is not available");
  WrittenData written;
  std::vector<std::uint8_t> in(chunk_size);
  std::vector<std::uint8_t> out(chunk_size);

  // Runs the encoder until it leaves room in the output buffer, which means it has used up the
  // pending input. Each piece is hashed, counted and appended in the same order, so digest and
  // length match the heap. If output exactly filled the buffer, the next call may have nothing to
  // do and report Z_BUF_ERROR; that is not a failure, so only Z_STREAM_ERROR stops the loop.
  auto drain = [&](int flush) -> Result<int> {
    int status = Z_OK;
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) return fail(ErrorKind::Other, "zlib encoder failed");
      const std::size_t produced = out.size() - stream.avail_out;
      std::span<const std::uint8_t> piece(out.data(), produced);
      archived->update(piece);
      written.length += produced;
      if (auto appended = builder.append_heap(piece); !appended) return std::unexpected(appended.error());
    } while (stream.avail_out == 0);
    return status;
  };

  while (true) {
    ssize_t got = ::read(fd, in.data(), in.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    if (got == 0) break;
    std::span<const std::uint8_t> piece(in.data(), static_cast<std::size_t>(got));
    extracted->update(piece);
    // Counted from the bytes read, not taken from lstat, so the recorded size fits the data even
    // if the file changed in the meantime.
    written.size += piece.size();
    stream.next_in = const_cast<Bytef*>(piece.data());
    stream.avail_in = static_cast<uInt>(piece.size());
    // The input must be used up here, because the next read overwrites the buffer that next_in
    // points into.
    if (auto drained = drain(Z_NO_FLUSH); !drained) return std::unexpected(drained.error());
    if (progress != nullptr) {
      if (auto advanced = progress->advance(piece.size()); !advanced) return std::unexpected(advanced.error());
    }
  }
  // An empty file comes straight here and still gets a complete zlib stream: size 0 but length 8.
  stream.next_in = nullptr;
  stream.avail_in = 0;
  // The stream is whole only at Z_STREAM_END; stopping earlier would leave out its end and
  // checksum.
  while (true) {
    auto drained = drain(Z_FINISH);
    if (!drained) return std::unexpected(drained.error());
    if (*drained == Z_STREAM_END) break;
  }
  written.archived_digest = archived->finish();
  written.extracted_digest = extracted->finish();
  return written;
}

// Appends the records of one source to the table of contents and its file data to the heap. The id
// and heap offset counters belong to the caller, so numbering runs on from one source to the next.
class RecordWriter {
 public:
  RecordWriter(XarBuilder& builder, std::uint64_t& next_id, std::uint64_t& next_heap_offset, ArchiveProgress* progress)
      : builder_(builder),
        next_id_(next_id),
        next_heap_offset_(next_heap_offset),
        progress_(progress),
        archive_itself_(builder.destination_identity()) {}

  // Writes the item's record and, for a folder, its children depth first before the closing tag. A
  // failure leaves elements open in the table of contents, so the archive has to be given up.
  Status write(const fs::path& path, const std::string& name, int depth) {
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0) return fail_errno(errno);
    // The archive being written is never recorded inside itself.
    if (archive_itself_ && own.st_dev == archive_itself_->device && own.st_ino == archive_itself_->inode) return {};
    if (progress_ != nullptr) {
      const std::uint64_t bytes = S_ISREG(own.st_mode) ? static_cast<std::uint64_t>(own.st_size) : 0;
      if (auto begun = progress_->begin_item(path, bytes); !begun) return begun;
    }
    std::string& toc = builder_.toc();
    // One space per level: depth 0 indents by two, depth 1 by three.
    const std::string indent(static_cast<std::size_t>(2 + depth), ' ');
    toc += indent + "<file id=\"" + std::to_string(next_id_++) + "\">\n";
    toc += indent + " <type>" + type_of(own.st_mode) + "</type>\n";
    toc += indent + " " + name_element(name) + "\n";
    char mode[16];
    // The mask drops the file type and keeps permissions, setuid, setgid and sticky: 0100644 is
    // written as 0644.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(own.st_mode & 07777));
    toc += indent + " <mode>" + mode + "</mode>\n";
    toc += indent + " <uid>" + std::to_string(own.st_uid) + "</uid>\n";
    toc += indent + " <gid>" + std::to_string(own.st_gid) + "</gid>\n";
    toc += indent + " <inode>" + std::to_string(own.st_ino) + "</inode>\n";
    toc += indent + " <deviceno>" + std::to_string(own.st_dev) + "</deviceno>\n";
    toc += indent + " <mtime>" + time_text(own.st_mtime) + "</mtime>\n";
    toc += indent + " <atime>" + time_text(own.st_atime) + "</atime>\n";
    toc += indent + " <ctime>" + time_text(own.st_ctime) + "</ctime>\n";

    struct stat followed = own;
    if (S_ISLNK(own.st_mode)) {
      std::error_code ec;
      const fs::path target = fs::read_symlink(path, ec);
      if (ec) return fail_code(ec);
      // Any failure of stat makes the link broken, whether the target is missing, unreachable or a
      // loop of links.
      const bool resolved = ::stat(path.c_str(), &followed) == 0;
      const char* kind = !resolved ? "broken" : S_ISDIR(followed.st_mode) ? "directory" : "file";
      // Made valid first, then escaped: escaping alone would leave bytes XML cannot carry.
      toc += indent + " <link type=\"" + kind + "\">" + xml_escaped(xml_safe_text(target.string())) + "</link>\n";
      // After a failed stat the contents of followed are not reliable; going back to the link's
      // own data keeps it from being entered as a folder.
      if (!resolved) followed = own;
    }

    // Tests the item itself, so a link to a file gets a link element but no data.
    if (S_ISREG(own.st_mode)) {
      auto data = write_file_data(builder_, path, progress_);
      if (!data) return std::unexpected(data.error());
      toc += indent + " <data>\n";
      toc += indent + "  <length>" + std::to_string(data->length) + "</length>\n";
      // The counter still holds the start of this file's data and moves on only below. A first
      // file of length 100 is at 32, the next at 132.
      toc += indent + "  <offset>" + std::to_string(next_heap_offset_) + "</offset>\n";
      toc += indent + "  <size>" + std::to_string(data->size) + "</size>\n";
      // By XAR convention this label stands for a zlib stream, which is what deflateInit produces.
      toc += indent + "  <encoding style=\"application/x-gzip\"/>\n";
      toc += indent + "  <archived-checksum style=\"sha256\">" + xar::to_hex(data->archived_digest) +
             "</archived-checksum>\n";
      toc += indent + "  <extracted-checksum style=\"sha256\">" + xar::to_hex(data->extracted_digest) +
             "</extracted-checksum>\n";
      toc += indent + " </data>\n";
      next_heap_offset_ += data->length;
    }

    // A folder's own item ends before its children begin, so progress items do not nest.
    if (progress_ != nullptr) progress_->end_item();
    if (S_ISDIR(followed.st_mode)) {
      const FolderIdentity identity{followed.st_dev, followed.st_ino};
      // A link back to one of its own parents is recorded but not entered.
      if (std::find(ancestors_.begin(), ancestors_.end(), identity) == ancestors_.end()) {
        auto children = sorted_child_names(path);
        if (!children) return std::unexpected(children.error());
        ancestors_.push_back(identity);
        for (const std::string& child : *children) {
          if (auto written = write(path / child, archive_child_name(child), depth + 1); !written) {
            ancestors_.pop_back();
            return written;
          }
        }
        ancestors_.pop_back();
      }
    }
    toc += indent + "</file>\n";
    return {};
  }

 private:
  XarBuilder& builder_;
  std::uint64_t& next_id_;
  std::uint64_t& next_heap_offset_;
  ArchiveProgress* progress_;
  std::optional<ArchiveWalkExclusion> archive_itself_;
  // Folders open on the current path, outermost first. Siblings are not kept, so a folder reached
  // through two separate links is recorded in full under both.
  std::vector<FolderIdentity> ancestors_;
};

}  // namespace

Status write_path_to_xar(XarBuilder& builder, const fs::path& source, const std::string& entry_name,
                         std::uint64_t& next_id, std::uint64_t& next_heap_offset, ArchiveProgress* progress) {
  RecordWriter writer(builder, next_id, next_heap_offset, progress);
  return writer.write(source, entry_name, 0);
}

Result<std::uint64_t> create_xar_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                         ArchiveProgress progress) {
  // Runs before the destination is created, so a failure here leaves no file behind.
  if (auto measured = measure_archive_sources(sources, progress); !measured) return std::unexpected(measured.error());
  auto builder = XarBuilder::create(destination);
  // Only a file this call made is removed again.
  if (!builder) return std::unexpected(builder.error());
  // Gathers every failure after creation, that of finish included, into one status, so the removal
  // below covers them all.
  auto written = [&]() -> Status {
    std::uint64_t next_id = 1;
    std::uint64_t next_heap_offset = 32;  // after the table-of-contents checksum
    for (const fs::path& source : sources) {
      auto name = archive_entry_name_for_path(source);
      if (!name) return std::unexpected(name.error());
      if (auto done = write_path_to_xar(*builder, source, *name, next_id, next_heap_offset, &progress); !done)
        return done;
    }
    return builder->finish();
  }();
  if (!written) {
    // With an error code the removal cannot throw, and the caller gets the first error rather than
    // one from cleaning up.
    std::error_code ignored;
    fs::remove(destination, ignored);
    return std::unexpected(written.error());
  }
  // Counts the sources given, not the records written beneath them.
  return sources.size();
}

}  // namespace quillmere
