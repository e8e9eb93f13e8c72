/*
 * Compresses one chunk of a larger input into raw Deflate and computes its CRC-32. Calls on the
 * same thread share one encoder, which is reset before each chunk, so nothing carries over except
 * the dictionary the caller passes in. Chunks can therefore run on different threads, provided
 * their bytes are joined in input order and their CRCs are folded together in that same order.
 */
#include "archives/deflate_chunks.h"

#include <zlib.h>

#include <limits>

namespace quillmere {
namespace {

// One encoder per thread, reset for every chunk: setting one up allocates
// about 256 KiB, which would cost more than compressing a small file.
class ThreadEncoder {
 public:
  ThreadEncoder() {
    // Negative window bits select raw Deflate without a zlib header or trailer; 15 means a 2^15 =
    // 32 KiB window, matching kDeflateWindowSize.
    ready_ = deflateInit2(&stream_, kArchiveDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~ThreadEncoder() {
    if (ready_) deflateEnd(&stream_);
  }
  ThreadEncoder(const ThreadEncoder&) = delete;
  ThreadEncoder& operator=(const ThreadEncoder&) = delete;

  z_stream* reset() {
    if (!ready_ || deflateReset(&stream_) != Z_OK) return nullptr;
    return &stream_;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

std::unexpected<IoError> encoder_failed() { return fail(ErrorKind::Other, "Deflate encoder failed"); }

}  // namespace

Result<DeflatedChunk> deflate_chunk(std::span<const unsigned char> dictionary, std::span<const unsigned char> input,
                                    bool last) {
  if (input.size() > std::numeric_limits<uInt>::max()) return encoder_failed();
  thread_local ThreadEncoder encoder;
  z_stream* stream = encoder.reset();
  if (stream == nullptr) return encoder_failed();
  // Keeps the tail, since the bytes nearest the chunk are the ones within the window's reach.
  if (dictionary.size() > kDeflateWindowSize) dictionary = dictionary.last(kDeflateWindowSize);
  if (!dictionary.empty() &&
      deflateSetDictionary(stream, dictionary.data(), static_cast<uInt>(dictionary.size())) != Z_OK) {
    return encoder_failed();
  }
  DeflatedChunk chunk;
  // The bound of a finished stream, plus the empty stored block a sync flush
  // ends with.
  chunk.bytes.resize(deflateBound(stream, static_cast<uLong>(input.size())) + 16);
  stream->next_in = const_cast<Bytef*>(input.data());
  stream->avail_in = static_cast<uInt>(input.size());
  stream->next_out = chunk.bytes.data();
  stream->avail_out = static_cast<uInt>(chunk.bytes.size());
  const int status = deflate(stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  // A sync flush that fills the buffer exactly may still have output pending, so Z_OK counts as
  // complete only with room left over.
  const bool complete = last ? status == Z_STREAM_END : status == Z_OK && stream->avail_out != 0;
  if (!complete || stream->avail_in != 0) return encoder_failed();
  chunk.bytes.resize(chunk.bytes.size() - stream->avail_out);
  chunk.crc = static_cast<std::uint32_t>(crc32(0, input.data(), static_cast<uInt>(input.size())));
  return chunk;
}

// The order matters, and `second_size` is the byte length of the second input, not of its
// compressed form.
std::uint32_t combine_crc32(std::uint32_t first, std::uint32_t second, std::uint64_t second_size) {
  return static_cast<std::uint32_t>(crc32_combine64(first, second, static_cast<z_off64_t>(second_size)));
}

}  // namespace quillmere
