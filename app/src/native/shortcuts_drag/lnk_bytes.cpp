/*
 * Supplies the shared error makers, the checked fixed-width reads and the conversions between
 * UTF-8 and UTF-16. The reads test their range before using the unchecked accessors. Decoding
 * UTF-16 can fail on a lone surrogate, while encoding from UTF-8 relies on its caller for valid
 * text.
 */
#include "native/shortcuts_drag/lnk_bytes.h"

#include "text/utf8.h"

namespace quillmere::native {

std::unexpected<IoError> native_fail_truncated() {
  return fail(ErrorKind::UnexpectedEof, std::string(native_lnk_truncated_message));
}

std::unexpected<IoError> native_fail_eof(std::string message) {
  return fail(ErrorKind::UnexpectedEof, std::move(message));
}

std::unexpected<IoError> native_fail_invalid(std::string message) {
  return fail(ErrorKind::InvalidData, std::move(message));
}

Result<std::uint8_t> NativeLeBytes::u8(std::uint64_t offset) const {
  if (!fits(offset, 1)) return native_fail_truncated();
  return bytes_[offset];
}

Result<std::uint16_t> NativeLeBytes::u16(std::uint64_t offset) const {
  if (!fits(offset, 2)) return native_fail_truncated();
  return u16_unchecked(offset);
}

Result<std::uint32_t> NativeLeBytes::u32(std::uint64_t offset) const {
  if (!fits(offset, 4)) return native_fail_truncated();
  return u32_unchecked(offset);
}

Result<std::int32_t> NativeLeBytes::i32(std::uint64_t offset) const {
  auto value = u32(offset);
  if (!value) return std::unexpected(value.error());
  // Reinterprets the same 32 bits as signed: 0xFFFFFFFF becomes -1.
  return static_cast<std::int32_t>(*value);
}

std::optional<std::string> native_utf16_to_utf8(std::span<const std::uint16_t> units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate needs a low one right after it; the end of the units counts as a missing
      // partner.
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra increment below steps
      // over the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
    append_utf8(out, c);
  }
  return out;
}

std::vector<std::uint16_t> native_utf16le_units(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint16_t> units(bytes.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The low byte comes first: 41 00 gives 0x0041.
    units[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return units;
}

std::vector<std::uint16_t> native_utf8_to_utf16(std::string_view text) {
  std::vector<std::uint16_t> units;
  // Enough for any valid text, as no character takes more UTF-16 units than UTF-8 bytes.
  units.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // The lead byte alone sets the length and the payload bits; continuation bytes are not
    // verified, which is why the text must be valid.
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c;
    std::size_t length;
    if (b < 0x80) {
      c = b;
      length = 1;
    } else if (b < 0xE0) {
      c = b & 0x1F;
      length = 2;
    } else if (b < 0xF0) {
      c = b & 0x0F;
      length = 3;
    } else {
      c = b & 0x07;
      length = 4;
    }
    // The second condition keeps a sequence cut off at the end from reading past the text.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    if (c >= 0x10000) {
      // The reverse of the pairing above: 0x1F600 leaves 0xF600, whose upper bits 0x3D and lower
      // ten bits 0x200 give D83D DE00.
      c -= 0x10000;
      units.push_back(static_cast<std::uint16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<std::uint16_t>(c));
    }
  }
  return units;
}

}  // namespace quillmere::native
