/*
 * Unpacks one 7z folder, a run of packed bytes holding one or more files end to end, into a
 * caller's sink. The packed range is checked against the archive, then its bytes are either copied
 * or run through liblzma in chunks of at most 1 MiB. Both ways feed one splitter, which cuts the
 * output at the file sizes, checks CRCs and calls the sink. The splitter keeps its position
 * between chunks, so they must come in order, with one closing call after the last. A sink's error
 * stops the work and is returned unchanged.
 */
#include "archives/seven_zip_folder_reader.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "archives/seven_zip_lzma_decoder.h"

namespace quillmere {
namespace {

// Upper limits: a smaller folder gets smaller buffers. The memory estimate below counts with the
// same two constants, so they must stay in step with the buffers.
constexpr std::size_t kPackedChunk = 1 << 20;
constexpr std::size_t kUnpackedChunk = 1 << 20;

// The folder's data does not give what the header says; the caller names
// the member the damage was found in.
std::unexpected<IoError> damaged(const char* cause) { return fail(ErrorKind::InvalidData, cause); }
std::unexpected<IoError> crc_mismatch() { return damaged(kSevenZipCrcMismatch); }
std::unexpected<IoError> ends_early() { return damaged(kSevenZipDataEndsEarly); }
std::unexpected<IoError> undecodable() { return damaged(kSevenZipDataUndecodable); }
// Carried as ENOMEM, not InvalidData: extraction tells lack of memory from damage by that number.
std::unexpected<IoError> no_memory() { return std::unexpected(IoError::from_errno(ENOMEM)); }

// Cuts the folder's unpacked bytes into its files, checking each one's CRC.
class StreamSplitter {
 public:
  StreamSplitter(const SevenZipFolderPlace& folder, const SevenZipStreamSink& sink) : folder_(folder), sink_(sink) {}

  // Chunks and files need not line up. With sizes 3, 0 and 5, a chunk of 6 bytes gives 3 to stream
  // 0, ends streams 0 and 1, then gives 3 to stream 2, which waits for 2 more.
  Status take(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      if (auto ended = end_finished_streams(); !ended) return ended;
      // Bytes beyond the last file; the check also keeps the index below in range.
      if (stream_ == folder_.stream_sizes.size()) return undecodable();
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
    // A loop, since several empty files may follow one another.
    while (stream_ < folder_.stream_sizes.size() && done_ == folder_.stream_sizes[stream_]) {
      // A file without a stored CRC passes unchecked. The sink has the bytes before a mismatch can
      // show, so only its end call means the file is whole.
      const auto& expected = folder_.stream_crcs[stream_];
      if (expected && *expected != crc_) return crc_mismatch();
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
  // Stored data is copied as it is, so both sizes must agree.
  if (folder.packed_size != folder.unpacked_size) return ends_early();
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

bool is_stored(const SevenZipFolderPlace& folder) { return folder.coder_id == std::vector<std::uint8_t>{0x00}; }
// Meaningful only once is_stored is ruled out: a stored folder's id is one byte long too.
lzma_vli filter_of(const SevenZipFolderPlace& folder) {
  return folder.coder_id.size() == 1 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1;
}

Status decode_lzma(const RandomAccessSource& archive, const SevenZipFolderPlace& folder, StreamSplitter& splitter) {
  lzma_stream stream;
  const lzma_ret started =
      start_7z_lzma_decoder(stream, filter_of(folder), folder.coder_properties, folder.unpacked_size);
  if (started == LZMA_MEM_ERROR) return no_memory();
  if (started != LZMA_OK) return undecodable();
  // Frees the decoder on every way out from here, a bad_alloc from the buffers below included.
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
    // Refilled only when used up, because next_in points into this buffer.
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
    if (code == LZMA_MEM_ERROR || code == LZMA_MEMLIMIT_ERROR) return no_memory();
    if (code != LZMA_OK && code != LZMA_STREAM_END) return undecodable();
    // No output alone is not the end: the decoder may take in input before giving any. It is the
    // end once the stream is over or no packed bytes remain.
    if (produced == 0 && (code == LZMA_STREAM_END || (stream.avail_in == 0 && read_so_far == folder.packed_size))) {
      return ends_early();  // the data ends before the folder's size
    }
    unpacked_so_far += produced;
    if (auto taken = splitter.take(std::span(unpacked).first(produced)); !taken) return taken;
  }
  return {};
}

}  // namespace

// Extraction holds this figure against its memory budget. A stored folder needs one buffer, so
// 300,000 packed bytes count as 300,000; others add an output buffer and the decoder's own memory,
// taken as 0 when it cannot be told.
std::uint64_t memory_to_unpack_7z_folder(const SevenZipFolderPlace& folder) {
  const std::uint64_t buffers = std::min<std::uint64_t>(kPackedChunk, folder.packed_size) +
                                (is_stored(folder) ? 0 : std::min<std::uint64_t>(kUnpackedChunk, folder.unpacked_size));
  if (is_stored(folder)) return buffers;
  const auto decoder = memory_of_7z_lzma_decoder(filter_of(folder), folder.coder_properties, folder.unpacked_size);
  return buffers + decoder.value_or(0);
}

Status unpack_7z_folder(const RandomAccessSource& archive, const SevenZipFolderPlace& folder,
                        const SevenZipStreamSink& sink) {
  if (!archive.contains(folder.offset, folder.packed_size)) return ends_early();
  StreamSplitter splitter(folder, sink);
  Status unpacked;
  // Turns a failed buffer allocation into an ordinary error status.
  try {
    unpacked = is_stored(folder) ? copy_stored(archive, folder, splitter) : decode_lzma(archive, folder, splitter);
  } catch (const std::bad_alloc&) {
    return no_memory();
  }
  if (!unpacked) return unpacked;
  // The splitter ends a file only when more bytes follow, so the last file, and empty ones after
  // it, are ended here.
  if (auto ended = splitter.end_finished_streams(); !ended) return ended;
  return {};
}

}  // namespace quillmere
