/*
 * Builds an archive front to back: a placeholder, the packed data, the header, and at last the
 * placeholder overwritten with the header's place and checksums. `start` has to come first and
 * `finish` last, since the header's offset is counted from the end of the placeholder. `add_file`
 * cuts a file into pieces and queues them for compression, while `pending_` notes in the same
 * order which stream each belongs to. Pieces are taken back oldest first, so packed data lies in
 * the order of `streams_` and the header needs only sizes to describe it.
 */
#include "archives/seven_zip_writer.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "archives/deflate_chunks.h"

namespace quillmere {
namespace {

// The sum of what `finish` puts there: 6 signature bytes, 2 version bytes, a 4-byte CRC, then the
// header's offset (8), size (8) and CRC (4).
constexpr std::size_t kSignatureHeaderSize = 32;
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::uint64_t kFileTimeEpochOffset = 11644473600ull;  // 1601 to 1970, in seconds

// Property ids of the 7z header.
enum : std::uint8_t {
  kEnd = 0x00,
  kHeader = 0x01,
  kMainStreamsInfo = 0x04,
  kFilesInfo = 0x05,
  kPackInfo = 0x06,
  kUnPackInfo = 0x07,
  kSubStreamsInfo = 0x08,
  kSize = 0x09,
  kCrc = 0x0A,
  kFolder = 0x0B,
  kCodersUnPackSize = 0x0C,
  kEmptyStream = 0x0E,
  kEmptyFile = 0x0F,
  kName = 0x11,
  kCTime = 0x12,
  kATime = 0x13,
  kMTime = 0x14,
};

constexpr std::uint8_t kLzma2MethodId = 0x21;

std::unexpected<IoError> encoder_failure(lzma_ret code) {
  return fail(ErrorKind::Other, "7z LZMA2 encoder failed (code " + std::to_string(static_cast<int>(code)) + ")");
}

// Collects header bytes in memory, because a property's length stands before its data and the
// whole header's size and CRC are needed once it is complete.
class HeaderBuffer {
 public:
  void byte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  void raw(const std::string& data) { bytes_ += data; }
  void uint32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void uint64(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  // The 7z variable-length number: the count of leading one bits of the
  // first byte says how many little-endian bytes follow.
  void number(std::uint64_t value) {
    std::uint8_t first = 0;
    std::uint8_t mask = 0x80;
    int extra = 0;
    for (; extra < 8; ++extra) {
      // With `extra` following bytes the first one has 7 - `extra` bits left for the top of the
      // value. 300 does not fit in 7 bits but does in 14, so the first byte is 0x80 | (300 >> 8) =
      // 0x81 and 0x2C follows. From 2^56 on the loop runs out, giving 0xFF and eight full bytes.
      if (value < (std::uint64_t{1} << (7 * (extra + 1)))) {
        first |= static_cast<std::uint8_t>(value >> (8 * extra));
        break;
      }
      first |= mask;
      mask >>= 1;
    }
    byte(first);
    for (int i = 0; i < extra; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  // Most significant bit first, as 7z stores bit fields.
  void bits(const std::vector<bool>& flags) {
    std::uint8_t current = 0;
    int used = 0;
    for (bool flag : flags) {
      current = static_cast<std::uint8_t>(current | (flag ? 0x80 >> used : 0));
      if (++used == 8) {
        byte(current);
        current = 0;
        used = 0;
      }
    }
    // A last byte that is only partly used is padded with zero bits: true, false, true becomes
    // 0xA0.
    if (used > 0) byte(current);
  }
  void property(std::uint8_t id, const HeaderBuffer& data) {
    byte(id);
    number(data.bytes_.size());
    raw(data.bytes_);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Counts 100-nanosecond steps since 1601, dropping what is finer. One second and 250 ns after the
// 1970 epoch gives 11644473601 * 10000000 + 2. A time before 1601 cannot be expressed and becomes
// 0.
std::uint64_t file_time(const timespec& time) {
  const std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + static_cast<std::int64_t>(kFileTimeEpochOffset);
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 10000000ull + static_cast<std::uint64_t>(time.tv_nsec / 100);
}

// The two zero bytes at the end are needed because names are stored back to back with no lengths.
// A character outside the basic plane takes two units, each written low byte first.
std::string utf16le_name(const std::string& utf8) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  std::string out;
  out.reserve(static_cast<std::size_t>(text.length() + 1) * 2);
  for (int32_t i = 0; i < text.length(); ++i) {
    const char16_t unit = text.charAt(i);
    out += static_cast<char>(unit & 0xff);
    out += static_cast<char>(unit >> 8);
  }
  out.append(2, '\0');
  return out;
}

// The smallest dictionary of the form 2^n or 3 * 2^(n-1) that holds the
// whole file, from 4 KiB up to the 8 MiB of the default level.
std::uint32_t dictionary_size_for(std::uint64_t size) {
  for (std::uint32_t n = 12; n < 23; ++n) {
    // 5000 bytes exceed 4096 but not 3 << 11, so the result is 6144. The last size tried is 6 MiB,
    // and anything above that gets 8 MiB.
    if (size <= (std::uint64_t{1} << n)) return 1u << n;
    if (size <= (std::uint64_t{3} << (n - 1))) return 3u << (n - 1);
  }
  return 8u << 20;
}

// One piece of a file's LZMA2 stream, compressed on its own: a piece begins
// with a dictionary reset, so pieces joined (each one's end marker but the
// last one's left out) are one valid LZMA2 stream, as 7-Zip's own
// multithreaded encoder writes them.
Result<SevenZipWriter::PackedPiece> compress_lzma2_piece(const std::vector<std::uint8_t>& input,
                                                         std::uint32_t dictionary, bool last) {
  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, 6)) return fail(ErrorKind::Other, "7z LZMA2 preset is not available");
  // Set after the preset, which fills in a dictionary size of its own. It has to be the same value
  // `add_file` encodes into the stream's property byte, as a reader allocates its window from that
  // byte.
  options.dict_size = dictionary;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream encoder = LZMA_STREAM_INIT;
  if (lzma_ret code = lzma_raw_encoder(&encoder, filters); code != LZMA_OK) return encoder_failure(code);
  struct EncoderEnd {
    lzma_stream* s;
    ~EncoderEnd() { lzma_end(s); }
  } end_encoder{&encoder};

  SevenZipWriter::PackedPiece piece;
  // A first guess with room for data that does not shrink: 12288 bytes of input get 12288 + 384 +
  // 4096. The loop below doubles it if it is still too small.
  piece.bytes.resize(input.size() + input.size() / 32 + 4096);
  encoder.next_in = input.data();
  encoder.avail_in = input.size();
  for (;;) {
    // Worked out again on each round from `total_out`, since growing the vector may have moved its
    // bytes.
    encoder.next_out = piece.bytes.data() + encoder.total_out;
    encoder.avail_out = piece.bytes.size() - encoder.total_out;
    const lzma_ret code = lzma_code(&encoder, LZMA_FINISH);
    if (code == LZMA_STREAM_END) break;
    // All the input is given at once, so stopping short of the stream's end means the output is
    // full. LZMA_BUF_ERROR says the same when no progress was possible, and both lead to a larger
    // buffer.
    if (code != LZMA_OK && code != LZMA_BUF_ERROR) return encoder_failure(code);
    piece.bytes.resize(piece.bytes.size() * 2);
  }
  piece.bytes.resize(encoder.total_out);
  // The end marker (a zero control byte) ends the whole stream only.
  if (!last) {
    // The last byte is checked before it is dropped: removing anything but the marker would cut
    // into the packed data.
    if (piece.bytes.empty() || piece.bytes.back() != 0) return encoder_failure(LZMA_PROG_ERROR);
    piece.bytes.pop_back();
  }
  piece.crc = lzma_crc32(input.data(), input.size(), 0);
  return piece;
}

// Fills `buffer` from `read` unless the data ends first; returns the bytes read.
Result<std::size_t> read_piece(const std::function<Result<std::size_t>(void*, std::size_t)>& read,
                               std::vector<std::uint8_t>& buffer) {
  // One read may give less than was asked, so reading goes on until the buffer is full. A short
  // count therefore means the data has ended, which is how `add_file` recognises a last piece.
  std::size_t done = 0;
  while (done < buffer.size()) {
    auto n = read(buffer.data() + done, buffer.size() - done);
    if (!n) return n;
    if (*n == 0) break;
    done += *n;
  }
  return done;
}

}  // namespace

// `out` is kept by reference and has to outlive the writer.
SevenZipWriter::SevenZipWriter(ArchiveOutputFile& out, const ArchiveWorkers& workers)
    : out_(out), pieces_(workers, workers.parallel() ? workers.threads + 1 : 1) {}

Status SevenZipWriter::add_file(const std::string& name, const SevenZipEntryTimes& times, std::uint64_t size_hint,
                                const std::function<Result<std::size_t>(void*, std::size_t)>& read) {
  // The hint need not be right. A hint of 5000 gives a 6144-byte dictionary and pieces of 18432
  // bytes, and a file that has grown since simply takes more pieces.
  const std::uint32_t dictionary = dictionary_size_for(size_hint);
  // Three dictionaries a piece, as xz's blocks: a file up to 8 MiB is one
  // piece, and so exactly one plain LZMA2 stream.
  const std::size_t piece_size = std::size_t{3} * dictionary;
  auto input = std::make_shared<std::vector<std::uint8_t>>(piece_size);
  auto first = read_piece(read, *input);
  if (!first) return std::unexpected(first.error());
  // What was read decides this, not the hint: an entry without data gets no stream, because the
  // header marks it as empty instead.
  if (*first == 0) {
    entries_.push_back(Entry{name, false, false, times});
    return {};
  }
  input->resize(*first);

  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, 6)) return fail(ErrorKind::Other, "7z LZMA2 preset is not available");
  options.dict_size = dictionary;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  Stream stream;
  if (lzma_ret code = lzma_properties_encode(&filters[0], &stream.lzma2_properties); code != LZMA_OK) {
    return encoder_failure(code);
  }
  // Pieces refer to their stream by index, since `streams_` may move its elements when later files
  // are added.
  const std::size_t index = streams_.size();
  streams_.push_back(stream);
  entries_.push_back(Entry{name, true, false, times});

  for (;;) {
    // One piece read ahead tells whether this one is the last.
    std::shared_ptr<std::vector<std::uint8_t>> next;
    // A piece that is not full has already met the end of the data. When a file ends exactly at a
    // piece's edge, the next read comes back empty and the full piece is the last one.
    if (input->size() == piece_size) {
      next = std::make_shared<std::vector<std::uint8_t>>(piece_size);
      auto n = read_piece(read, *next);
      if (!n) return std::unexpected(n.error());
      next->resize(*n);
      if (next->empty()) next.reset();
    }
    const bool last = !next;
    // Makes room by writing out the oldest piece, which may belong to an earlier file. This bounds
    // how many pieces are held in memory.
    if (pieces_.full()) {
      if (auto written = write_oldest_piece(); !written) return written;
    }
    // Both queues get their item together, so the front of `pending_` describes the piece
    // `take_oldest` returns. The task shares ownership of its input, which lives on after this
    // loop moves to the next piece.
    pending_.push_back(PieceOf{index, input->size()});
    pieces_.queue([input, dictionary, last] { return compress_lzma2_piece(*input, dictionary, last); });
    if (last) return {};
    input = std::move(next);
  }
}

Status SevenZipWriter::start() {
  const std::array<char, kSignatureHeaderSize> placeholder{};
  return out_.write(placeholder.data(), placeholder.size());
}

Status SevenZipWriter::add_folder(const std::string& name, const SevenZipEntryTimes& times) {
  entries_.push_back(Entry{name, false, true, times});
  return {};
}

Status SevenZipWriter::write_oldest_piece() {
  Result<PackedPiece> piece = pieces_.take_oldest();
  // Removed before the result is looked at, so that the two queues stay in step even when the
  // piece failed.
  const PieceOf of = pending_.front();
  pending_.pop_front();
  if (!piece) return std::unexpected(piece.error());
  Stream& stream = streams_[of.stream];
  // Pieces come back in file order, so the file's CRC can be extended piece by piece. Joining two
  // CRCs needs the length of the data behind the second one.
  stream.crc = combine_crc32(stream.crc, piece->crc, of.input_size);
  stream.unpacked_size += of.input_size;
  stream.packed_size += piece->bytes.size();
  return out_.write(piece->bytes.data(), piece->bytes.size());
}

// Needs the final sizes and CRCs, so every piece must have been written before. Streams carry no
// entry number: a reader hands them in order to the entries not marked as empty.
std::string SevenZipWriter::encode_header() const {
  HeaderBuffer h;
  h.byte(kHeader);
  if (!streams_.empty()) {
    h.byte(kMainStreamsInfo);
    h.byte(kPackInfo);
    // Position of the packed data, counted from the end of the signature header.
    h.number(0);
    h.number(streams_.size());
    h.byte(kSize);
    for (const auto& s : streams_) h.number(s.packed_size);
    h.byte(kEnd);

    h.byte(kUnPackInfo);
    h.byte(kFolder);
    h.number(streams_.size());
    h.byte(0);  // not external
    for (const auto& s : streams_) {
      h.number(1);   // one coder
      h.byte(0x21);  // id of 1 byte, simple coder, with properties
      h.byte(kLzma2MethodId);
      h.number(1);
      h.byte(s.lzma2_properties);
    }
    h.byte(kCodersUnPackSize);
    for (const auto& s : streams_) h.number(s.unpacked_size);
    h.byte(kEnd);

    // No stream counts are given, which by the format means one file per folder, whose size is the
    // folder's unpacked size.
    h.byte(kSubStreamsInfo);
    h.byte(kCrc);
    h.byte(1);  // all defined
    for (const auto& s : streams_) h.uint32(s.crc);
    h.byte(kEnd);
    h.byte(kEnd);
  }

  h.byte(kFilesInfo);
  h.number(entries_.size());
  std::vector<bool> empty_stream;
  std::vector<bool> empty_file;
  for (const auto& e : entries_) {
    empty_stream.push_back(!e.has_stream);
    // This field has bits only for entries without a stream. A file with data, a folder and an
    // empty file give 0, 1, 1 (0x60) above and 0, 1 (0x40) here.
    if (!e.has_stream) empty_file.push_back(!e.is_folder);
  }
  if (std::find(empty_stream.begin(), empty_stream.end(), true) != empty_stream.end()) {
    HeaderBuffer data;
    data.bits(empty_stream);
    h.property(kEmptyStream, data);
    if (std::find(empty_file.begin(), empty_file.end(), true) != empty_file.end()) {
      HeaderBuffer files;
      files.bits(empty_file);
      h.property(kEmptyFile, files);
    }
  }
  {
    HeaderBuffer names;
    names.byte(0);  // not external
    for (const auto& e : entries_) names.raw(utf16le_name(e.name));
    h.property(kName, names);
  }
  auto times = [&](std::uint8_t id, std::optional<timespec> SevenZipEntryTimes::*field) {
    std::vector<bool> defined;
    for (const auto& e : entries_) defined.push_back((e.times.*field).has_value());
    // A time that no entry has is left out altogether. If only some have it, a bit per entry tells
    // which, and values follow for those alone.
    if (std::find(defined.begin(), defined.end(), true) == defined.end()) return;
    HeaderBuffer data;
    const bool all = std::find(defined.begin(), defined.end(), false) == defined.end();
    data.byte(all ? 1 : 0);
    if (!all) data.bits(defined);
    data.byte(0);  // not external
    for (const auto& e : entries_) {
      if (e.times.*field) data.uint64(file_time(*(e.times.*field)));
    }
    h.property(id, data);
  };
  times(kCTime, &SevenZipEntryTimes::created);
  times(kATime, &SevenZipEntryTimes::accessed);
  times(kMTime, &SevenZipEntryTimes::modified);
  h.byte(kEnd);
  h.byte(kEnd);
  return h.bytes();
}

Status SevenZipWriter::finish() {
  while (!pieces_.empty()) {
    if (auto written = write_oldest_piece(); !written) return written;
  }
  const std::string header = encode_header();
  // Taken after the last piece and before the header is written. At position 1032 the offset
  // stored is 1000.
  const std::uint64_t header_offset = out_.position() - kSignatureHeaderSize;
  if (auto written = out_.write(header); !written) return written;

  HeaderBuffer tail;
  tail.uint64(header_offset);
  tail.uint64(header.size());
  tail.uint32(lzma_crc32(reinterpret_cast<const std::uint8_t*>(header.data()), header.size(), 0));
  HeaderBuffer start;
  start.raw(std::string("7z\xBC\xAF\x27\x1C", 6));
  start.byte(0);
  start.byte(4);
  // Covers the 20 bytes of `tail`, which hold the header's own CRC, so this one checksum vouches
  // for the whole chain.
  start.uint32(lzma_crc32(reinterpret_cast<const std::uint8_t*>(tail.bytes().data()), tail.bytes().size(), 0));
  start.raw(tail.bytes());
  // Comes last, so an archive that was broken off still begins with zeros and is not recognised as
  // 7z.
  return out_.write_at(0, start.bytes().data(), start.bytes().size());
}

}  // namespace quillmere
