#pragma once
// The archive file a writer of ours produces, with a write buffer. What was
// written before an error stays in the file: `finish` (or the destructor)
// hands the buffered bytes to the system either way.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "io_error.h"

namespace quillmere {

// Opens the archive file a writer produces for writing: created or
// truncated, mode 0666 before the process mask. A symbolic link at that name
// is refused (ELOOP): the chosen name was free, so a link there would send
// the archive somewhere nobody picked.
Result<int> open_archive_destination(const std::filesystem::path& path);

class ArchiveOutputFile {
 public:
  // Created or truncated, mode 0666 before the process mask.
  static Result<ArchiveOutputFile> create(const std::filesystem::path& path);

  ArchiveOutputFile(ArchiveOutputFile&& other) noexcept;
  ArchiveOutputFile& operator=(ArchiveOutputFile&&) = delete;
  ~ArchiveOutputFile();

  Status write(const void* data, std::size_t size);
  Status write(std::string_view text) { return write(text.data(), text.size()); }
  // Bytes handed to `write` so far (the position in the finished file).
  std::uint64_t position() const { return position_; }
  // Overwrites bytes already written (a header reserved at the start).
  Status write_at(std::uint64_t offset, const void* data, std::size_t size);
  int descriptor() const { return fd_; }
  // Writes out the buffer and closes the file.
  Status finish();

 private:
  explicit ArchiveOutputFile(int fd) : fd_(fd) {}
  Status flush();

  int fd_;
  std::vector<char> buffer_;
  std::uint64_t position_ = 0;
};

// Opens a source file for reading; the descriptor is closed on destruction.
class SourceFile {
 public:
  static Result<SourceFile> open(const std::filesystem::path& path);
  SourceFile(SourceFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SourceFile& operator=(SourceFile&&) = delete;
  ~SourceFile();

  // One read call, retried on EINTR; 0 at the end of the file.
  Result<std::size_t> read(void* buffer, std::size_t size);
  // Fills the buffer unless the end comes first; returns the bytes read.
  Result<std::size_t> read_full(void* buffer, std::size_t size);
  // Overwrites bytes already written (a header reserved at the start).
  Status write_at(std::uint64_t offset, const void* data, std::size_t size);
  int descriptor() const { return fd_; }

 private:
  explicit SourceFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace quillmere
