#pragma once
// Moving a regular file's bytes from one open file to another: a
// copy-on-write clone where the file system offers one (FICLONE on btrfs and
// xfs), else in-kernel chunks (copy_file_range), else a read/write loop.

#include <cstddef>
#include <span>

#include "platform/system_result.h"

namespace quillmere::platform {

// Clones the whole source into the empty destination. False when the file
// systems cannot clone (any failure); the destination is then still empty.
bool clone_file_contents(int source_fd, int destination_fd);

// Copies the next chunk (at most buffer.size() bytes) from the source's file
// position to the destination's; 0 at end of file. The buffer carries the
// bytes when the kernel cannot copy between these files itself.
class ChunkCopier {
 public:
  explicit ChunkCopier(std::span<char> buffer) : buffer_(buffer) {}
  SysResult<std::size_t> copy_chunk(int source_fd, int destination_fd);

 private:
  SysResult<std::size_t> read_write_chunk(int source_fd, int destination_fd);

  std::span<char> buffer_;
  bool kernel_copy_ = true;
};

}  // namespace quillmere::platform
