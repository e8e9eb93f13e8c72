/*
 * Turns a byte stream into a gzip member on an open descriptor: start comes first, then the
 * writes, then finish. Full chunks are queued for compression with the tail of the preceding input
 * as dictionary, and results are taken back oldest first, so output order matches input order.
 * Checksum and length advance only as results are taken. The first failed compression or write is
 * remembered, and later calls return that same error.
 */
#include "archives/gzip_member_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillmere {

GzipMemberWriter::GzipMemberWriter(int fd, const ArchiveWorkers& workers)
    : fd_(fd), chunks_(workers, workers.window()) {
  pending_.reserve(kDeflateChunkSize);
}

Status GzipMemberWriter::start() {
  static constexpr unsigned char kHeader[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 255};
  return write_out(kHeader, sizeof kHeader);
}

Status GzipMemberWriter::write(const void* data, std::size_t size) {
  if (error_) return std::unexpected(*error_);
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const std::size_t room = kDeflateChunkSize - pending_.size();
    const std::size_t taken = size < room ? size : room;
    pending_.insert(pending_.end(), bytes, bytes + taken);
    bytes += taken;
    size -= taken;
    if (pending_.size() == kDeflateChunkSize) {
      if (auto queued = queue_chunk(false); !queued) return queued;
    }
  }
  return {};
}

Status GzipMemberWriter::finish() {
  if (error_) return std::unexpected(*error_);
  // A last chunk is queued even when nothing is pending, because it carries the mark that ends the
  // stream; empty input therefore still goes through one chunk.
  if (auto queued = queue_chunk(true); !queued) return queued;
  while (!chunks_.empty()) {
    if (auto written = write_oldest(); !written) return written;
  }
  unsigned char trailer[8];
  // Low byte first: 0x01020304 goes out as 04 03 02 01. Only the low 32 bits of the length are
  // stored, as gzip defines it.
  for (int i = 0; i < 4; ++i) {
    trailer[i] = static_cast<unsigned char>(crc_ >> (8 * i));
    trailer[4 + i] = static_cast<unsigned char>(total_ >> (8 * i));
  }
  return write_out(trailer, sizeof trailer);
}

Status GzipMemberWriter::queue_chunk(bool last) {
  if (chunks_.full()) {
    if (auto written = write_oldest(); !written) return written;
  }
  // The task shares ownership of both buffers, since it may run after pending_ and previous_tail_
  // have been replaced.
  auto input = std::make_shared<const std::vector<unsigned char>>(std::move(pending_));
  auto dictionary = std::make_shared<const std::vector<unsigned char>>(previous_tail_);
  const std::size_t tail = input->size() < kDeflateWindowSize ? input->size() : kDeflateWindowSize;
  // A short chunk only comes last, so the tail never needs bytes from two chunks.
  previous_tail_.assign(input->end() - static_cast<std::ptrdiff_t>(tail), input->end());
  queued_sizes_.push_back(input->size());
  chunks_.queue([input, dictionary, last] { return deflate_chunk(*dictionary, *input, last); });
  pending_ = {};
  if (!last) pending_.reserve(kDeflateChunkSize);
  return {};
}

Status GzipMemberWriter::write_oldest() {
  ChunkResult chunk = chunks_.take_oldest();
  const std::uint64_t input_size = queued_sizes_.front();
  // Removed before the result is checked, so the sizes stay paired with the chunks in flight.
  queued_sizes_.erase(queued_sizes_.begin());
  if (!chunk) {
    error_ = chunk.error();
    return std::unexpected(*error_);
  }
  // Joining two checksums needs the length of the second part, counted in uncompressed bytes.
  crc_ = combine_crc32(crc_, chunk->crc, input_size);
  total_ += input_size;
  return write_out(chunk->bytes.data(), chunk->bytes.size());
}

Status GzipMemberWriter::write_out(const unsigned char* data, std::size_t size) {
  if (error_) return std::unexpected(*error_);
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = fail_errno(errno).error();
      return std::unexpected(*error_);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace quillmere
