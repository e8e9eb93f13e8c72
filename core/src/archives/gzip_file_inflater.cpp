/*
 * Reads compressed bytes into one fixed buffer and inflates them into another, handing out one
 * filled stretch per call. Each call resumes from the decoder state the last one left, unread
 * input included. The span handed out points into the output buffer, so its contents last only
 * until the next call or the end of the object.
 */
#include "archives/gzip_file_inflater.h"

namespace quillmere {
namespace {

constexpr std::size_t kReadBufferSize = 32 * 1024;
constexpr std::size_t kOutputBufferSize = 256 * 1024;

std::unexpected<IoError> damaged(const char* message) { return fail(ErrorKind::InvalidData, message); }

}  // namespace

Result<GzipFileInflater> GzipFileInflater::open(const std::filesystem::path& path) {
  auto file = SourceFile::open(path);
  if (!file) return std::unexpected(file.error());
  return GzipFileInflater(std::move(*file));
}

GzipFileInflater::GzipFileInflater(SourceFile file)
    : file_(std::move(file)), input_(kReadBufferSize), output_(kOutputBufferSize) {
  isal_inflate_init(&state_);
  state_.crc_flag = ISAL_GZIP;
  state_.avail_in = 0;
}

Status GzipFileInflater::refill() {
  auto n = file_.read(input_.data(), input_.size());
  if (!n) return std::unexpected(n.error());
  state_.next_in = input_.data();
  state_.avail_in = static_cast<uint32_t>(*n);
  // Only a read of zero bytes marks the end; a short read is ordinary input.
  if (*n == 0) input_ended_ = true;
  return {};
}

Result<std::span<const char>> GzipFileInflater::next_block() {
  while (!finished_) {
    if (state_.block_state == ISAL_BLOCK_FINISH) {
      // Another member may follow; anything else after a member ends the data.
      if (state_.avail_in == 0 && !input_ended_) {
        if (auto filled = refill(); !filled) return std::unexpected(filled.error());
      }
      if (state_.avail_in == 0 || state_.next_in[0] != 0x1f) {
        finished_ = true;
        break;
      }
      // The next member may already sit in the buffer, so the input position is kept across the
      // reset: with 100 bytes left, the new member starts on those 100.
      const uint8_t* rest = state_.next_in;
      const uint32_t rest_size = state_.avail_in;
      isal_inflate_reset(&state_);
      state_.crc_flag = ISAL_GZIP;
      state_.next_in = const_cast<uint8_t*>(rest);
      state_.avail_in = rest_size;
    }
    if (state_.avail_in == 0) {
      if (input_ended_) return damaged("truncated gzip input");
      if (auto filled = refill(); !filled) return std::unexpected(filled.error());
      // An empty file ends here too, as the data ran out before a member was finished.
      if (input_ended_) return damaged("truncated gzip input");
    }
    state_.next_out = reinterpret_cast<uint8_t*>(output_.data());
    state_.avail_out = static_cast<uint32_t>(output_.size());
    const int status = isal_inflate(&state_);
    if (status == ISAL_INVALID_WRAPPER || status == ISAL_UNSUPPORTED_METHOD) return damaged("invalid gzip header");
    if (status == ISAL_INCORRECT_CHECKSUM) return damaged("gzip data checksum mismatch");
    if (status < 0) return damaged("invalid gzip data");
    const std::size_t produced = output_.size() - state_.avail_out;
    // A pass may consume input and produce nothing; the loop then goes on, because an empty span
    // would mean the end to the caller.
    if (produced > 0) return std::span<const char>(output_.data(), produced);
  }
  return std::span<const char>();
}

}  // namespace quillmere
