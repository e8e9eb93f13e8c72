#pragma once
// The bounds-checked little-endian reader behind the shell-link, icon
// location, ICO, PE and bitmap readers. Every read names an absolute byte
// offset into the whole file and gives a value or an error; offsets and
// lengths are 64-bit, so a 32-bit offset taken from the file plus a position
// can never wrap around, and nothing is allocated from a count the file
// claims before the bytes it counts are known to be there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"

namespace quillmere::native {

// The message of every fixed-width read that runs past its bytes.
inline constexpr std::string_view native_lnk_truncated_message = "Shell Link data is truncated";

std::unexpected<IoError> native_fail_truncated();
std::unexpected<IoError> native_fail_eof(std::string message);
std::unexpected<IoError> native_fail_invalid(std::string message);

class NativeLeBytes {
 public:
  NativeLeBytes() = default;
  explicit NativeLeBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  explicit NativeLeBytes(std::string_view bytes)
      : bytes_(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}

  std::uint64_t size() const { return bytes_.size(); }
  std::span<const std::uint8_t> all() const { return bytes_; }

  // [offset, offset + length) lies inside the bytes.
  bool fits(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  // The fixed-width reads: past the end, UnexpectedEof with the shared message.
  Result<std::uint8_t> u8(std::uint64_t offset) const;
  Result<std::uint16_t> u16(std::uint64_t offset) const;
  Result<std::uint32_t> u32(std::uint64_t offset) const;
  Result<std::int32_t> i32(std::uint64_t offset) const;

  // Unchecked: the caller has tested fits(offset, width) first.
  std::uint16_t u16_unchecked(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  std::uint32_t u32_unchecked(std::uint64_t offset) const {
    return static_cast<std::uint32_t>(bytes_[offset]) | (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
  }
  // The bytes of [offset, offset + length); the caller has tested fits().
  std::span<const std::uint8_t> slice(std::uint64_t offset, std::uint64_t length) const {
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }
  std::string_view text(std::uint64_t offset, std::uint64_t length) const {
    const auto part = slice(offset, length);
    return {reinterpret_cast<const char*>(part.data()), part.size()};
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// UTF-16 code units to UTF-8: a surrogate without its partner gives none.
std::optional<std::string> native_utf16_to_utf8(std::span<const std::uint16_t> units);
// The units of little-endian bytes (an odd last byte is ignored).
std::vector<std::uint16_t> native_utf16le_units(std::span<const std::uint8_t> bytes);
// UTF-8 to UTF-16 code units; the text is valid UTF-8.
std::vector<std::uint16_t> native_utf8_to_utf16(std::string_view text);

}  // namespace quillmere::native
