/*
 * Sources are walked and appended as header, name and data, and archives are read back through one
 * sequential reader that works on a file or on memory. Extraction reads the archive twice: the
 * first pass checks names and adds up sizes down to the trailer, and the second creates the
 * folders and files. The reader keeps count of the current entry's unread data, which is how it
 * finds the next header. Padding keeps each header and each data block on a 4-byte boundary, so
 * writer and reader must compute it alike.
 */
#include "archives/cpio_archive.h"

#include <cstdio>
#include <cstring>

#include "archives/entry_paths.h"
#include "archives/extraction_folder.h"
#include "archives/extraction_space.h"
#include "archives/source_walk.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderSize = 110;
constexpr std::size_t kCopyBufferSize = 256 * 1024;
// Far beyond any real path, small enough that a hostile header cannot make
// the reader allocate gigabytes for a name.
constexpr std::uint32_t kMaxNameSize = 64 * 1024;

// Gives 3 for a length of 5 and 0 for 8; the outer remainder turns the 4 of an aligned length into
// 0.
std::size_t padding_after(std::uint64_t length) { return static_cast<std::size_t>((4 - length % 4) % 4); }

std::unexpected<IoError> damaged(const char* message) { return fail(ErrorKind::InvalidData, message); }

// The header with `size` is already in the archive, so exactly that many bytes must follow. Growth
// of the file beyond `size` is ignored, and a file that ends early is an error, since the next
// header would otherwise be misplaced.
Status write_file_data(ArchiveOutputFile& out, const ArchiveWalkItem& item, std::uint64_t size,
                       ArchiveProgress* progress) {
  if (size == 0) return {};
  auto source = SourceFile::open(item.path);
  if (!source) return std::unexpected(source.error());
  std::vector<char> buffer(kCopyBufferSize);
  std::uint64_t remaining = size;
  while (remaining > 0) {
    auto n = source->read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size())));
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return damaged("file became shorter while it was archived");
    if (auto written = out.write(buffer.data(), *n); !written) return written;
    remaining -= *n;
    if (progress != nullptr) {
      if (auto advanced = progress->advance(*n); !advanced) return advanced;
    }
  }
  return {};
}

// Buffers the file so that the many small reads of headers, names and padding do not each cost a
// system call.
class FileInput final : public CpioInput {
 public:
  explicit FileInput(SourceFile file) : file_(std::move(file)) {}

  Status read_exact(void* buffer, std::size_t size) override {
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
      // Refills only when the buffer is used up, so one request may span several refills. A
      // request for 0 bytes never gets here and succeeds even at the end of the file.
      if (start_ == end_) {
        auto n = file_.read(buffer_.data(), buffer_.size());
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return damaged("unexpected end of CPIO archive");
        start_ = 0;
        end_ = *n;
      }
      const std::size_t take = std::min(size, end_ - start_);
      std::memcpy(out, buffer_.data() + start_, take);
      start_ += take;
      out += take;
      size -= take;
    }
    return {};
  }

 private:
  SourceFile file_;
  std::vector<char> buffer_ = std::vector<char>(kCopyBufferSize);
  // The unread bytes are those from `start_` up to, but not including, `end_`.
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// Reads from a view without copying the bytes, so the memory behind it must outlive this object. A
// request that is too long fails before consuming anything.
class MemoryInput final : public CpioInput {
 public:
  explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
  Status read_exact(void* buffer, std::size_t size) override {
    if (size > bytes_.size()) return damaged("unexpected end of CPIO archive");
    std::memcpy(buffer, bytes_.data(), size);
    bytes_.remove_prefix(size);
    return {};
  }

 private:
  std::string_view bytes_;
};

// Accepts exactly eight hex digits in either case, which fill 32 bits without overflow: "0000001A"
// gives 26. Spaces, signs and a "0x" prefix make the field invalid.
std::optional<std::uint32_t> parse_hex_field(const char* text) {
  std::uint32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = (value << 4) | digit;
  }
  return value;
}

}  // namespace

std::string encode_cpio_header(const CpioHeader& header) {
  // The 6-byte magic and 13 fields of 8 digits make 110 bytes; the extra byte takes the NUL that
  // `snprintf` adds, which is not copied to the result.
  char fields[kHeaderSize + 1];
  std::snprintf(fields, sizeof fields, "070701%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X", header.inode,
                header.mode, header.uid, header.gid, header.link_count, header.mtime, header.file_size,
                header.dev_major, header.dev_minor, header.rdev_major, header.rdev_minor,
                static_cast<std::uint32_t>(header.name.size() + 1), 0u);
  std::string encoded(fields, kHeaderSize);
  encoded += header.name;
  encoded += '\0';
  // Header and name are padded together: "ab" gives 110 + 3 = 113 bytes, so 3 more bring it to
  // 116.
  encoded.append(padding_after(encoded.size()), '\0');
  return encoded;
}

Status write_path_to_cpio(ArchiveOutputFile& out, const fs::path& source, const std::string& entry_name,
                          std::uint32_t& next_inode, ArchiveProgress* progress) {
  return walk_archive_source(
      source, entry_name, FolderEntryNaming::Plain,
      [&](const ArchiveWalkItem& item) -> Status {
        CpioHeader header;
        header.name = item.entry_name;
        if (item.is_folder) {
          // Folders and files draw from the same counter, so no two entries written with it share
          // an inode number until it wraps.
          header.inode = next_inode++;
          header.mode = 040755;
          header.link_count = 2;
          return out.write(encode_cpio_header(header));
        }
        // Devices, pipes and sockets reached through a link are stored as
        // empty files: reading them could block or never end.
        const std::uint64_t size =
            S_ISREG(item.metadata.st_mode) ? static_cast<std::uint64_t>(item.metadata.st_size) : 0;
        // The size field holds 32 bits, so 4294967295 bytes is the largest size accepted. The test
        // comes before the header is written, so a refused file adds nothing to the archive.
        if (size > 0xFFFFFFFFu) return fail(ErrorKind::InvalidInput, "CPIO entry is too large");
        header.inode = next_inode++;
        header.mode = 0100644;
        header.link_count = 1;
        header.file_size = static_cast<std::uint32_t>(size);
        if (auto written = out.write(encode_cpio_header(header)); !written) return written;
        if (auto copied = write_file_data(out, item, size, progress); !copied) return copied;
        return out.write(std::string(padding_after(size), '\0'));
      },
      walk_exclusion_for_descriptor(out.descriptor()), progress);
}

std::unique_ptr<CpioInput> cpio_memory_input(std::string_view bytes) { return std::make_unique<MemoryInput>(bytes); }

Result<std::unique_ptr<CpioInput>> cpio_file_input(const fs::path& path) {
  auto file = SourceFile::open(path);
  if (!file) return std::unexpected(file.error());
  return std::unique_ptr<CpioInput>(std::make_unique<FileInput>(std::move(*file)));
}

Result<std::optional<CpioHeader>> CpioReader::next() {
  if (finished_) return std::optional<CpioHeader>();
  // Data the caller left unread is skipped together with its padding. The checking pass depends on
  // this, as does a folder entry that declares a size.
  if (pending_data_ > 0) {
    if (auto skipped = skip_data(); !skipped) return std::unexpected(skipped.error());
  }
  char raw[kHeaderSize];
  if (auto read = input_.read_exact(raw, sizeof raw); !read) return std::unexpected(read.error());
  if (std::memcmp(raw, "070701", 6) != 0 && std::memcmp(raw, "070702", 6) != 0) {
    return damaged("CPIO header has an invalid magic number");
  }
  std::uint32_t fields[13];
  for (int i = 0; i < 13; ++i) {
    // Field 11, the name length, therefore starts at byte 6 + 88 = 94.
    auto value = parse_hex_field(raw + 6 + 8 * i);
    if (!value) return damaged("CPIO header has an invalid field");
    fields[i] = *value;
  }
  CpioHeader header{fields[0], fields[1], fields[2], fields[3], fields[4],  fields[5],
                    fields[6], fields[7], fields[8], fields[9], fields[10], {}};
  const std::uint32_t name_size = fields[11];
  // Checked before the name is allocated. Zero is invalid because even an empty name has its NUL.
  if (name_size == 0 || name_size > kMaxNameSize) return damaged("CPIO entry name has an invalid length");
  std::string name(name_size, '\0');
  if (auto read = input_.read_exact(name.data(), name.size()); !read) return std::unexpected(read.error());
  // The padding follows the name of the trailer too, so it is consumed before the name is looked
  // at.
  if (auto padded = consume_padding(kHeaderSize + name_size); !padded) return std::unexpected(padded.error());
  const std::size_t nul = name.find('\0');
  // The name ends at its first NUL; one without any NUL is kept at full length.
  name.resize(nul == std::string::npos ? name.size() : nul);
  header.name = std::move(name);
  if (header.name == kCpioTrailerName) {
    // Later calls return none without touching the input, so bytes after the trailer are not read
    // as headers.
    finished_ = true;
    return std::optional<CpioHeader>();
  }
  pending_data_ = header.file_size;
  return std::optional<CpioHeader>(std::move(header));
}

Status CpioReader::read_data(const std::function<Status(const char*, std::size_t)>& sink) {
  // Kept because `pending_data_` has reached 0 by the time the padding is worked out.
  const std::uint64_t length = pending_data_;
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBufferSize)));
  while (pending_data_ > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(pending_data_, buffer.size()));
    if (auto read = input_.read_exact(buffer.data(), take); !read) return read;
    // Lowered before the sink runs, so the count matches the input's position even if the sink
    // fails.
    pending_data_ -= take;
    if (auto used = sink(buffer.data(), take); !used) return used;
  }
  return consume_padding(length);
}

Status CpioReader::skip_data() {
  return read_data([](const char*, std::size_t) -> Status { return {}; });
}

Status CpioReader::consume_padding(std::uint64_t length) {
  // At most 3 bytes are ever needed, and their values are not examined.
  char padding[4];
  return input_.read_exact(padding, padding_after(length));
}

namespace {

struct CpioTotals {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
};

// Reads every header up to the trailer, checks each name and sums the sizes
// of the regular files.
Result<CpioTotals> check_cpio_entries(const fs::path& archive) {
  auto input = cpio_file_input(archive);
  if (!input) return std::unexpected(input.error());
  CpioReader reader(**input);
  CpioTotals totals;
  for (;;) {
    auto header = reader.next();
    if (!header) return std::unexpected(header.error());
    // Success is possible only at the trailer; an archive that ends before it fails in `next`.
    // Since the data is read past on the way, a cut-off file is found before anything is
    // extracted.
    if (!*header) return totals;
    auto relative = safe_archive_entry_relative_path(lossy_utf8((*header)->name), "CPIO");
    if (!relative) return std::unexpected(relative.error());
    ++totals.entries;
    // The mask keeps the file-type bits of the mode: 0100644 becomes 0100000, a regular file. Only
    // these count, because only they are written out.
    if (((*header)->mode & 0170000) == 0100000) totals.bytes = add_declared_size(totals.bytes, (*header)->file_size);
  }
}

}  // namespace

Status validate_cpio_archive_entries(const fs::path& archive) {
  auto totals = check_cpio_entries(archive);
  if (!totals) return std::unexpected(totals.error());
  return {};
}

Result<std::uint64_t> extract_cpio_archive_entries(const fs::path& archive, ExtractionFolder& folder,
                                                   ArchiveProgress progress) {
  auto input = cpio_file_input(archive);
  if (!input) return std::unexpected(input.error());
  CpioReader reader(**input);
  std::uint64_t count = 0;
  for (;;) {
    auto header = reader.next();
    if (!header) return std::unexpected(header.error());
    if (!*header) return count;
    // Checked again because this pass opens the archive anew and can also be called without the
    // checking pass.
    auto relative = safe_archive_entry_relative_path(lossy_utf8((*header)->name), "CPIO");
    if (!relative) return std::unexpected(relative.error());
    // Every entry before the trailer counts, including types that are skipped below.
    ++count;
    const std::uint32_t type = (*header)->mode & 0170000;
    if (auto begun = progress.begin_item(folder.path() / *relative, type == 0100000 ? (*header)->file_size : 0);
        !begun) {
      return std::unexpected(begun.error());
    }
    if (type == 0040000) {
      if (auto made = folder.make_folder(*relative); !made) return std::unexpected(made.error());
    } else if (type != 0100000) {
      // Links, devices and other types create nothing on disk; their data is consumed so that
      // reading can go on.
      if (auto skipped = reader.skip_data(); !skipped) return std::unexpected(skipped.error());
    } else {
      auto file = folder.create_file(*relative);
      if (!file) return std::unexpected(file.error());
      Status copied = reader.read_data([&](const char* data, std::size_t size) -> Status {
        if (auto written = file->write_all(data, size); !written) return written;
        return progress.advance(size);
      });
      // Closing is treated as part of the copy, so an error that shows up only then is handled
      // like a failed write.
      if (copied) copied = file->close();
      if (!copied) {
        // A partly written file is removed, except after an Interrupted error, which leaves it in
        // place for the caller that owns the folder.
        if (copied.error().kind() != ErrorKind::Interrupted) folder.remove_file(*relative);
        return std::unexpected(copied.error());
      }
    }
    progress.end_item();
  }
}

Result<std::uint64_t> create_cpio_archive(const std::vector<fs::path>& sources, const fs::path& destination,
                                          ArchiveProgress progress) {
  // Runs before the destination is opened, so a failure here neither creates nor truncates the
  // archive.
  if (auto measured = measure_archive_sources(sources, progress); !measured) return std::unexpected(measured.error());
  auto out = ArchiveOutputFile::create(destination);
  if (!out) return std::unexpected(out.error());
  // Shared by all sources; restarting it for each one would repeat inode numbers within the
  // archive.
  std::uint32_t next_inode = 1;
  for (const auto& source : sources) {
    auto name = archive_entry_name_for_path(source);
    if (!name) return std::unexpected(name.error());
    if (auto written = write_path_to_cpio(*out, source, *name, next_inode, &progress); !written) {
      return std::unexpected(written.error());
    }
  }
  CpioHeader trailer;
  trailer.link_count = 1;
  trailer.name = std::string(kCpioTrailerName);
  if (auto written = out->write(encode_cpio_header(trailer)); !written) return std::unexpected(written.error());
  // Called explicitly because the last bytes, trailer included, may still be buffered and the
  // destructor would hide a failure to write them.
  if (auto finished = out->finish(); !finished) return std::unexpected(finished.error());
  // Counts the sources passed in, not the entries: one folder holding ten files gives 1.
  return sources.size();
}

Result<std::uint64_t> extract_cpio_archive(const fs::path& archive, const fs::path& destination,
                                           ArchiveProgress progress) {
  // Names, sizes and free space are all settled before the folder is made, so an archive refused
  // by these checks leaves nothing at the destination.
  auto totals = check_cpio_entries(archive);
  if (!totals) return std::unexpected(totals.error());
  if (auto space = require_space_for_extraction(archive, destination, totals->bytes); !space) {
    return std::unexpected(space.error());
  }
  if (auto go_on = progress.check_cancelled(); !go_on) return std::unexpected(go_on.error());
  progress.set_totals(totals->entries, totals->bytes);
  return extract_into_new_folder(
      destination, [&](ExtractionFolder& folder) { return extract_cpio_archive_entries(archive, folder, progress); });
}

}  // namespace quillmere
