#pragma once
// Files from outside handed whole to a parser (shell links, icons, alias
// companions): opened without waiting, so that a named pipe put in the
// file's place cannot hang the caller; checked to be a regular file on the
// handle, so what is read is what was checked; refused above the reader's
// size limit before anything is read. Symbolic links are followed: a link
// to a shortcut is a shortcut.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/system_result.h"

namespace quillmere::platform {

// The whole file. EISDIR for a folder, not_a_regular_file for any other
// non-regular file, file_larger_than_limit above `max_size` bytes (a file that grows
// past the limit while it is read is refused too).
SysResult<std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t max_size);

// A read-only private mapping of a whole regular file, unmapped when dropped.
// An empty file gives an empty view.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

  // Lets the pages read so far leave the process's resident memory; they
  // stay in the kernel's file cache, and a later read maps them again. For a
  // mapping read in bursts (a font file at each build of the glyphs).
  void drop_resident_pages() const;

 private:
  friend SysResult<MappedFile> map_regular_file(const std::filesystem::path&, std::uint64_t);
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void unmap();

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// The same checks as read_regular_file, then the file is mapped instead of
// copied. A file cut short while mapped would fault on access; the callers'
// files are small enough that a copy is cheap, but a mapping keeps a large
// icon library out of the heap.
SysResult<MappedFile> map_regular_file(const std::filesystem::path& path, std::uint64_t max_size);

// Writes every byte, retrying short writes and interruptions.
SysStatus write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace quillmere::platform
