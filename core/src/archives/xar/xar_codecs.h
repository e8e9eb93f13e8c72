#pragma once
// Streaming decoders of XAR member data: zlib, bzip2 and xz. Each takes the
// archived bytes piece by piece and hands decoded pieces to a sink.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "io_error.h"

namespace quillmere::xar {

using ByteSink = std::function<Status(std::span<const std::uint8_t>)>;

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Decodes one piece of input; output goes to the sink as it is produced.
  virtual Status feed(std::span<const std::uint8_t> input, const ByteSink& sink) = 0;
  // After the last piece: fails when the stream did not end properly.
  virtual Status finish(const ByteSink& sink) = 0;
};

// By encoding style: "application/zlib" and "application/x-gzip" a zlib
// stream, "application/x-bzip2" bzip2, "application/x-xz" xz; anything else
// passes the bytes through unchanged.
Result<std::unique_ptr<Decoder>> decoder_for_encoding(std::string_view style);
// Whether the style names a compressed stream (anything else is copied).
bool encoding_decompresses(std::string_view style);

// The message of damaged member data.
inline constexpr const char* damaged_data_message = "XAR file data is damaged";

}  // namespace quillmere::xar
