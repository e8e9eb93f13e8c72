/*
 * Walks a TAR stream in 512-byte blocks, turning header blocks into TarHeader values and passing
 * out or skipping the data between them. The bytes come through a TarInput over a file, inflated
 * gzip blocks or memory. TarReader::next() first clears what is left of the previous entry, then
 * gathers pax and GNU long-name records until an entry's own header arrives and applies them to
 * it. It leaves that entry's byte counts in pending_data_ and pending_padding_, which read_data()
 * and finish_entry() use up, so the next header is read from a block boundary. The stream moves
 * forward only, so read_data() must come before the following next().
 */
#include "archives/tar_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "archives/archive_output_file.h"

namespace quillmere {
namespace {

constexpr std::size_t kBlock = 512;
// Serves both as FileInput's buffer size and as the largest piece read_data() hands to its sink.
constexpr std::size_t kBufferSize = 256 * 1024;
// pax records and GNU long names are read into memory; real ones are a few
// hundred bytes.
constexpr std::uint64_t kMaxMetadataSize = 16u << 20;

std::unexpected<IoError> damaged(const char* message) { return fail(ErrorKind::InvalidData, message); }

class FileInput final : public TarInput {
 public:
  FileInput(SourceFile file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  // The loop refills until the request is met, so a short file read in the middle does not look
  // like the end to callers, who take a short count as the end of the stream.
  Result<std::size_t> read(char* out, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (start_ == end_) {
        auto n = file_.read(buffer_.data(), buffer_.size());
        if (!n) return std::unexpected(n.error());
        if (*n == 0) break;
        position_ += *n;
        start_ = 0;
        end_ = *n;
      }
      const std::size_t take = std::min(size - done, end_ - start_);
      std::memcpy(out + done, buffer_.data() + start_, take);
      start_ += take;
      done += take;
    }
    return done;
  }

  // Data that is not needed is passed over with a seek, not read.
  Status skip(std::uint64_t size) override {
    // Buffered bytes go first, because the descriptor already stands past them. With 1000 bytes
    // buffered, a skip of 5000 moves start_ by 1000 and seeks over the other 4000.
    const std::uint64_t buffered = std::min<std::uint64_t>(size, end_ - start_);
    start_ += static_cast<std::size_t>(buffered);
    size -= buffered;
    if (size == 0) return {};
    // A seek past the end of a file succeeds, so a cut archive has to be caught here. The min()
    // keeps the subtraction from wrapping if the file grew after its size was taken.
    if (size > size_ - std::min(position_, size_)) return damaged("unexpected end of TAR archive");
    if (::lseek(file_.descriptor(), static_cast<off_t>(size), SEEK_CUR) < 0) return fail_errno(errno);
    position_ += size;
    return {};
  }

  std::optional<std::uint64_t> remaining() const override {
    // Bytes not yet read from the file plus those read but still in the buffer.
    return (size_ - std::min(position_, size_)) + (end_ - start_);
  }

 private:
  SourceFile file_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;  // of the file, past the buffer
  std::vector<char> buffer_ = std::vector<char>(kBufferSize);
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

class GzipInput final : public TarInput {
 public:
  explicit GzipInput(GzipFileInflater inflater) : inflater_(std::move(inflater)) {}

  Result<std::size_t> read(char* out, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (block_.empty()) {
        auto next = inflater_.next_block();
        if (!next) return std::unexpected(next.error());
        if (next->empty()) break;
        // block_ is a view and not a copy, so the next block is asked for only after this one is
        // used up.
        block_ = *next;
      }
      const std::size_t take = std::min(size - done, block_.size());
      std::memcpy(out + done, block_.data(), take);
      block_ = block_.subspan(take);
      done += take;
    }
    return done;
  }

  // Data that is not needed is passed over in the inflated blocks, not copied out.
  Status skip(std::uint64_t size) override {
    while (size > 0) {
      if (block_.empty()) {
        auto next = inflater_.next_block();
        if (!next) return std::unexpected(next.error());
        // This input reports no remaining(), so check_data_size() cannot see a cut stream from the
        // header; it shows up here or as a short read.
        if (next->empty()) return damaged("unexpected end of TAR archive");
        block_ = *next;
      }
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, block_.size()));
      block_ = block_.subspan(take);
      size -= take;
    }
    return {};
  }

 private:
  GzipFileInflater inflater_;
  std::span<const char> block_;
};

// Keeps the base class's skip(), which goes through read().
class MemoryInput final : public TarInput {
 public:
  explicit MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  Result<std::size_t> read(char* out, std::size_t size) override {
    const std::size_t take = std::min(size, bytes_.size());
    std::memcpy(out, bytes_.data(), take);
    bytes_ = bytes_.subspan(take);
    return take;
  }
  std::optional<std::uint64_t> remaining() const override { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// An octal field (spaces or NULs around it), or GNU's base-256 form.
std::optional<std::uint64_t> numeric_field(const char* field, std::size_t size) {
  // The top bit of the first byte selects the base-256 form: the other seven bits and the
  // following bytes are one big-endian number. Bytes 0x80, zeros, 0x01, 0x00 give 256.
  const auto first = static_cast<unsigned char>(field[0]);
  if ((first & 0x80) != 0) {
    if (first == 0xFF) return std::nullopt;  // negative
    std::uint64_t value = first & 0x7F;
    for (std::size_t i = 1; i < size; ++i) {
      // Tested before the shift, which would otherwise push the top byte out and leave a small,
      // wrong number. A 12-byte field can hold more than 64 bits.
      if (value > (UINT64_MAX >> 8)) return std::nullopt;
      value = (value << 8) | static_cast<unsigned char>(field[i]);
    }
    return value;
  }
  std::size_t i = 0;
  while (i < size && (field[i] == ' ' || field[i] == '\0')) ++i;
  // Octal digits add three bits each: "00000001750" gives 512 + 448 + 40 = 1000.
  std::uint64_t value = 0;
  bool any = false;
  for (; i < size && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (value > (UINT64_MAX >> 3)) return std::nullopt;
    value = (value << 3) | static_cast<std::uint64_t>(field[i] - '0');
    any = true;
  }
  // Anything but padding after the digits rejects the field, so "128" is an error and not 10.
  for (; i < size; ++i) {
    if (field[i] != ' ' && field[i] != '\0') return std::nullopt;
  }
  // A blank field counts as zero, not as damage.
  if (!any) return 0;
  return value;
}

// A field filled to its full width has no closing NUL, so the length has to be bounded.
std::string text_field(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The checksum counts the header with its own field read as spaces; old
// writers summed signed bytes.
bool checksum_matches(const std::array<char, kBlock>& block) {
  auto stored = numeric_field(&block[148], 8);
  if (!stored) return false;
  // Both sums are built in one pass. They differ by 256 for each byte above 0x7F: 0xE9 adds 233 to
  // one and -23 to the other.
  std::uint64_t unsigned_sum = 0;
  std::int64_t signed_sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    const char c = i >= 148 && i < 156 ? ' ' : block[i];
    unsigned_sum += static_cast<unsigned char>(c);
    signed_sum += static_cast<signed char>(c);
  }
  return *stored == unsigned_sum || static_cast<std::int64_t>(*stored) == signed_sum;
}

// 1000 bytes need 24 more to reach 1024. The outer modulo turns 512 into 0 when the size is
// already a multiple.
std::uint64_t padding_of(std::uint64_t size) { return (kBlock - size % kBlock) % kBlock; }

// The records of a pax header: "LENGTH KEY=VALUE\n" each.
struct PaxRecords {
  // An unset value leaves the header's own field in force, while a record with an empty value
  // still replaces it. When a key repeats, the last one wins.
  std::optional<std::string> path;
  std::optional<std::string> link_target;
  std::optional<std::uint64_t> size;
  bool sparse = false;
};

Status parse_pax(std::string_view text, PaxRecords& records) {
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    // At most 19 digits are accepted, and 19 nines still fit in 64 bits, so the sum below cannot
    // overflow.
    if (space == std::string_view::npos || space == 0 || space > 19) return damaged("TAR pax header is damaged");
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < space; ++i) {
      if (text[i] < '0' || text[i] > '9') return damaged("TAR pax header is damaged");
      length = length * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    // The length counts the whole record, its own digits and newline included: "12 path=a/b\n" is
    // 12 bytes, and the record cut out is the 8 bytes "path=a/b". The first test keeps that substr
    // length from wrapping, and the second must precede the look at the last byte.
    if (length <= space + 1 || length > text.size() || text[length - 1] != '\n') {
      return damaged("TAR pax header is damaged");
    }
    const std::string_view record = text.substr(space + 1, length - space - 2);
    text.remove_prefix(length);
    const std::size_t equals = record.find('=');
    if (equals == std::string_view::npos) return damaged("TAR pax header is damaged");
    const std::string_view key = record.substr(0, equals);
    const std::string_view value = record.substr(equals + 1);
    if (key == "path") {
      records.path = std::string(value);
    } else if (key == "linkpath") {
      records.link_target = std::string(value);
    } else if (key == "size") {
      // The largest 64-bit number has 20 digits, so 20 are let through and each step is tested for
      // overflow instead.
      if (value.empty() || value.size() > 20 || value.find_first_not_of("0123456789") != std::string_view::npos) {
        return damaged("TAR pax header is damaged");
      }
      std::uint64_t decimal = 0;
      for (char c : value) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (decimal > (UINT64_MAX - digit) / 10) return damaged("TAR pax header is damaged");
        decimal = decimal * 10 + digit;
      }
      records.size = decimal;
    } else if (key.starts_with("GNU.sparse.")) {
      // The flag alone is kept, which is enough for is_regular() to turn the entry down.
      records.sparse = true;
    }
  }
  return {};
}

}  // namespace

// The fallback for inputs without a cheaper way to move on. A read shorter than asked means the
// stream has ended, so it is an error here.
Status TarInput::skip(std::uint64_t size) {
  // Read over and thrown away: left unfilled, since every skip of every entry would clear it.
  std::array<char, 64 * 1024> scratch;
  while (size > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, scratch.size()));
    auto n = read(scratch.data(), want);
    if (!n) return std::unexpected(n.error());
    if (*n < want) return damaged("unexpected end of TAR archive");
    size -= want;
  }
  return {};
}

Result<std::unique_ptr<TarInput>> tar_file_input(const std::filesystem::path& path) {
  auto file = SourceFile::open(path);
  if (!file) return std::unexpected(file.error());
  struct stat st {};
  // The size is taken from the open descriptor and not the path, so it belongs to the very file
  // being read.
  if (::fstat(file->descriptor(), &st) != 0) return fail_errno(errno);
  return std::unique_ptr<TarInput>(
      std::make_unique<FileInput>(std::move(*file), static_cast<std::uint64_t>(st.st_size)));
}

Result<std::unique_ptr<TarInput>> tar_gzip_file_input(const std::filesystem::path& path) {
  auto inflater = GzipFileInflater::open(path);
  if (!inflater) return std::unexpected(inflater.error());
  return std::unique_ptr<TarInput>(std::make_unique<GzipInput>(std::move(*inflater)));
}

std::unique_ptr<TarInput> tar_memory_input(std::span<const std::uint8_t> bytes) {
  return std::make_unique<MemoryInput>(bytes);
}

Status TarReader::read_exact(char* buffer, std::size_t size) {
  auto n = input_->read(buffer, size);
  if (!n) return std::unexpected(n.error());
  if (*n < size) return damaged("unexpected end of TAR archive");
  return {};
}

Result<std::string> TarReader::read_text_data(std::uint64_t size) {
  // Both size checks come before the string is allocated, so a false size in a header cannot claim
  // a huge amount of memory.
  if (size > kMaxMetadataSize) return damaged("TAR header data is too large");
  if (auto fits = check_data_size(size); !fits) return std::unexpected(fits.error());
  std::string text(static_cast<std::size_t>(size), '\0');
  if (auto read = read_exact(text.data(), text.size()); !read) return std::unexpected(read.error());
  // Leaves the input at the next header: 30 bytes of text are followed by 482 of padding.
  if (auto skipped = input_->skip(padding_of(size)); !skipped) return std::unexpected(skipped.error());
  return text;
}

Status TarReader::finish_entry() {
  // The counts are cleared before anything is skipped, so a second call does nothing. That lets
  // next() call this whether or not read_data() has already finished the entry.
  const std::uint64_t data = std::exchange(pending_data_, 0);
  const std::uint64_t padding = std::exchange(pending_padding_, 0);
  if (data > 0) {
    if (auto skipped = input_->skip(data); !skipped) return skipped;
  }
  return padding == 0 ? Status{} : input_->skip(padding);
}

// A size and its padding must fit the arithmetic and, where its length is
// known, what is left of the archive: data that would run past its end (or
// wrap around to a small number) is damage, found at the header.
Status TarReader::check_data_size(std::uint64_t size) const {
  // Beyond this limit, adding up to 511 bytes of padding could wrap. Below it, a size of 1000
  // needs 1024 bytes left in the archive.
  if (size > std::numeric_limits<std::uint64_t>::max() - (kBlock - 1)) return damaged("TAR member size is too large");
  const auto left = input_->remaining();
  if (left && size + padding_of(size) > *left) return damaged("unexpected end of TAR archive");
  return {};
}

Result<std::optional<TarHeader>> TarReader::next() {
  if (finished_) return std::optional<TarHeader>();
  if (auto skipped = finish_entry(); !skipped) return std::unexpected(skipped.error());
  // These gather over several turns of the loop and end with this call, so they affect one entry
  // and never carry over to the next.
  PaxRecords pax;
  std::optional<std::string> long_name;
  std::optional<std::string> long_link;
  for (;;) {
    std::array<char, kBlock> block{};
    auto n = input_->read(block.data(), block.size());
    if (!n) return std::unexpected(n.error());
    // The end: zero blocks, or the stream itself ending between headers.
    if (*n == 0 ||
        std::all_of(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*n), [](char c) { return c == 0; })) {
      if (*n != 0 && *n < kBlock) return damaged("unexpected end of TAR archive");
      // One zero block is enough to end the archive; what follows it is not read, and later calls
      // return none at once.
      finished_ = true;
      return std::optional<TarHeader>();
    }
    if (*n < kBlock) return damaged("unexpected end of TAR archive");
    // Comes before the size field is used, since a wrong size would send the reader to the wrong
    // place for everything after it.
    if (!checksum_matches(block)) return damaged("TAR header is damaged");
    auto size = numeric_field(&block[124], 12);
    if (!size) return damaged("TAR header is damaged");
    const char type = block[156];
    // The two magics differ in the bytes after "ustar". The prefix at 345 is used with the POSIX
    // one alone, because the GNU layout keeps other fields there.
    const bool posix = std::memcmp(&block[257], "ustar\0", 6) == 0;
    const bool gnu = std::memcmp(&block[257], "ustar  \0", 8) == 0;

    if (type == 'x' || type == 'g' || type == 'L' || type == 'K') {
      auto text = read_text_data(*size);
      if (!text) return std::unexpected(text.error());
      if (type == 'x') {
        if (auto parsed = parse_pax(*text, pax); !parsed) return std::unexpected(parsed.error());
      } else if (type == 'L' || type == 'K') {
        // GNU writers store the name with a closing NUL, which must not become part of the path.
        text->resize(strnlen(text->data(), text->size()));
        (type == 'L' ? long_name : long_link) = std::move(*text);
      }
      continue;  // global records describe no entry of their own
    }

    TarHeader header;
    header.type = type;
    header.size = *size;
    header.path = text_field(&block[0], 100);
    if (posix && block[345] != '\0') header.path = text_field(&block[345], 155) + "/" + header.path;
    header.link_target = text_field(&block[157], 100);
    // The order sets the precedence: a pax record overrides a GNU long name, which overrides the
    // header's own field.
    if (long_name) header.path = std::move(*long_name);
    if (long_link) header.link_target = std::move(*long_link);
    if (pax.path) header.path = std::move(*pax.path);
    if (pax.link_target) header.link_target = std::move(*pax.link_target);
    if (pax.size) header.size = *pax.size;
    header.sparse = pax.sparse || type == 'S';
    // Old GNU sparse headers may be followed by more blocks of the map.
    if (gnu && type == 'S' && block[482] != '\0') {
      // These blocks lie between the header and the data and are not counted in the size, so they
      // must be consumed before the data starts. Byte 504 says whether another one follows.
      for (;;) {
        std::array<char, kBlock> extension{};
        if (auto read = read_exact(extension.data(), extension.size()); !read) return std::unexpected(read.error());
        if (extension[504] == '\0') break;
      }
    }
    // Links and devices carry no data, whatever their size field says.
    if (type == '1' || type == '2' || type == '3' || type == '4' || type == '5' || type == '6') {
      // Done before the size check, so a link whose field says 5000 is not refused near the end of
      // an archive. A size from a pax record is kept.
      if (!pax.size) header.size = 0;
    }
    if (auto fits = check_data_size(header.size); !fits) return std::unexpected(fits.error());
    pending_data_ = header.size;
    pending_padding_ = padding_of(header.size);
    return std::optional<TarHeader>(std::move(header));
  }
}

Status TarReader::read_data(const std::function<Status(std::span<const char>)>& sink) {
  // Small entries get a buffer of just their own size. With no data the loop does not run and the
  // sink is not called.
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(pending_data_, kBufferSize)));
  while (pending_data_ > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(pending_data_, buffer.size()));
    if (auto read = read_exact(buffer.data(), take); !read) return read;
    // Lowered before the sink runs, so if the sink fails the counts still match the stream and
    // next() can move on to the following entry.
    pending_data_ -= take;
    if (auto used = sink(std::span<const char>(buffer.data(), take)); !used) return used;
  }
  // Only the padding is left to pass over here.
  return finish_entry();
}

}  // namespace quillmere
