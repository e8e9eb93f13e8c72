#pragma once
// Read-only random access to the bytes of an archive, over an open file or a
// buffer in memory (tests and fuzzing). The RAR and XAR readers parse through
// it so that every offset they use is checked against the real size.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "io_error.h"

namespace quillmere {

class RandomAccessSource {
 public:
  virtual ~RandomAccessSource() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `out` completely from `offset`; a range past the end is InvalidData.
  virtual Status read_at(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;

  // True when [offset, offset + length) lies inside the source (no overflow).
  bool contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size() && length <= size() - offset;
  }
};

// The file is opened for reading; its size is taken once at opening.
Result<std::unique_ptr<RandomAccessSource>> open_file_source(const std::filesystem::path& path);
// The bytes must outlive the source.
std::unique_ptr<RandomAccessSource> memory_source(std::span<const std::uint8_t> bytes);

}  // namespace quillmere
