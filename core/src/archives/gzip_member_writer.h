#pragma once
// One gzip member written straight to an archive file, its input compressed
// in chunks (deflate_chunks.h) on the lent threads and written in order as
// each is ready; with no threads lent, chunk by chunk on the caller's. The
// header is bare: no name, time 0, no extra flags, operating system 255
// ("unknown").

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "archives/archive_workers.h"
#include "archives/deflate_chunks.h"
#include "io_error.h"

namespace quillmere {

class GzipMemberWriter {
 public:
  GzipMemberWriter(int fd, const ArchiveWorkers& workers);
  GzipMemberWriter(const GzipMemberWriter&) = delete;
  GzipMemberWriter& operator=(const GzipMemberWriter&) = delete;

  // Writes the header.
  Status start();
  Status write(const void* data, std::size_t size);
  // Compresses what is left, writes every chunk and the trailer.
  Status finish();

 private:
  using ChunkResult = Result<DeflatedChunk>;
  Status queue_chunk(bool last);
  Status write_oldest();
  Status write_out(const unsigned char* data, std::size_t size);

  int fd_;
  OrderedTasks<ChunkResult> chunks_;
  std::vector<unsigned char> pending_;
  std::vector<unsigned char> previous_tail_;  // the last 32 KiB queued
  std::vector<std::uint64_t> queued_sizes_;   // input size of each chunk in flight, oldest first
  std::uint32_t crc_ = 0;
  std::uint64_t total_ = 0;
  std::optional<IoError> error_;
};

}  // namespace quillmere
