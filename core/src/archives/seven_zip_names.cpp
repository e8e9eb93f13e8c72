/*
 * Parses the header of a 7z archive into its entry names and, where the packing is simple enough,
 * the place of each folder's data. `parse_header` checks the signature, loads the header, unwraps
 * packed headers and hands the sections to the `read_*` functions, which share one forward-moving
 * `ByteReader`. The result is a `StreamsInfo` for the packed data and a `FilesInfo` for the
 * entries. `read_header` then holds the two against each other and the file's size before either
 * public function uses them. A failed read travels up as an `IoError`, and no partial result is
 * returned.
 */
#include "archives/seven_zip_names.h"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "archives/seven_zip_lzma_decoder.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

// Positions stored in the archive count from the end of this block, so it is added to each of them
// before reading.
constexpr std::size_t kSignatureHeaderSize = 32;
// A header naming a million files stays far below this.
constexpr std::uint64_t kMaxHeaderSize = 256ull << 20;
// Packed headers may nest: four are unwrapped, and a fifth ends the parse, so a chain of them
// cannot go on without end.
constexpr int kMaxEncodedDepth = 4;

enum : std::uint8_t {
  kEnd = 0x00,
  kHeader = 0x01,
  kArchiveProperties = 0x02,
  kAdditionalStreamsInfo = 0x03,
  kMainStreamsInfo = 0x04,
  kFilesInfo = 0x05,
  kPackInfo = 0x06,
  kUnPackInfo = 0x07,
  kSubStreamsInfo = 0x08,
  kSize = 0x09,
  kCrc = 0x0A,
  kFolder = 0x0B,
  kCodersUnPackSize = 0x0C,
  kNumUnPackStream = 0x0D,
  kEmptyStream = 0x0E,
  kName = 0x11,
  kEncodedHeader = 0x17,
};

// Errors of the 7z reader are kind Other, with its own text.
std::unexpected<IoError> bad_header() { return fail(ErrorKind::Other, "7z archive header is damaged"); }
// Used for a header whose coders this code does not decode, as opposed to one whose bytes
// contradict themselves.
std::unexpected<IoError> unsupported_header() {
  return fail(ErrorKind::Other, "7z archive header is packed in a way that is not supported");
}

// A cursor over bytes it does not own: each read shortens the view from the front, and a read past
// the end gives `bad_header` without moving. Pieces from `take` point into the same buffer, so
// that buffer must outlive both.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  Result<std::uint8_t> byte() {
    if (bytes_.empty()) return bad_header();
    const std::uint8_t value = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return value;
  }
  Result<std::span<const std::uint8_t>> take(std::uint64_t size) {
    // Compared as 64-bit numbers before the casts below, so a huge size cannot be cut down to one
    // that fits.
    if (size > bytes_.size()) return bad_header();
    auto piece = bytes_.first(static_cast<std::size_t>(size));
    bytes_ = bytes_.subspan(static_cast<std::size_t>(size));
    return piece;
  }
  // The 7z variable-length number.
  Result<std::uint64_t> number() {
    auto first = byte();
    if (!first) return std::unexpected(first.error());
    std::uint8_t mask = 0x80;
    std::uint64_t value = 0;
    // Each leading one bit of the first byte stands for one more byte, lowest first; the bits
    // below the first zero become the highest part. For 0x81 0x02, the first round stores 2, the
    // second finds the zero at 0x40 and adds 1 << 8, giving 258. With 0xFF, eight whole bytes
    // follow.
    for (int i = 0; i < 8; ++i) {
      if ((*first & mask) == 0) {
        const std::uint64_t high = *first & (mask - 1u);
        return value | (high << (8 * i));
      }
      auto next = byte();
      if (!next) return std::unexpected(next.error());
      value |= static_cast<std::uint64_t>(*next) << (8 * i);
      mask >>= 1;
    }
    return value;
  }
  // A count that must fit in what is left (each item takes a byte at least).
  Result<std::uint64_t> count() {
    // Callers size vectors and loops by this value, so a few bytes claiming billions of items fail
    // here and not in an allocation.
    auto value = number();
    if (value && *value > bytes_.size()) return bad_header();
    return value;
  }
  std::size_t left() const { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// `count` CRCs, each one there or not.
Result<std::vector<std::optional<std::uint32_t>>> read_digests(ByteReader& in, std::uint64_t count) {
  // A nonzero byte says that each item has a CRC and no bit field follows; zero says that a bit
  // field comes first.
  auto all = in.byte();
  if (!all) return std::unexpected(all.error());
  // Even the shortest form spends one bit per item, which bounds the vector about to be allocated.
  if (count > in.left() * 8) return bad_header();
  std::vector<bool> defined(static_cast<std::size_t>(count), true);
  if (*all == 0) {
    auto bits = in.take((count + 7) / 8);
    if (!bits) return std::unexpected(bits.error());
    // The most significant bit comes first: item 10 is bit 0x80 >> 2 = 0x20 of byte 1.
    for (std::uint64_t i = 0; i < count; ++i) defined[i] = ((*bits)[i / 8] & (0x80 >> (i % 8))) != 0;
  }
  std::vector<std::optional<std::uint32_t>> crcs(defined.size());
  for (std::size_t i = 0; i < defined.size(); ++i) {
    if (!defined[i]) continue;
    auto bytes = in.take(4);
    if (!bytes) return std::unexpected(bytes.error());
    // Stored lowest byte first: 78 56 34 12 gives 0x12345678.
    crcs[i] = static_cast<std::uint32_t>((*bytes)[0]) | static_cast<std::uint32_t>((*bytes)[1]) << 8 |
              static_cast<std::uint32_t>((*bytes)[2]) << 16 | static_cast<std::uint32_t>((*bytes)[3]) << 24;
  }
  return crcs;
}

// The CRCs are dropped, but they have to be parsed to know how many bytes they take, which depends
// on the bit field.
Status skip_digests(ByteReader& in, std::uint64_t count) {
  auto crcs = read_digests(in, count);
  if (!crcs) return std::unexpected(crcs.error());
  return {};
}

// The bit field of `count` flags, most significant bit first.
Result<std::vector<bool>> read_bits(std::span<const std::uint8_t> data, std::uint64_t count) {
  if (count > data.size() * 8) return bad_header();
  std::vector<bool> bits(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (data[i / 8] & (0x80 >> (i % 8))) != 0;
  return bits;
}

// One packing step of a folder. The stream counts tell where its inputs and outputs lie in the
// folder's numbering: they start after those of the coders before it.
struct Coder {
  std::vector<std::uint8_t> id;
  std::vector<std::uint8_t> properties;
  std::uint64_t in_streams = 1;
  std::uint64_t out_streams = 1;
};

const std::vector<std::uint8_t> kCopyId{0x00};
const std::vector<std::uint8_t> kLzmaId{0x03, 0x01, 0x01};
const std::vector<std::uint8_t> kLzma2Id{0x21};

bool is_aes(const Coder& coder) { return coder.id == std::vector<std::uint8_t>{0x06, 0xF1, 0x07, 0x01}; }

// A chain or graph of coders whose final output is the data of `substreams` files laid end to end.
// `unpack_sizes` is indexed by output number and holds the intermediate outputs too, so the
// folder's own size has to be picked out by `folder_unpacked_size`.
struct Folder {
  std::vector<Coder> coders;
  std::vector<std::uint64_t> unpack_sizes;
  bool one_coder = false;  // one coder of one packed stream in and one out
  // The coders' streams are numbered across the folder, inputs and outputs
  // apart: each bound pair feeds an output into an input; the inputs left
  // are fed by the packed streams, in this order.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> bound;  // (input, output)
  std::vector<std::uint64_t> packed_inputs;
  std::optional<std::uint32_t> crc;
  std::uint64_t substreams = 1;
  std::vector<std::uint64_t> substream_sizes;  // all but the last, whose size is what is left
  std::vector<std::optional<std::uint32_t>> substream_crcs;
};

// `pack_sizes` is one flat list for the whole archive: the folders take their packed streams from
// it in order, as many each as they have `packed_inputs`. Without `has_substreams`, a folder
// counts as one file.
struct StreamsInfo {
  std::uint64_t pack_position = 0;
  std::vector<std::uint64_t> pack_sizes;
  std::vector<Folder> folders;
  bool has_substreams = false;
};

Status read_pack_info(ByteReader& in, StreamsInfo& info) {
  auto position = in.number();
  // A failed `position` is passed on as the error of `streams`, so one test covers both reads.
  auto streams = position ? in.count() : position;
  if (!streams) return std::unexpected(streams.error());
  info.pack_position = *position;
  for (;;) {
    auto id = in.number();
    if (!id) return std::unexpected(id.error());
    if (*id == kEnd) return {};
    if (*id == kSize) {
      for (std::uint64_t i = 0; i < *streams; ++i) {
        auto size = in.number();
        if (!size) return std::unexpected(size.error());
        info.pack_sizes.push_back(*size);
      }
    } else if (*id == kCrc) {
      // CRCs of the packed streams are not kept; the reader still has to move past them to reach
      // the next id.
      if (auto skipped = skip_digests(in, *streams); !skipped) return skipped;
    } else {
      return bad_header();
    }
  }
}

// Reads the coders first, then how they are wired. The number of outputs goes back through
// `out_streams`, because the sizes of those outputs are stored later, after the last folder's
// description.
Status read_folder(ByteReader& in, Folder& folder, std::uint64_t& out_streams) {
  auto coders = in.count();
  if (!coders) return std::unexpected(coders.error());
  std::uint64_t in_streams = 0;
  out_streams = 0;
  for (std::uint64_t c = 0; c < *coders; ++c) {
    auto flags = in.byte();
    if (!flags) return std::unexpected(flags.error());
    // The low four bits are the id's length, 0x10 announces stream counts and 0x20 properties. A
    // flag byte of 0x23 means a three-byte id with properties and the default of one stream in and
    // one out.
    auto id = in.take(*flags & 0x0F);
    if (!id) return std::unexpected(id.error());
    Coder coder;
    coder.id.assign(id->begin(), id->end());
    std::uint64_t ins = 1;
    std::uint64_t outs = 1;
    if ((*flags & 0x10) != 0) {
      auto a = in.count();
      auto b = a ? in.count() : a;
      if (!b) return std::unexpected(b.error());
      ins = *a;
      outs = *b;
    }
    if ((*flags & 0x20) != 0) {
      auto size = in.number();
      auto properties = size ? in.take(*size) : Result<std::span<const std::uint8_t>>(std::unexpected(size.error()));
      if (!properties) return std::unexpected(properties.error());
      coder.properties.assign(properties->begin(), properties->end());
    }
    coder.in_streams = ins;
    coder.out_streams = outs;
    in_streams += ins;
    out_streams += outs;
    folder.coders.push_back(std::move(coder));
  }
  // Bounds the loops and lists below by the bytes at hand. Refusing zero outputs also keeps
  // `out_streams - 1` from wrapping.
  if (out_streams == 0 || in_streams > in.left() || out_streams > in.left()) return bad_header();
  // One output is the folder's result, and each of the others feeds a coder's input, hence one
  // pair fewer than outputs.
  for (std::uint64_t pair = 0; pair + 1 < out_streams; ++pair) {
    auto a = in.number();
    auto b = a ? in.number() : a;
    if (!b) return std::unexpected(b.error());
    // Later code uses the output number as an index into `unpack_sizes` without another test.
    if (*a >= in_streams || *b >= out_streams) return bad_header();
    folder.bound.emplace_back(*a, *b);
  }
  // Must come before the subtraction below, which would wrap to a huge count. Two coders of one
  // stream in and out have one bound pair and leave 2 - 1 = 1 packed input.
  if (in_streams < out_streams - 1) return bad_header();
  const std::uint64_t packed = in_streams - (out_streams - 1);
  folder.one_coder = *coders == 1 && in_streams == 1 && out_streams == 1;
  if (packed > 1) {
    for (std::uint64_t i = 0; i < packed; ++i) {
      auto index = in.number();
      if (!index) return std::unexpected(index.error());
      if (*index >= in_streams) return bad_header();
      folder.packed_inputs.push_back(*index);
    }
  } else if (packed == 1) {
    // The index of a lone packed stream is not stored, so it is worked out as the first input no
    // pair names. There is one pair fewer than inputs here, so the search finds one.
    for (std::uint64_t input = 0; input < in_streams; ++input) {
      const bool is_bound = std::any_of(folder.bound.begin(), folder.bound.end(),
                                        [&](const auto& pair) { return pair.first == input; });
      if (!is_bound) {
        folder.packed_inputs.push_back(input);
        break;
      }
    }
  }
  return {};
}

Status read_unpack_info(ByteReader& in, StreamsInfo& info) {
  auto id = in.number();
  if (!id) return std::unexpected(id.error());
  if (*id != kFolder) return bad_header();
  auto folders = in.count();
  auto external = folders ? in.byte() : Result<std::uint8_t>(std::unexpected(folders.error()));
  if (!external) return std::unexpected(external.error());
  // A nonzero byte would mean that the folder descriptions lie elsewhere, which is refused.
  if (*external != 0) return bad_header();
  std::vector<std::uint64_t> outs(static_cast<std::size_t>(*folders));
  info.folders.resize(static_cast<std::size_t>(*folders));
  for (std::size_t f = 0; f < info.folders.size(); ++f) {
    if (auto read = read_folder(in, info.folders[f], outs[f]); !read) return read;
  }
  auto sizes = in.number();
  if (!sizes) return std::unexpected(sizes.error());
  if (*sizes != kCodersUnPackSize) return bad_header();
  // The sizes follow in folder order, one for each output, so `outs` from the first pass is needed
  // to deal them out.
  for (std::size_t f = 0; f < info.folders.size(); ++f) {
    for (std::uint64_t o = 0; o < outs[f]; ++o) {
      auto size = in.number();
      if (!size) return std::unexpected(size.error());
      info.folders[f].unpack_sizes.push_back(*size);
    }
  }
  for (;;) {
    auto next = in.number();
    if (!next) return std::unexpected(next.error());
    if (*next == kEnd) return {};
    if (*next != kCrc) return bad_header();
    auto crcs = read_digests(in, info.folders.size());
    if (!crcs) return std::unexpected(crcs.error());
    for (std::size_t f = 0; f < info.folders.size(); ++f) info.folders[f].crc = (*crcs)[f];
  }
}

// Fills in the folders already in `info`, so the unpack info has to be read before this section.
// Each part is optional: with no stream counts a folder keeps its default of one, and `id` then
// already holds the next part's id.
Status read_substreams_info(ByteReader& in, StreamsInfo& info) {
  info.has_substreams = true;
  auto id = in.number();
  if (!id) return std::unexpected(id.error());
  if (*id == kNumUnPackStream) {
    for (Folder& folder : info.folders) {
      auto value = in.count();
      if (!value) return std::unexpected(value.error());
      folder.substreams = *value;
    }
    id = in.number();
    if (!id) return std::unexpected(id.error());
  }
  if (*id == kSize) {
    for (Folder& folder : info.folders) {
      // Starts at 1 because the last size is not stored: a folder of three files lists two sizes,
      // a folder of one or none lists nothing.
      for (std::uint64_t i = 1; i < folder.substreams; ++i) {
        auto size = in.number();
        if (!size) return std::unexpected(size.error());
        folder.substream_sizes.push_back(*size);
      }
    }
    id = in.number();
    if (!id) return std::unexpected(id.error());
  }
  // A folder of one stream with the folder's own checksum has none listed.
  std::uint64_t listed = 0;
  // Must count by the same rule as the loop that deals the CRCs out below. Folders of one file
  // with a CRC, three files, and one file without a CRC list 0 + 3 + 1 = 4.
  for (const Folder& folder : info.folders) {
    if (folder.substreams != 1 || !folder.crc) listed += folder.substreams;
  }
  while (*id != kEnd) {
    if (*id != kCrc) return bad_header();
    auto crcs = read_digests(in, listed);
    if (!crcs) return std::unexpected(crcs.error());
    std::size_t next = 0;
    for (Folder& folder : info.folders) {
      // A repeated CRC part replaces the earlier values, so the list cannot grow past the number
      // of streams.
      folder.substream_crcs.clear();
      // Takes the folder's CRC without advancing `next`, since this folder was left out of
      // `listed`.
      if (folder.substreams == 1 && folder.crc) {
        folder.substream_crcs.push_back(folder.crc);
        continue;
      }
      for (std::uint64_t i = 0; i < folder.substreams; ++i) folder.substream_crcs.push_back((*crcs)[next++]);
    }
    id = in.number();
    if (!id) return std::unexpected(id.error());
  }
  return {};
}

// Runs each section's reader on the same `info` until the end id. An unknown id is an error, not
// something to skip, because the sections here carry no length to skip by.
Result<StreamsInfo> read_streams_info(ByteReader& in) {
  StreamsInfo info;
  for (;;) {
    auto id = in.number();
    if (!id) return std::unexpected(id.error());
    Status read;
    if (*id == kEnd) return info;
    if (*id == kPackInfo) {
      read = read_pack_info(in, info);
    } else if (*id == kUnPackInfo) {
      read = read_unpack_info(in, info);
    } else if (*id == kSubStreamsInfo) {
      read = read_substreams_info(in, info);
    } else {
      return bad_header();
    }
    if (!read) return std::unexpected(read.error());
  }
}

// The reader sets up each LZMA decoder with the dictionary its coder names,
// up to 4 GiB, before any data is read. A real writer never asks for more
// than the data it packs (7-Zip shrinks the dictionary to small inputs), so
// a folder asking for more than that, and more than 64 MiB, is refused.
Status check_dictionaries(const StreamsInfo& info) {
  constexpr std::uint64_t kAlwaysAllowed = 64ull << 20;
  for (const Folder& folder : info.folders) {
    std::uint64_t unpacked = 0;
    // The largest of the outputs is the yardstick, so a coder in the middle of a chain is also
    // measured against the folder's biggest stream.
    for (std::uint64_t size : folder.unpack_sizes) unpacked = std::max(unpacked, size);
    for (const Coder& coder : folder.coders) {
      std::uint64_t dictionary = 0;
      if (coder.id == std::vector<std::uint8_t>{0x03, 0x01, 0x01} && coder.properties.size() >= 5) {
        // Bytes 1 to 4 of the LZMA properties hold the dictionary size, lowest byte first: 00 00
        // 00 01 is 16 MiB.
        for (int i = 4; i >= 1; --i) dictionary = (dictionary << 8) | coder.properties[static_cast<std::size_t>(i)];
      } else if (coder.id == std::vector<std::uint8_t>{0x21} && !coder.properties.empty()) {
        const unsigned p = coder.properties[0];
        // LZMA2 packs the size into one byte as 2 or 3 times a power of two: 24 gives 2 << 23 = 16
        // MiB, 25 gives 3 << 23 = 24 MiB. From 40 on the shift is not used and the size is 4 GiB
        // less one byte.
        dictionary = p >= 40 ? 0xFFFFFFFFull : (std::uint64_t{2} | (p & 1u)) << (p / 2 + 11);
      }
      // Both tests must hold: 1 GiB for 10 MiB of data is refused, while 64 MiB passes even for a
      // single kilobyte.
      if (dictionary > kAlwaysAllowed && dictionary > unpacked) {
        return fail(ErrorKind::Other, "7z archive asks for a dictionary larger than its data");
      }
    }
  }
  return {};
}

// The most bytes one packed byte of LZMA or LZMA2 data can give. The range
// decoder narrows its range by at least 2048/2017 for every bit it decodes
// (a bit's probability stays within 31/2048 and 2017/2048) and widens it by
// 256 for every byte it takes in, so a byte pays for at most
// 8 / log2(2048/2017) = 363.6 bits; the most one run of bits gives is a
// repeated match of 273 bytes for 14 bits. That is 7,090 bytes a byte (xz
// reaches 7,086 on zeros); LZMA2's chunk headers only lower it.
constexpr std::uint64_t kLzmaMostBytesPerPackedByte = 7200;

bool lzma_could_give(std::uint64_t packed, std::uint64_t unpacked) {
  // Above this the product below could overflow, and such a size is let through as unbounded.
  // Otherwise one byte is added as slack: 10 packed bytes may give up to 11 * 7200 = 79,200.
  if (packed >= UINT64_MAX / kLzmaMostBytesPerPackedByte - 1) return true;
  return unpacked <= (packed + 1) * kLzmaMostBytesPerPackedByte;
}

// A span of the file the header places something in.
struct FileSpan {
  std::uint64_t start = 0;
  std::uint64_t size = 0;
};

bool overlap(const FileSpan& a, const FileSpan& b) {
  // Spans that merely touch do not overlap: 100 bytes at 32 end where a span at 132 starts. The
  // sums must not wrap, so callers check both spans against the file first.
  return a.size != 0 && b.size != 0 && a.start < b.start + b.size && b.start < a.start + a.size;
}

// The size one input of a folder's coder takes in: a packed stream's, or the
// output of the coder bound to it.
std::optional<std::uint64_t> input_size(const Folder& folder, std::span<const std::uint64_t> pack_sizes,
                                        std::uint64_t input) {
  // The k-th packed input reads the k-th packed stream, whatever its input number is. `pack_sizes`
  // must therefore be cut to this folder's streams and be as long as `packed_inputs`.
  for (std::size_t k = 0; k < folder.packed_inputs.size(); ++k) {
    if (folder.packed_inputs[k] == input) return pack_sizes[k];
  }
  for (const auto& [bound_input, output] : folder.bound) {
    if (bound_input == input) return folder.unpack_sizes[static_cast<std::size_t>(output)];
  }
  return std::nullopt;
}

// The folder's unpacked size: that of the one output no coder takes in.
std::optional<std::uint64_t> folder_unpacked_size(const Folder& folder) {
  std::optional<std::uint64_t> size;
  for (std::size_t output = 0; output < folder.unpack_sizes.size(); ++output) {
    const bool is_bound = std::any_of(folder.bound.begin(), folder.bound.end(),
                                      [&](const auto& pair) { return pair.second == output; });
    if (is_bound) continue;
    // A second free output leaves no single result to call the folder's size, so there is no
    // answer, just as when there are no outputs.
    if (size) return std::nullopt;
    size = folder.unpack_sizes[output];
  }
  return size;
}

// What the header says of the data adds up, checked before a byte is
// written: the packed streams lie inside the file, one after another, clear
// of the headers; no coder gives more than its input could (stored data its
// own size, LZMA data its bound); the files' streams cut each folder's data
// exactly; and the files with data take the streams one to one. Otherwise a
// file's data would land in another file, or nowhere.
Status check_streams_match_files(const StreamsInfo& info, const std::vector<bool>& empty_stream,
                                 const RandomAccessSource& archive, std::span<const FileSpan> headers) {
  const FileSpan packed{kSignatureHeaderSize + info.pack_position, 0};
  // The sum is smaller than one of its parts only when it wrapped round 64 bits.
  if (packed.start < info.pack_position) return bad_header();
  FileSpan data = packed;
  for (std::uint64_t size : info.pack_sizes) {
    if (size > UINT64_MAX - data.size) return bad_header();
    data.size += size;
  }
  if (data.size > UINT64_MAX - data.start || !archive.contains(data.start, data.size)) return bad_header();
  for (const FileSpan& header : headers) {
    if (overlap(data, header)) return bad_header();
  }
  std::size_t next_pack = 0;
  std::uint64_t streams = 0;
  for (const Folder& folder : info.folders) {
    // Tested before the subspan, which requires that the streams are there. `next_pack` never
    // passes the list's end, so the subtraction cannot wrap.
    if (folder.packed_inputs.size() > info.pack_sizes.size() - next_pack) return bad_header();
    const auto pack_sizes = std::span(info.pack_sizes).subspan(next_pack, folder.packed_inputs.size());
    next_pack += folder.packed_inputs.size();
    std::uint64_t first_input = 0;
    std::uint64_t first_output = 0;
    for (const Coder& coder : folder.coders) {
      // The size rules are known just for these three one-stream coders. Others are passed over
      // here, but their stream counts still move the numbering on below.
      if (coder.in_streams == 1 && coder.out_streams == 1 &&
          (coder.id == kCopyId || coder.id == kLzmaId || coder.id == kLzma2Id)) {
        const auto in = input_size(folder, pack_sizes, first_input);
        if (!in) return bad_header();
        const std::uint64_t out = folder.unpack_sizes[static_cast<std::size_t>(first_output)];
        // Stored data must come out exactly as long as it went in, while LZMA data may be anything
        // up to its bound.
        if (coder.id == kCopyId ? out != *in : !lzma_could_give(*in, out)) return bad_header();
      }
      first_input += coder.in_streams;
      first_output += coder.out_streams;
    }
    const auto unpacked = folder_unpacked_size(folder);
    if (!unpacked) return bad_header();
    const std::uint64_t substreams = info.has_substreams ? folder.substreams : 1;
    std::uint64_t listed = 0;
    for (std::uint64_t size : folder.substream_sizes) {
      // Compared with what is left, not by summing first, so sizes near the 64-bit limit cannot
      // wrap to a small total.
      if (size > *unpacked - listed) return bad_header();
      listed += size;
    }
    if (folder.substream_sizes.size() != (substreams > 1 ? substreams - 1 : 0)) return bad_header();
    // A folder of no streams holds no data either.
    if (substreams == 0 && *unpacked != 0) return bad_header();
    streams += substreams;
  }
  // A packed stream that no folder takes in would leave the count of data and its users apart, so
  // leftovers are refused too.
  if (next_pack != info.pack_sizes.size()) return bad_header();
  const auto with_data = static_cast<std::uint64_t>(std::count(empty_stream.begin(), empty_stream.end(), false));
  if (streams != with_data) return bad_header();
  return {};
}

// Decodes the packed header a kEncodedHeader points to.
Result<std::vector<std::uint8_t>> decode_header(const RandomAccessSource& archive, const StreamsInfo& info) {
  for (const Folder& folder : info.folders) {
    for (const Coder& coder : folder.coders) {
      // Looked for before the shape check, because an encrypted header may have several coders and
      // would otherwise be reported as unsupported.
      if (is_aes(coder)) return fail(ErrorKind::Other, "7z archive is encrypted and no password was given");
    }
  }
  if (info.folders.size() != 1 || info.pack_sizes.size() != 1 || info.folders[0].coders.size() != 1 ||
      info.folders[0].unpack_sizes.size() != 1) {
    return unsupported_header();
  }
  const Coder& coder = info.folders[0].coders[0];
  const std::uint64_t packed_size = info.pack_sizes[0];
  const std::uint64_t unpacked_size = info.folders[0].unpack_sizes[0];
  const std::uint64_t at = kSignatureHeaderSize + info.pack_position;
  // The size limits come before the buffer is allocated, and the first test catches a position
  // that wrapped.
  if (at < info.pack_position || packed_size > kMaxHeaderSize || unpacked_size > kMaxHeaderSize ||
      !archive.contains(at, packed_size)) {
    return bad_header();
  }
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(packed_size));
  if (auto read = archive.read_at(at, packed); !read) return std::unexpected(read.error());
  if (coder.id == std::vector<std::uint8_t>{0x00}) {
    if (packed_size != unpacked_size) return bad_header();
    return packed;
  }
  lzma_vli filter_id = LZMA_VLI_UNKNOWN;
  if (coder.id == std::vector<std::uint8_t>{0x03, 0x01, 0x01}) {
    filter_id = LZMA_FILTER_LZMA1;
  } else if (coder.id == std::vector<std::uint8_t>{0x21}) {
    filter_id = LZMA_FILTER_LZMA2;
  } else {
    return unsupported_header();
  }
  // A header claiming a huge dictionary gets one the size of the header.
  lzma_stream stream;
  if (start_7z_lzma_decoder(stream, filter_id, coder.properties, unpacked_size) != LZMA_OK) return bad_header();
  // The output grows with what the stream really yields: a few packed bytes
  // declaring a huge header take no more memory than they decode to.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::min<std::uint64_t>(unpacked_size, 1u << 20)));
  stream.next_in = packed.data();
  stream.avail_in = packed.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  lzma_ret status = LZMA_OK;
  // Each round fills the buffer and then doubles it, up to the declared size: a header of 3 MiB
  // goes through 1, 2 and 3 MiB. Room left in the buffer means that the input ran out or the
  // stream ended.
  for (;;) {
    status = lzma_code(&stream, LZMA_RUN);
    if (status != LZMA_OK || stream.avail_out > 0) break;
    if (out.size() == unpacked_size) break;
    const std::size_t done = out.size();
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(unpacked_size, std::uint64_t{done} * 2)));
    // `resize` may move the buffer, so the output pointer is set again from the new start, past
    // the bytes already written.
    stream.next_out = out.data() + done;
    stream.avail_out = out.size() - done;
  }
  // A raw LZMA stream need not carry an end marker, so LZMA_OK counts as success as long as the
  // output is exactly full.
  const bool whole =
      out.size() == unpacked_size && stream.avail_out == 0 && (status == LZMA_OK || status == LZMA_STREAM_END);
  lzma_end(&stream);
  if (!whole) return bad_header();
  return out;
}

// Turns the name block, zero-terminated UTF-16 in little-endian order, into one UTF-8 string per
// entry. Broken surrogates become U+FFFD and do not fail the archive, but a block with too few or
// too many names does.
Result<std::vector<std::string>> read_names(std::span<const std::uint8_t> data, std::uint64_t files) {
  ByteReader in(data);
  auto external = in.byte();
  if (!external) return std::unexpected(external.error());
  if (*external != 0) return bad_header();
  std::vector<std::string> names;
  std::string name;
  std::uint32_t high = 0;  // a high surrogate waiting for its pair, else 0
  while (names.size() < files) {
    auto units = in.take(2);
    if (!units) return std::unexpected(units.error());
    const std::uint32_t unit = (*units)[0] | (static_cast<std::uint32_t>((*units)[1]) << 8);
    // The waiting high surrogate got no partner: it is written as U+FFFD first, then the current
    // unit is handled as usual, be it a terminator, a letter or another high surrogate.
    if (high != 0 && (unit < 0xDC00 || unit > 0xDFFF)) {
      append_utf8(name, 0xFFFD);
      high = 0;
    }
    if (unit == 0) {
      names.push_back(std::move(name));
      name.clear();
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      high = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low surrogate with nothing
      // waiting is replaced.
      append_utf8(name, high != 0 ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD);
      high = 0;
    } else {
      append_utf8(name, unit);
    }
  }
  // One name per file, no more: the names are taken one to one with the
  // entries, and a name left over would shift them.
  if (in.left() != 0) return bad_header();
  return names;
}

// The two lists run in parallel and both have one item for each entry, even where the archive
// stores no names or flags.
struct FilesInfo {
  std::vector<std::string> names;
  std::vector<bool> empty_stream;  // per entry: true for one without data
};

Result<FilesInfo> read_files_info(ByteReader& in) {
  auto files = in.count();
  if (!files) return std::unexpected(files.error());
  std::optional<std::vector<std::string>> names;
  // Without an empty-stream property, each entry is taken to have data.
  std::vector<bool> empty_stream(static_cast<std::size_t>(*files), false);
  for (;;) {
    auto type = in.number();
    if (!type) return std::unexpected(type.error());
    if (*type == kEnd) break;
    auto size = in.number();
    // The whole property is cut out before its type is looked at. Types not handled below are
    // thereby skipped, and a handled one cannot read into its neighbour.
    auto data = size ? in.take(*size) : Result<std::span<const std::uint8_t>>(std::unexpected(size.error()));
    if (!data) return std::unexpected(data.error());
    if (*type == kName) {
      auto read = read_names(*data, *files);
      if (!read) return std::unexpected(read.error());
      names = std::move(*read);
    } else if (*type == kEmptyStream) {
      auto bits = read_bits(*data, *files);
      if (!bits) return std::unexpected(bits.error());
      empty_stream = std::move(*bits);
    }
  }
  // An archive without names still gives one empty name per entry, so the count stays right.
  if (!names) names.emplace(static_cast<std::size_t>(*files));
  return FilesInfo{std::move(*names), std::move(empty_stream)};
}

struct ParsedHeader {
  StreamsInfo main;
  FilesInfo files;
};


// Also records in `headers` where each header lies in the file, packed ones included, so that the
// caller can check that the files' data does not run into them.
Result<ParsedHeader> parse_header(const RandomAccessSource& archive, std::vector<FileSpan>& headers) {
  std::array<std::uint8_t, kSignatureHeaderSize> start{};
  if (!archive.contains(0, start.size()) || !archive.read_at(0, start) ||
      std::memcmp(start.data(), "7z\xBC\xAF\x27\x1C", 6) != 0) {
    return fail(ErrorKind::Other, "not a 7z archive");
  }
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  // Both numbers are stored lowest byte first, the offset in bytes 12 to 19 and the size in 20 to
  // 27, so they are put together from the last byte down.
  for (int i = 7; i >= 0; --i) offset = (offset << 8) | start[12 + i];
  for (int i = 7; i >= 0; --i) size = (size << 8) | start[20 + i];
  // A header size of zero is an archive without entries, which is a success with empty lists.
  if (size == 0) return ParsedHeader{};
  // The offset is held to the file's size first, so that adding the signature block to it does not
  // wrap.
  if (size > kMaxHeaderSize || offset > archive.size() || !archive.contains(kSignatureHeaderSize + offset, size)) {
    return bad_header();
  }
  std::vector<std::uint8_t> header(static_cast<std::size_t>(size));
  if (auto read = archive.read_at(kSignatureHeaderSize + offset, header); !read) return std::unexpected(read.error());
  headers.push_back({kSignatureHeaderSize + offset, size});
  ParsedHeader parsed;
  for (int depth = 0;; ++depth) {
    ByteReader in(header);
    auto id = in.number();
    if (!id) return std::unexpected(id.error());
    if (*id == kEncodedHeader) {
      if (depth >= kMaxEncodedDepth) return bad_header();
      auto info = read_streams_info(in);
      if (!info) return std::unexpected(info.error());
      // libarchive decodes this header again with the coder as declared.
      if (auto sized = check_dictionaries(*info); !sized) return std::unexpected(sized.error());
      auto decoded = decode_header(archive, *info);
      if (!decoded) return std::unexpected(decoded.error());
      // `pack_sizes[0]` exists because `decode_header` succeeds only with exactly one packed
      // stream.
      headers.push_back({kSignatureHeaderSize + info->pack_position, info->pack_sizes[0]});
      // Frees the bytes `in` was reading, so nothing may be read from it afterwards; the next
      // round makes a new reader. `info` holds copies and is not affected.
      header = std::move(*decoded);
      continue;
    }
    if (*id != kHeader) return bad_header();
    for (;;) {
      auto section = in.number();
      if (!section) return std::unexpected(section.error());
      if (*section == kEnd) return parsed;
      if (*section == kArchiveProperties) {
        for (;;) {
          auto property = in.number();
          if (!property) return std::unexpected(property.error());
          if (*property == kEnd) break;
          auto length = in.number();
          auto skipped =
              length ? in.take(*length) : Result<std::span<const std::uint8_t>>(std::unexpected(length.error()));
          if (!skipped) return std::unexpected(skipped.error());
        }
      } else if (*section == kAdditionalStreamsInfo || *section == kMainStreamsInfo) {
        auto info = read_streams_info(in);
        if (!info) return std::unexpected(info.error());
        if (auto sized = check_dictionaries(*info); !sized) return std::unexpected(sized.error());
        // The additional streams are parsed just to move past them and to check their
        // dictionaries.
        if (*section == kMainStreamsInfo) parsed.main = std::move(*info);
      } else if (*section == kFilesInfo) {
        auto files = read_files_info(in);
        if (!files) return std::unexpected(files.error());
        parsed.files = std::move(*files);
        // Parsing stops at the files, so the main streams have to come before them: a later
        // section would not be seen.
        return parsed;
      } else {
        return bad_header();
      }
    }
  }
}

// Both public functions come through here, so even a caller wanting just the names gets an error
// when sizes, places or counts disagree.
Result<ParsedHeader> read_header(const RandomAccessSource& archive) {
  std::vector<FileSpan> headers;
  auto parsed = parse_header(archive, headers);
  if (!parsed) return parsed;
  if (auto matched = check_streams_match_files(parsed->main, parsed->files.empty_stream, archive, headers); !matched) {
    return std::unexpected(matched.error());
  }
  return parsed;
}

}  // namespace

Result<std::vector<std::string>> read_7z_entry_names(const RandomAccessSource& archive) {
  auto parsed = read_header(archive);
  if (!parsed) return std::unexpected(parsed.error());
  return std::move(parsed->files.names);
}

// Gives three kinds of answer: a layout, an empty optional for a sound header whose folders are
// not all one Copy, LZMA or LZMA2 coder with one packed stream, and an error for a header that
// contradicts itself.
Result<std::optional<SevenZipLayout>> read_7z_layout(const RandomAccessSource& archive) {
  auto parsed = read_header(archive);
  if (!parsed) return std::unexpected(parsed.error());
  const StreamsInfo& info = parsed->main;
  SevenZipLayout layout;
  layout.has_stream.reserve(parsed->files.empty_stream.size());
  for (bool empty : parsed->files.empty_stream) layout.has_stream.push_back(!empty);
  const std::uint64_t with_data =
      static_cast<std::uint64_t>(std::count(layout.has_stream.begin(), layout.has_stream.end(), true));
  // `pack_sizes[f]` belongs to folder `f` only when each folder takes exactly one packed stream,
  // which the `one_coder` test in the loop completes.
  if (info.pack_sizes.size() != info.folders.size()) return std::optional<SevenZipLayout>();
  std::uint64_t at = kSignatureHeaderSize + info.pack_position;
  if (at < info.pack_position) return bad_header();
  std::uint64_t streams = 0;
  for (std::size_t f = 0; f < info.folders.size(); ++f) {
    const Folder& folder = info.folders[f];
    if (!folder.one_coder || folder.unpack_sizes.size() != 1) return std::optional<SevenZipLayout>();
    const std::vector<std::uint8_t>& id = folder.coders[0].id;
    if (id != std::vector<std::uint8_t>{0x21} && id != std::vector<std::uint8_t>{0x03, 0x01, 0x01} &&
        id != std::vector<std::uint8_t>{0x00}) {
      return std::optional<SevenZipLayout>();
    }
    SevenZipFolderPlace place;
    place.coder_id = folder.coders[0].id;
    place.coder_properties = folder.coders[0].properties;
    place.offset = at;
    place.packed_size = info.pack_sizes[f];
    place.unpacked_size = folder.unpack_sizes[0];
    if (!archive.contains(at, place.packed_size)) return bad_header();
    // No folder stores its own position: each starts where the packed data of the one before it
    // ends.
    at += place.packed_size;
    const std::uint64_t substreams = info.has_substreams ? folder.substreams : 1;
    std::uint64_t listed = 0;
    for (std::uint64_t size : folder.substream_sizes) {
      if (size > place.unpacked_size - listed) return bad_header();
      listed += size;
      place.stream_sizes.push_back(size);
    }
    // An empty folder has no stream; otherwise the last takes what is left.
    if (substreams > 0) place.stream_sizes.push_back(place.unpacked_size - listed);
    if (place.stream_sizes.size() != substreams) return bad_header();
    place.stream_crcs = folder.substream_crcs;
    // When no CRCs were listed for the files, the folder's CRC serves for a lone file, as both
    // cover the same bytes. It cannot stand for one of several.
    if (place.stream_crcs.empty() && substreams == 1) place.stream_crcs.push_back(folder.crc);
    // Pads with empty values, so `stream_crcs` can be indexed alongside `stream_sizes` and a file
    // without a CRC shows as having none.
    place.stream_crcs.resize(place.stream_sizes.size());
    streams += substreams;
    layout.folders.push_back(std::move(place));
  }
  if (streams != with_data) return bad_header();
  return std::optional<SevenZipLayout>(std::move(layout));
}

}  // namespace quillmere
