/*
 * Turns a member's archived bytes back into plain bytes, piece by piece. decoder_for_encoding
 * picks a Decoder from the encoding text; the caller passes input to feed as it arrives and calls
 * finish after the last piece, which is where a compressed stream cut short is noticed. The
 * decompressing decoders reuse one 64 KiB buffer for their output, so a span given to the sink is
 * good only during that call.
 */
#include "archives/xar/xar_codecs.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <array>
#include <string>

#include "text/utf8.h"

namespace quillmere::xar {
namespace {

constexpr std::size_t output_size = 64 * 1024;
// An xz header may ask for a huge dictionary; more than this is refused.
constexpr std::uint64_t xz_memory_limit = 256ull << 20;

std::unexpected<IoError> damaged() { return fail(ErrorKind::InvalidData, damaged_data_message); }

// Passes data through unchanged. It has no end mark to look for, so finish cannot notice missing
// bytes; the sink is not called for an empty piece.
class CopyDecoder final : public Decoder {
 public:
  Status feed(std::span<const std::uint8_t> input, const ByteSink& sink) override {
    return input.empty() ? Status{} : sink(input);
  }
  Status finish(const ByteSink&) override { return {}; }
};

// zlib's internal state points back to stream_, so the object must stay at one address while in
// use; decoder_for_encoding keeps it behind a unique_ptr.
class ZlibDecoder final : public Decoder {
 public:
  ZlibDecoder() {
    // 15 + 32: a zlib stream, and also a gzip one should a writer use it.
    ready_ = inflateInit2(&stream_, 15 + 32) == Z_OK;
  }
  ~ZlibDecoder() override {
    if (ready_) inflateEnd(&stream_);
  }

  Status feed(std::span<const std::uint8_t> input, const ByteSink& sink) override {
    if (!ready_) return fail(ErrorKind::Other, "zlib decoder could not be created");
    if (ended_) return {};  // bytes after the end of the stream are ignored
    // zlib's field is not const in its default build, but inflate only reads the input.
    stream_.next_in = const_cast<Bytef*>(input.data());
    stream_.avail_in = static_cast<uInt>(input.size());
    // One piece of input may expand to many buffers, so each pass offers an empty buffer again
    // until the input is used up or the stream ends.
    while (stream_.avail_in > 0 && !ended_) {
      stream_.next_out = out_.data();
      stream_.avail_out = static_cast<uInt>(out_.size());
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        ended_ = true;
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        return damaged();
      }
      const std::size_t produced = out_.size() - stream_.avail_out;
      if (produced > 0) {
        // A pass that uses input without yielding output is normal, for instance while a block
        // header is read.
        if (auto sent = sink(std::span(out_.data(), produced)); !sent) return sent;
      } else if (status == Z_BUF_ERROR) {
        return damaged();
      }
    }
    return {};
  }

  Status finish(const ByteSink& sink) override {
    if (!ready_) return fail(ErrorKind::Other, "zlib decoder could not be created");
    // Output still held back by the decoder.
    while (!ended_) {
      stream_.next_in = nullptr;
      stream_.avail_in = 0;
      stream_.next_out = out_.data();
      stream_.avail_out = static_cast<uInt>(out_.size());
      const int status = inflate(&stream_, Z_FINISH);
      const std::size_t produced = out_.size() - stream_.avail_out;
      if (produced > 0) {
        if (auto sent = sink(std::span(out_.data(), produced)); !sent) return sent;
      }
      if (status == Z_STREAM_END) {
        ended_ = true;
      } else if (produced == 0) {
        return damaged();
      }
    }
    return {};
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
  bool ended_ = false;
  std::array<std::uint8_t, output_size> out_{};
};

class Bzip2Decoder final : public Decoder {
 public:
  Bzip2Decoder() { ready_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK; }
  ~Bzip2Decoder() override {
    if (ready_) BZ2_bzDecompressEnd(&stream_);
  }

  Status feed(std::span<const std::uint8_t> input, const ByteSink& sink) override {
    if (!ready_) return fail(ErrorKind::Other, "bzip2 decoder could not be created");
    // Bytes after the first end of stream are ignored, as in ZlibDecoder.
    if (ended_) return {};
    stream_.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(input.data()));
    stream_.avail_in = static_cast<unsigned>(input.size());
    while (stream_.avail_in > 0 && !ended_) {
      if (auto stepped = step(sink); !stepped) return stepped;
    }
    return {};
  }

  Status finish(const ByteSink& sink) override {
    if (!ready_) return fail(ErrorKind::Other, "bzip2 decoder could not be created");
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    while (!ended_) {
      const unsigned before = stream_.total_out_lo32;
      if (auto stepped = step(sink); !stepped) return stepped;
      // step reports success even when it gets nowhere, so the output counter shows whether it
      // moved. The low 32 bits are enough: one step adds at most 64 KiB, so the counter cannot
      // wrap round to the same value.
      if (!ended_ && stream_.total_out_lo32 == before) return damaged();
    }
    return {};
  }

 private:
  // Runs the decoder once into an empty buffer and passes on what came out. ended_ is set before
  // the sink is called, so the last piece of output is still delivered.
  Status step(const ByteSink& sink) {
    stream_.next_out = reinterpret_cast<char*>(out_.data());
    stream_.avail_out = static_cast<unsigned>(out_.size());
    const int status = BZ2_bzDecompress(&stream_);
    if (status == BZ_STREAM_END) {
      ended_ = true;
    } else if (status != BZ_OK) {
      return damaged();
    }
    const std::size_t produced = out_.size() - stream_.avail_out;
    if (produced > 0) return sink(std::span(out_.data(), produced));
    return {};
  }

  bz_stream stream_{};
  bool ready_ = false;
  bool ended_ = false;
  std::array<std::uint8_t, output_size> out_{};
};

class XzDecoder final : public Decoder {
 public:
  // With LZMA_CONCATENATED several streams in a row decode as one, and liblzma reports the end
  // only under LZMA_FINISH. So ended_ is set in finish, and other data after a stream is an error,
  // not ignored.
  XzDecoder() { ready_ = lzma_stream_decoder(&stream_, xz_memory_limit, LZMA_CONCATENATED) == LZMA_OK; }
  // lzma_end accepts a stream that was only set to LZMA_STREAM_INIT, so ready_ need not be tested.
  ~XzDecoder() override { lzma_end(&stream_); }

  Status feed(std::span<const std::uint8_t> input, const ByteSink& sink) override {
    if (!ready_) return fail(ErrorKind::Other, "xz decoder could not be created");
    if (ended_) return {};
    stream_.next_in = input.data();
    stream_.avail_in = input.size();
    while (stream_.avail_in > 0 && !ended_) {
      if (auto stepped = step(LZMA_RUN, sink); !stepped) return stepped;
    }
    return {};
  }

  Status finish(const ByteSink& sink) override {
    if (!ready_) return fail(ErrorKind::Other, "xz decoder could not be created");
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    while (!ended_) {
      const std::uint64_t before = stream_.total_out;
      if (auto stepped = step(LZMA_FINISH, sink); !stepped) return stepped;
      if (!ended_ && stream_.total_out == before) return damaged();
    }
    return {};
  }

 private:
  Status step(lzma_action action, const ByteSink& sink) {
    stream_.next_out = out_.data();
    stream_.avail_out = out_.size();
    const lzma_ret status = lzma_code(&stream_, action);
    if (status == LZMA_STREAM_END) {
      // Going over the memory limit is also a status outside those accepted here, so it is
      // reported as damaged data.
      ended_ = true;
    } else if (status != LZMA_OK && status != LZMA_BUF_ERROR) {
      return damaged();
    }
    const std::size_t produced = out_.size() - stream_.avail_out;
    if (produced > 0) return sink(std::span(out_.data(), produced));
    // LZMA_BUF_ERROR means no progress was possible. It is let through when output was produced,
    // but without output it would keep the loop in feed turning forever.
    if (status == LZMA_BUF_ERROR) return damaged();
    return {};
  }

  lzma_stream stream_ = LZMA_STREAM_INIT;
  bool ready_ = false;
  bool ended_ = false;
  std::array<std::uint8_t, output_size> out_{};
};

}  // namespace

// Must list the same styles that decoder_for_encoding gives a decompressing decoder; a style added
// to only one of them would make the two disagree.
bool encoding_decompresses(std::string_view style) {
  const std::string lower = ascii_lower(style);
  return lower == "application/zlib" || lower == "application/x-gzip" || lower == "application/x-bzip2" ||
         lower == "application/x-xz";
}

Result<std::unique_ptr<Decoder>> decoder_for_encoding(std::string_view style) {
  const std::string lower = ascii_lower(style);
  if (lower == "application/zlib" || lower == "application/x-gzip") return std::make_unique<ZlibDecoder>();
  if (lower == "application/x-bzip2") return std::make_unique<Bzip2Decoder>();
  if (lower == "application/x-xz") return std::make_unique<XzDecoder>();
  // An unknown or empty style is not an error: the bytes are handed on as stored.
  return std::make_unique<CopyDecoder>();
}

}  // namespace quillmere::xar
