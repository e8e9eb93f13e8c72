#include "archives/seven_zip_folder_reader.h"

#include <algorithm>
#include <vector>

#include "archives/seven_zip_lzma_decoder.h"

namespace quillmere {
namespace {

constexpr std::size_t kPackedChunk = 1 << 20;
constexpr std::size_t kUnpackedChunk = 1 << 20;

std::unexpected<IoError> damaged() { return fail(ErrorKind::Other, "7z archive data is damaged"); }

// Cuts the folder's unpacked bytes into its files, checking each one's CRC.
class StreamSplitter {
 public:
  StreamSplitter(const SevenZipFolderPlace& folder, const SevenZipStreamSink& sink) : folder_(folder), sink_(sink) {}

  Status take(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      if (auto ended = end_finished_streams(); !ended) return ended;
      if (stream_ == folder_.stream_sizes.size()) return damaged();
      const std::uint64_t left = folder_.stream_sizes[stream_] - done_;
      const auto part = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(left, bytes.size())));
      crc_ = lzma_crc32(part.data(), part.size(), crc_);
      done_ += part.size();
      if (auto written = sink_.write(stream_, part); !written) return written;
      bytes = bytes.subspan(part.size());
    }
    return {};
  }

  // Ends the streams that are whole (empty ones included).
  Status end_finished_streams() {
    while (stream_ < folder_.stream_sizes.size() && done_ == folder_.stream_sizes[stream_]) {
      const auto& expected = folder_.stream_crcs[stream_];
      if (expected && *expected != crc_) return damaged();
      if (auto ended = sink_.end(stream_); !ended) return ended;
      ++stream_;
      done_ = 0;
      crc_ = 0;
    }
    return {};
  }

 private:
  const SevenZipFolderPlace& folder_;
  const SevenZipStreamSink& sink_;
  std::size_t stream_ = 0;
  std::uint64_t done_ = 0;
  std::uint32_t crc_ = 0;
};

Status copy_stored(const RandomAccessSource& archive, const SevenZipFolderPlace& folder, StreamSplitter& splitter) {
  if (folder.packed_size != folder.unpacked_size) return damaged();
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kPackedChunk, folder.packed_size)));
  for (std::uint64_t at = 0; at < folder.packed_size;) {
    const auto part = std::span(buffer).first(
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), folder.packed_size - at)));
    if (auto read = archive.read_at(folder.offset + at, part); !read) return read;
    if (auto taken = splitter.take(part); !taken) return taken;
    at += part.size();
  }
  return {};
}

Status decode_lzma(const RandomAccessSource& archive, const SevenZipFolderPlace& folder, StreamSplitter& splitter) {
  lzma_stream stream;
  if (!start_7z_lzma_decoder(stream, folder.coder_id.size() == 1 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1,
                             folder.coder_properties, folder.unpacked_size)) {
    return damaged();
  }
  struct DecoderEnd {
    lzma_stream* s;
    ~DecoderEnd() { lzma_end(s); }
  } end_decoder{&stream};

  std::vector<std::uint8_t> packed(static_cast<std::size_t>(std::min<std::uint64_t>(kPackedChunk, folder.packed_size)));
  std::vector<std::uint8_t> unpacked(static_cast<std::size_t>(
      std::min<std::uint64_t>(kUnpackedChunk, std::max<std::uint64_t>(folder.unpacked_size, 1))));
  std::uint64_t read_so_far = 0;
  std::uint64_t unpacked_so_far = 0;
  while (unpacked_so_far < folder.unpacked_size) {
    if (stream.avail_in == 0 && read_so_far < folder.packed_size) {
      const auto part = std::span(packed).first(
          static_cast<std::size_t>(std::min<std::uint64_t>(packed.size(), folder.packed_size - read_so_far)));
      if (auto read = archive.read_at(folder.offset + read_so_far, part); !read) return read;
      read_so_far += part.size();
      stream.next_in = part.data();
      stream.avail_in = part.size();
    }
    // Never more than the folder's size: an LZMA stream need not end with a mark.
    stream.next_out = unpacked.data();
    stream.avail_out =
        static_cast<std::size_t>(std::min<std::uint64_t>(unpacked.size(), folder.unpacked_size - unpacked_so_far));
    const std::size_t asked = stream.avail_out;
    const lzma_ret code = lzma_code(&stream, LZMA_RUN);
    const std::size_t produced = asked - stream.avail_out;
    if (code != LZMA_OK && code != LZMA_STREAM_END) return damaged();
    if (produced == 0 && (code == LZMA_STREAM_END || (stream.avail_in == 0 && read_so_far == folder.packed_size))) {
      return damaged();  // the data ends before the folder's size
    }
    unpacked_so_far += produced;
    if (auto taken = splitter.take(std::span(unpacked).first(produced)); !taken) return taken;
  }
  return {};
}

}  // namespace

Status unpack_7z_folder(const RandomAccessSource& archive, const SevenZipFolderPlace& folder,
                        const SevenZipStreamSink& sink) {
  if (!archive.contains(folder.offset, folder.packed_size)) return damaged();
  StreamSplitter splitter(folder, sink);
  Status unpacked = folder.coder_id == std::vector<std::uint8_t>{0x00} ? copy_stored(archive, folder, splitter)
                                                                       : decode_lzma(archive, folder, splitter);
  if (!unpacked) return unpacked;
  if (auto ended = splitter.end_finished_streams(); !ended) return ended;
  return {};
}

}  // namespace quillmere
