/*
 * Opens a ZIP archive and decodes its entries on request. open() finds the end record in the
 * file's tail, works out where the central directory lies, reads it into memory and turns its
 * headers into ZipDirectoryEntry values. read_data() goes from such an entry to its local header,
 * then pushes the packed bytes in chunks through a decoder into a sink that counts and checksums
 * them before passing them on. Sizes and checksum are taken from the central directory, not from
 * the local header. base_offset_, set by open(), is added to the stored local header offsets, so
 * both functions must agree on it.
 */
#include "archives/zip_reader.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "archives/xar/xar_codecs.h"

namespace quillmere {
namespace {

// Signatures are written as le() returns them: the end record starts with the bytes 50 4b 05 06,
// which read as 0x06054b50.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// Bytes in the fixed part of each record. Where a name, extra field or comment follows, its length
// is stored inside that fixed part.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
// The comment length has 16 bits, so the search for the end record covers the last 22 + 65535 =
// 65557 bytes of the file.
constexpr std::size_t kMaxCommentSize = 0xFFFF;
// The central directory is read whole; a real one of a million entries
// stays far below this.
constexpr std::uint64_t kMaxCentralDirectorySize = 512ull << 20;
// Packed bytes read per round in read_data, so the read buffer does not grow with the entry.
constexpr std::size_t kChunkSize = 256 * 1024;
// The most an xz stream may ask for (xz_memory_limit of the XAR codecs).
constexpr std::uint64_t kMaxLzmaDictionary = 256ull << 20;

// These numbers are stored in the archives themselves, so they are part of the format.
enum : std::uint16_t { kStored = 0, kDeflated = 8, kBzip2 = 12, kLzma = 14, kXz = 95 };

// Messages a decoder or its sink can return must start with "ZIP ": as_zip_damage in read_data
// replaces other InvalidData texts.
std::unexpected<IoError> damaged(const char* message) { return fail(ErrorKind::InvalidData, message); }
std::unexpected<IoError> damaged_data() { return damaged("ZIP entry data is damaged"); }

// Reads a little-endian number of at most 8 bytes, starting from the last byte, which is the most
// significant. The caller makes sure that all of them are readable.
std::uint64_t le(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// Raw Deflate (no zlib header), as ZIP stores it.
class RawDeflateDecoder final : public xar::Decoder {
 public:
  // Negative window bits select raw Deflate, and 15 allows its largest window, 32 KiB. A
  // constructor cannot return a Status, so a failure is kept in ready_ and reported by feed or
  // finish.
  RawDeflateDecoder() { ready_ = inflateInit2(&stream_, -15) == Z_OK; }
  ~RawDeflateDecoder() override {
    if (ready_) inflateEnd(&stream_);
  }

  // zlib reads straight from the caller's bytes, which must stay valid until the call returns.
  // Output that zlib still holds when the input runs out comes with a later feed or with finish.
  // Input behind the end of the stream is ignored.
  Status feed(std::span<const std::uint8_t> input, const xar::ByteSink& sink) override {
    if (!ready_) return fail(ErrorKind::Other, "zlib decoder could not be created");
    stream_.next_in = const_cast<Bytef*>(input.data());
    stream_.avail_in = static_cast<uInt>(input.size());
    while (stream_.avail_in > 0 && !ended_) {
      if (auto stepped = step(Z_NO_FLUSH, sink); !stepped) return stepped;
    }
    return {};
  }

  // Drains what zlib still holds after the last input and requires the end of the stream to be
  // reached.
  Status finish(const xar::ByteSink& sink) override {
    if (!ready_) return fail(ErrorKind::Other, "zlib decoder could not be created");
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    while (!ended_) {
      const uLong before = stream_.total_out;
      if (auto stepped = step(Z_FINISH, sink); !stepped) return stepped;
      // A step that yields nothing and does not end the stream means the data was cut off; without
      // this test the loop would not stop.
      if (!ended_ && stream_.total_out == before) return damaged_data();
    }
    return {};
  }

 private:
  // Runs inflate once into out_ and hands over the result. The next step overwrites out_, so the
  // sink must use the bytes before it returns. ended_ is set before the sink is called, so the
  // last bytes are still delivered.
  Status step(int flush, const xar::ByteSink& sink) {
    stream_.next_out = out_.data();
    stream_.avail_out = static_cast<uInt>(out_.size());
    const int status = inflate(&stream_, flush);
    if (status == Z_STREAM_END) {
      ended_ = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      return damaged_data();
    }
    const std::size_t produced = out_.size() - stream_.avail_out;
    if (produced > 0) return sink(std::span(out_.data(), produced));
    // In feed there is input left and a whole output buffer free, so no progress here would repeat
    // forever. During finish the same status is let through, because finish measures progress
    // itself.
    if (status == Z_BUF_ERROR && flush == Z_NO_FLUSH) return damaged_data();
    return {};
  }

  // zlib's internal state points back at this struct, so the object must stay where it was built;
  // callers hold it by unique_ptr.
  z_stream stream_{};
  bool ready_ = false;
  bool ended_ = false;
  std::array<std::uint8_t, 64 * 1024> out_{};
};

// ZIP's LZMA: a 4-byte header (version, size of the properties), the five
// LZMA properties, then a raw LZMA stream that may or may not end with an
// end marker; the declared size ends it either way.
//
// The decoder reserves the dictionary its properties ask for, up to 4 GiB,
// before it reads a byte. No stream reaches further back than what it
// yields, so the dictionary is held to the entry's declared size, as for a
// 7z header, and one still asking for more than an xz stream may use is
// refused.
class ZipLzmaDecoder final : public xar::Decoder {
 public:
  explicit ZipLzmaDecoder(std::uint64_t unpacked_size) : unpacked_size_(unpacked_size) {}
  // lzma_end accepts a stream that was only initialised, so this also works when the header never
  // became complete.
  ~ZipLzmaDecoder() override { lzma_end(&stream_); }

  Status feed(std::span<const std::uint8_t> input, const xar::ByteSink& sink) override {
    // The header can be split over several calls, so its nine bytes are collected one at a time.
    // What is left of the input afterwards goes to the decoder below.
    while (!ready_ && !input.empty()) {
      header_.push_back(input.front());
      input = input.subspan(1);
      if (header_.size() == 4 + 5) {
        if (le(&header_[2], 2) != 5) return damaged_data();
        lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
        if (lzma_properties_decode(&filter, nullptr, &header_[4], 5) != LZMA_OK) return damaged_data();
        auto* options = static_cast<lzma_options_lzma*>(filter.options);
        // An entry of 10 MiB asking for a 64 MiB dictionary gets 10 MiB. One of 100 bytes is held
        // to LZMA_DICT_SIZE_MIN instead, the least liblzma works with.
        options->dict_size = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(options->dict_size, std::max<std::uint64_t>(unpacked_size_, LZMA_DICT_SIZE_MIN)));
        if (options->dict_size > kMaxLzmaDictionary) {
          free(filter.options);
          return damaged("ZIP entry asks for an LZMA dictionary that is too large");
        }
        const lzma_ret started =
            lzma_raw_decoder(&stream_, std::array{filter, lzma_filter{LZMA_VLI_UNKNOWN, nullptr}}.data());
        // lzma_properties_decode allocated the options with malloc, as it was given no allocator.
        // They belong to this function and are needed only until the decoder is set up, so each
        // path from here on must free them.
        free(filter.options);
        if (started != LZMA_OK) return damaged_data();
        ready_ = true;
      }
    }
    stream_.next_in = input.data();
    stream_.avail_in = input.size();
    while (stream_.avail_in > 0 && !ended_) {
      stream_.next_out = out_.data();
      stream_.avail_out = out_.size();
      const lzma_ret status = lzma_code(&stream_, LZMA_RUN);
      if (status == LZMA_STREAM_END) {
        ended_ = true;
      } else if (status != LZMA_OK) {
        return damaged_data();
      }
      const std::size_t produced = out_.size() - stream_.avail_out;
      if (produced > 0) {
        if (auto sent = sink(std::span(out_.data(), produced)); !sent) return sent;
      }
    }
    return {};
  }

  Status finish(const xar::ByteSink&) override { return ready_ ? Status{} : damaged_data(); }

 private:
  std::uint64_t unpacked_size_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  std::vector<std::uint8_t> header_;
  bool ready_ = false;
  bool ended_ = false;
  std::array<std::uint8_t, 64 * 1024> out_{};
};

// Both check_readable and read_data ask here, so they agree on which packed methods are known.
// Callers must deal with kStored first: it needs no decoder and would be reported as unsupported.
Result<std::unique_ptr<xar::Decoder>> decoder_for_method(std::uint16_t method, std::uint64_t unpacked_size) {
  switch (method) {
    case kDeflated: return std::unique_ptr<xar::Decoder>(std::make_unique<RawDeflateDecoder>());
    case kLzma: return std::unique_ptr<xar::Decoder>(std::make_unique<ZipLzmaDecoder>(unpacked_size));
    case kBzip2: return xar::decoder_for_encoding("application/x-bzip2");
    case kXz: return xar::decoder_for_encoding("application/x-xz");
    default: return fail(ErrorKind::Unsupported, "ZIP entry uses an unsupported compression method");
  }
}

// Holds the values as the archive states them; open() checks them before it relies on them.
struct EndRecord {
  std::uint64_t position = 0;  // where the directory ends (the end record, or the ZIP64 one)
  std::uint64_t entries = 0;
  std::uint64_t directory_size = 0;
  std::uint64_t directory_offset = 0;
};

Result<EndRecord> read_end_record(const RandomAccessSource& in) {
  const std::uint64_t size = in.size();
  if (size < kEndSize) return damaged("not a ZIP archive");
  const std::uint64_t tail_size = std::min<std::uint64_t>(size, kEndSize + kMaxCommentSize);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(tail_size));
  if (auto read = in.read_at(size - tail_size, tail); !read) return std::unexpected(read.error());
  // The last end signature whose comment fits in the file.
  std::optional<std::size_t> found;
  // Starts at the last place where 22 bytes still fit and walks backwards. The test comes before
  // the decrement, so offset 0 is tried too and the unsigned index does not wrap inside the body:
  // a tail of 22 bytes runs the body once, with at = 0.
  for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
    // The comment may end before the file does, so some trailing bytes are tolerated.
    if (le(&tail[at], 4) == kEndSignature && at + kEndSize + le(&tail[at + 20], 2) <= tail.size()) {
      found = at;
      break;
    }
  }
  if (!found) return damaged("not a ZIP archive");
  const std::uint8_t* end = &tail[*found];
  EndRecord record;
  // Turns the index in the tail into a file offset: with 100000 bytes the tail starts at 34443,
  // and a record found at 65535 lies at 99978.
  record.position = size - tail_size + *found;
  const std::uint64_t disk = le(end + 4, 2);
  const std::uint64_t directory_disk = le(end + 6, 2);
  const std::uint64_t disk_entries = le(end + 8, 2);
  record.entries = le(end + 10, 2);
  record.directory_size = le(end + 12, 4);
  record.directory_offset = le(end + 16, 4);
  // A ZIP64 end record, when its locator sits right before the end record,
  // holds the real values (streaming writers add one even when the 32-bit
  // fields would do), and the directory ends where it starts.
  if (record.position >= kZip64LocatorSize) {
    std::array<std::uint8_t, kZip64LocatorSize> locator{};
    // A failed read or another signature just means there is no ZIP64 record. Once the locator is
    // recognised, though, a bad record is an error and the 32-bit values are not used instead.
    if (in.read_at(record.position - kZip64LocatorSize, locator) && le(locator.data(), 4) == kZip64LocatorSignature) {
      const std::uint64_t at = le(&locator[8], 8);
      std::array<std::uint8_t, kZip64EndSize> end64{};
      if (!in.contains(at, kZip64EndSize) || !in.read_at(at, end64) || le(end64.data(), 4) != kZip64EndSignature) {
        return damaged("ZIP64 end record is damaged");
      }
      if (le(&end64[16], 4) != 0 || le(&end64[20], 4) != 0 || le(&end64[24], 8) != le(&end64[32], 8)) {
        return fail(ErrorKind::Unsupported, "ZIP archives split into parts are not supported");
      }
      record.position = at;
      record.entries = le(&end64[32], 8);
      record.directory_size = le(&end64[40], 8);
      record.directory_offset = le(&end64[48], 8);
      return record;
    }
  }
  // Tested only after the ZIP64 branch has returned, because next to a ZIP64 record these 16-bit
  // fields may hold all ones instead of real values.
  if (disk != 0 || directory_disk != 0 || disk_entries != record.entries) {
    return fail(ErrorKind::Unsupported, "ZIP archives split into parts are not supported");
  }
  return record;
}

// Sizes and the offset that did not fit 32 bits are in the ZIP64 field, in
// this order, each only when its 32-bit field is all ones.
Status apply_zip64_extra(std::span<const std::uint8_t> extra, ZipDirectoryEntry& entry, bool usize, bool csize,
                         bool offset) {
  // The extra field is a chain of blocks, each with a 2-byte id, a 2-byte length and that many
  // bytes of data.
  while (extra.size() >= 4) {
    const std::uint64_t id = le(extra.data(), 2);
    const std::size_t length = static_cast<std::size_t>(le(extra.data() + 2, 2));
    // A block running past the end stops the walk. That is an error only if a ZIP64 value is still
    // needed, which the test after the loop decides.
    if (4 + length > extra.size()) break;
    if (id == 0x0001) {
      std::span<const std::uint8_t> field = extra.subspan(4, length);
      // Takes the next 8 bytes off the front of the field, so the order of the calls decides which
      // value each member gets.
      auto take = [&](std::uint64_t& value) -> bool {
        if (field.size() < 8) return false;
        value = le(field.data(), 8);
        field = field.subspan(8);
        return true;
      };
      // When only the compressed size and the offset are missing, the first 8 bytes are the
      // compressed size and the next 8 the offset.
      if ((usize && !take(entry.uncompressed_size)) || (csize && !take(entry.compressed_size)) ||
          (offset && !take(entry.local_header_offset))) {
        return damaged("ZIP64 entry sizes are damaged");
      }
      return {};
    }
    extra = extra.subspan(4 + length);
  }
  // All ones without a ZIP64 block is refused, not taken as a real size of 4294967295.
  if (usize || csize || offset) return damaged("ZIP64 entry sizes are damaged");
  return {};
}

}  // namespace

Result<ZipReader> ZipReader::open(const std::filesystem::path& path) {
  auto source = open_file_source(path);
  if (!source) return std::unexpected(source.error());
  return open(std::move(*source));
}

// The source moves into the reader only at the very end, so a failure on the way releases it
// together with the parameter.
Result<ZipReader> ZipReader::open(std::unique_ptr<RandomAccessSource> source) {
  auto end = read_end_record(*source);
  if (!end) return std::unexpected(end.error());
  // A directory larger than the space before its end would make the subtraction below wrap around.
  // Each entry takes at least 46 bytes, so 460 bytes hold at most 10 entries; this keeps a false
  // count from causing a huge reserve.
  if (end->directory_size > end->position || end->directory_size > kMaxCentralDirectorySize ||
      end->entries > end->directory_size / kCentralSize) {
    return damaged("ZIP central directory is damaged");
  }
  // The directory is where the end record says, or, when data was put in
  // front of the archive (a self-extracting stub), right before the end
  // record, every offset moved by the same amount.
  ZipReader reader;
  std::uint64_t start = end->directory_offset;
  std::array<std::uint8_t, 4> signature{};
  // Without entries there is no signature to look for, so the stored offset is accepted as it is.
  const bool in_place = end->entries == 0 || (source->contains(start, 4) && source->read_at(start, signature) &&
                                              le(signature.data(), 4) == kCentralSignature);
  if (!in_place) {
    // If the directory ends at 1500, has 200 bytes and claims offset 1000, it starts at 1300 and
    // base_offset_ becomes 300.
    start = end->position - end->directory_size;
    // Data in front can only move the directory towards the end; a smaller start would also wrap
    // the subtraction that follows.
    if (start < end->directory_offset) return damaged("ZIP central directory is damaged");
    reader.base_offset_ = start - end->directory_offset;
  }
  if (!source->contains(start, end->directory_size)) return damaged("ZIP central directory is damaged");

  std::vector<std::uint8_t> directory(static_cast<std::size_t>(end->directory_size));
  if (auto read = source->read_at(start, directory); !read) return std::unexpected(read.error());
  reader.entries_.reserve(static_cast<std::size_t>(end->entries));
  std::size_t at = 0;
  // The stated count drives the loop, and directory bytes behind the last entry are ignored.
  for (std::uint64_t index = 0; index < end->entries; ++index) {
    // at never passes the directory's size, because the lengths are checked before it advances, so
    // the subtraction cannot wrap.
    if (directory.size() - at < kCentralSize || le(&directory[at], 4) != kCentralSignature) {
      return damaged("ZIP central directory is damaged");
    }
    const std::uint8_t* h = &directory[at];
    ZipDirectoryEntry entry;
    entry.flags = static_cast<std::uint16_t>(le(h + 8, 2));
    entry.method = static_cast<std::uint16_t>(le(h + 10, 2));
    entry.crc32 = static_cast<std::uint32_t>(le(h + 16, 4));
    entry.compressed_size = le(h + 20, 4);
    entry.uncompressed_size = le(h + 24, 4);
    const std::size_t name_size = static_cast<std::size_t>(le(h + 28, 2));
    const std::size_t extra_size = static_cast<std::size_t>(le(h + 30, 2));
    const std::size_t comment_size = static_cast<std::size_t>(le(h + 32, 2));
    entry.local_header_offset = le(h + 42, 4);
    // This must come before the name and the extra field are touched. Three 16-bit lengths add up
    // to 196605 at most, so the sum cannot overflow.
    if (directory.size() - at - kCentralSize < name_size + extra_size + comment_size) {
      return damaged("ZIP central directory is damaged");
    }
    entry.name.assign(reinterpret_cast<const char*>(h + kCentralSize), name_size);
    const std::span<const std::uint8_t> extra(h + kCentralSize + name_size, extra_size);
    // The three comparisons are evaluated before the call, so they see the 32-bit values that the
    // call may then overwrite.
    if (auto applied = apply_zip64_extra(extra, entry, entry.uncompressed_size == 0xFFFFFFFF,
                                         entry.compressed_size == 0xFFFFFFFF, entry.local_header_offset == 0xFFFFFFFF);
        !applied) {
      return std::unexpected(applied.error());
    }
    // Offsets count from the archive's start, behind any stub: one that
    // wraps around, or points past the end, is damage.
    if (!source->contains(reader.base_offset_, entry.local_header_offset)) {
      return damaged("ZIP entry offset lies outside the archive");
    }
    reader.entries_.push_back(std::move(entry));
    at += kCentralSize + name_size + extra_size + comment_size;
  }
  reader.source_ = std::move(source);
  return reader;
}

// Needs only the directory entry, so it can be asked before any data is read. A decoder is built
// just to learn whether the method is known and then dropped; damage inside the data shows only in
// read_data.
Status ZipReader::check_readable(const ZipDirectoryEntry& entry) {
  if (entry.is_encrypted()) return fail(ErrorKind::InvalidInput, "password required to decrypt ZIP entry");
  if (entry.method == kStored) {
    // Stored data is copied as it is, so its two sizes must agree.
    if (entry.compressed_size != entry.uncompressed_size) return damaged("ZIP entry sizes are damaged");
    return {};
  }
  if (auto decoder = decoder_for_method(entry.method, entry.uncompressed_size); !decoder) {
    return std::unexpected(decoder.error());
  }
  return {};
}

// The sink receives bytes before the final size and checksum tests, so a caller must discard what
// it has written when this fails.
Status ZipReader::read_data(const ZipDirectoryEntry& entry, const DataSink& sink) const {
  if (auto readable = check_readable(entry); !readable) return readable;
  const RandomAccessSource& in = *source_;
  // Checked again because the caller may pass an entry that did not come from entries().
  if (!in.contains(base_offset_, entry.local_header_offset))
    return damaged("ZIP entry offset lies outside the archive");
  const std::uint64_t header_at = base_offset_ + entry.local_header_offset;
  std::array<std::uint8_t, kLocalSize> local{};
  if (!in.contains(header_at, kLocalSize) || !in.read_at(header_at, local) || le(local.data(), 4) != kLocalSignature) {
    return damaged("ZIP local header is damaged");
  }
  // The local header has its own name and extra lengths, which may differ from the directory's.
  // With 8 and 28 the data starts 30 + 8 + 28 = 66 bytes after the header.
  const std::uint64_t data_at = header_at + kLocalSize + le(&local[26], 2) + le(&local[28], 2);
  if (!in.contains(data_at, entry.compressed_size)) return damaged("ZIP entry data lies outside the archive");

  std::uint64_t produced = 0;
  uLong crc = crc32(0, nullptr, 0);
  const xar::ByteSink counted = [&](std::span<const std::uint8_t> bytes) -> Status {
    // Data beyond the declared size is damage; none of it is written.
    if (bytes.size() > entry.uncompressed_size - produced) {
      return damaged("ZIP entry data is longer than its declared size");
    }
    produced += bytes.size();
    crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    return sink(bytes);
  };
  // Errors of the shared decoders name their own format: the data is ours.
  auto as_zip_damage = [](Status status) -> Status {
    // Errors from the sink also come back through the decoder, so operating system errors and
    // other kinds keep their cause.
    if (!status && status.error().kind() == ErrorKind::InvalidData && !status.error().is_os_error() &&
        !status.error().message().starts_with("ZIP ")) {
      return damaged_data();
    }
    return status;
  };

  std::unique_ptr<xar::Decoder> decoder;
  if (entry.method != kStored) {
    auto made = decoder_for_method(entry.method, entry.uncompressed_size);
    if (!made) return std::unexpected(made.error());
    decoder = std::move(*made);
  }
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, entry.compressed_size)));
  for (std::uint64_t done = 0; done < entry.compressed_size;) {
    // LZMA without an end marker: the declared size ends the stream.
    if (entry.method == kLzma && produced == entry.uncompressed_size) break;
    // An entry of 600 KiB is read as pieces of 256, 256 and 88 KiB.
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), entry.compressed_size - done));
    std::span<std::uint8_t> bytes(buffer.data(), piece);
    if (auto read = in.read_at(data_at + done, bytes); !read) return read;
    done += piece;
    Status fed = decoder ? as_zip_damage(decoder->feed(bytes, counted)) : counted(bytes);
    if (!fed) return fed;
  }
  if (decoder && entry.method != kLzma) {
    if (auto finished = as_zip_damage(decoder->finish(counted)); !finished) return finished;
  }
  // Too much data was already refused by the sink, so a difference here means too little. It is
  // tested before the checksum to give the more exact error.
  if (produced != entry.uncompressed_size) return damaged("ZIP entry data is shorter than its declared size");
  if (crc != entry.crc32) return damaged("ZIP entry checksum mismatch");
  return {};
}

}  // namespace quillmere
