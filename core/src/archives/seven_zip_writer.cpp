#include "archives/seven_zip_writer.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace quillmere {
namespace {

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

std::uint64_t file_time(const timespec& time) {
  const std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + static_cast<std::int64_t>(kFileTimeEpochOffset);
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 10000000ull + static_cast<std::uint64_t>(time.tv_nsec / 100);
}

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
    if (size <= (std::uint64_t{1} << n)) return 1u << n;
    if (size <= (std::uint64_t{3} << (n - 1))) return 3u << (n - 1);
  }
  return 8u << 20;
}

}  // namespace

Status SevenZipWriter::start() {
  const std::array<char, kSignatureHeaderSize> placeholder{};
  return out_.write(placeholder.data(), placeholder.size());
}

Status SevenZipWriter::add_folder(const std::string& name, const SevenZipEntryTimes& times) {
  entries_.push_back(Entry{name, false, true, times});
  return {};
}

Status SevenZipWriter::add_file(const std::string& name, const SevenZipEntryTimes& times, std::uint64_t size_hint,
                                const std::function<Result<std::size_t>(void*, std::size_t)>& read) {
  std::vector<std::uint8_t> input(kBufferSize);
  auto first = read(input.data(), input.size());
  if (!first) return std::unexpected(first.error());
  if (*first == 0) {
    entries_.push_back(Entry{name, false, false, times});
    return {};
  }

  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, 6)) return fail(ErrorKind::Other, "7z LZMA2 preset is not available");
  options.dict_size = dictionary_size_for(size_hint);
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  Stream stream;
  if (lzma_ret code = lzma_properties_encode(&filters[0], &stream.lzma2_properties); code != LZMA_OK) {
    return encoder_failure(code);
  }
  lzma_stream encoder = LZMA_STREAM_INIT;
  if (lzma_ret code = lzma_raw_encoder(&encoder, filters); code != LZMA_OK) return encoder_failure(code);
  struct EncoderEnd {
    lzma_stream* s;
    ~EncoderEnd() { lzma_end(s); }
  } end_encoder{&encoder};

  std::vector<std::uint8_t> output(kBufferSize);
  std::size_t available = *first;
  bool at_end = false;
  for (;;) {
    if (encoder.avail_in == 0 && !at_end) {
      if (available == 0) {
        auto n = read(input.data(), input.size());
        if (!n) return std::unexpected(n.error());
        available = *n;
        if (available == 0) at_end = true;
      }
      if (available > 0) {
        stream.crc = lzma_crc32(input.data(), available, stream.crc);
        stream.unpacked_size += available;
        encoder.next_in = input.data();
        encoder.avail_in = available;
        available = 0;
      }
    }
    encoder.next_out = output.data();
    encoder.avail_out = output.size();
    const lzma_ret code = lzma_code(&encoder, at_end ? LZMA_FINISH : LZMA_RUN);
    if (code != LZMA_OK && code != LZMA_STREAM_END) return encoder_failure(code);
    const std::size_t produced = output.size() - encoder.avail_out;
    if (auto written = out_.write(output.data(), produced); !written) return written;
    stream.packed_size += produced;
    if (code == LZMA_STREAM_END) break;
  }
  streams_.push_back(stream);
  entries_.push_back(Entry{name, true, false, times});
  return {};
}

std::string SevenZipWriter::encode_header() const {
  HeaderBuffer h;
  h.byte(kHeader);
  if (!streams_.empty()) {
    h.byte(kMainStreamsInfo);
    h.byte(kPackInfo);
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
      h.number(1);     // one coder
      h.byte(0x21);    // id of 1 byte, simple coder, with properties
      h.byte(kLzma2MethodId);
      h.number(1);
      h.byte(s.lzma2_properties);
    }
    h.byte(kCodersUnPackSize);
    for (const auto& s : streams_) h.number(s.unpacked_size);
    h.byte(kEnd);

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
  const std::string header = encode_header();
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
  start.uint32(lzma_crc32(reinterpret_cast<const std::uint8_t*>(tail.bytes().data()), tail.bytes().size(), 0));
  start.raw(tail.bytes());
  return out_.write_at(0, start.bytes().data(), start.bytes().size());
}

}  // namespace quillmere
