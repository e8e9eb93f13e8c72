/*
 * Reads the text fields of a shell link and hands them on as UTF-8. Counted strings return the
 * position after themselves, so a caller can walk from one to the next, while zero-terminated ones
 * are confined to an end given by the caller. The 8-bit forms replace bytes that are not valid
 * UTF-8, whereas malformed UTF-16 is an error. A last helper turns the stored relative path into a
 * local one and refuses paths that climb.
 */
#include "native/shortcuts_drag/lnk_strings.h"

#include <algorithm>

#include "paths/path_parts.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

std::unexpected<IoError> invalid_utf16() { return native_fail_invalid("invalid UTF-16 Shell Link data"); }

}  // namespace

Result<NativeLnkString> native_read_lnk_utf16_string(const NativeLeBytes& bytes, std::uint64_t position) {
  auto count = bytes.u16(position);
  if (!count) return std::unexpected(count.error());
  const std::uint64_t start = position + 2;
  // The count is in 16-bit units, so it is doubled for bytes. A count of 3 at position 10 has its
  // text at 12 to 17 and gives 18 as the next position.
  const std::uint64_t length = std::uint64_t{*count} * 2;
  if (!bytes.fits(start, length)) return native_fail_eof("Shell Link string data is truncated");
  auto text = native_utf16_to_utf8(native_utf16le_units(bytes.slice(start, length)));
  if (!text) return invalid_utf16();
  return NativeLnkString{std::move(*text), start + length};
}

Result<NativeLnkString> native_read_lnk_ansi_counted_string(const NativeLeBytes& bytes, std::uint64_t position) {
  auto count = bytes.u16(position);
  if (!count) return std::unexpected(count.error());
  const std::uint64_t start = position + 2;
  if (!bytes.fits(start, *count)) return native_fail_eof("Shell Link string data is truncated");
  return NativeLnkString{lossy_utf8(bytes.text(start, *count)), start + *count};
}

Result<std::string> native_read_lnk_utf16_null_string(const NativeLeBytes& bytes, std::uint64_t position,
                                                      std::uint64_t end) {
  // The end comes from sizes stored in the link, so it is limited to the data before the unchecked
  // reads below.
  end = std::min(end, bytes.size());
  std::uint64_t at = position;
  while (at + 2 <= end && bytes.u16_unchecked(at) != 0) at += 2;
  // The loop stops either at a zero unit or when fewer than two bytes remain. Only the second case
  // satisfies this test, and it means the terminator is absent.
  if (at + 2 > end) return native_fail_truncated();
  auto text = native_utf16_to_utf8(native_utf16le_units(bytes.slice(position, at - position)));
  if (!text) return invalid_utf16();
  return std::move(*text);
}

Result<std::string> native_read_lnk_ansi_null_string(const NativeLeBytes& bytes, std::uint64_t position,
                                                     std::uint64_t end) {
  end = std::min(end, bytes.size());
  // This must precede the subtraction below, which is unsigned and would wrap for a position past
  // the end.
  if (position >= end) return native_fail_truncated();
  const std::string_view range = bytes.text(position, end - position);
  const std::size_t zero = range.find('\0');
  if (zero == std::string_view::npos) return native_fail_truncated();
  return lossy_utf8(range.substr(0, zero));
}

Result<NativeLnkString> native_read_lnk_string_data_string(const NativeLeBytes& bytes, std::uint64_t position,
                                                           std::uint32_t link_flags) {
  if (link_flags & lnk_is_unicode) return native_read_lnk_utf16_string(bytes, position);
  return native_read_lnk_ansi_counted_string(bytes, position);
}

Result<std::uint64_t> native_skip_lnk_string_data(const NativeLeBytes& bytes, std::uint64_t position,
                                                  std::uint32_t link_flags, const std::array<std::uint32_t, 5>& bits) {
  for (std::uint32_t bit : bits) {
    // A zero entry lets a caller fill the fixed-size array when it wants fewer than five strings
    // skipped.
    if (bit == 0 || (link_flags & bit) == 0) continue;
    // Skipping decodes the string in full, so invalid UTF-16 in an unwanted field still fails the
    // whole skip.
    auto skipped = native_read_lnk_string_data_string(bytes, position, link_flags);
    if (!skipped) return std::unexpected(skipped.error());
    position = skipped->next;
  }
  return position;
}

Result<std::filesystem::path> native_lnk_relative_string_to_path(const std::string& relative) {
  std::string text = relative;
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.starts_with("./")) text.erase(0, 2);
  // Tested after the prefix is removed, since that can expose either case: "./" leaves nothing and
  // ".//x" leaves "/x".
  if (text.empty() || text.front() == '/') return native_fail_invalid("shortcut relative path is invalid");
  for (const PathComponent& component : path_components(text)) {
    // A parent component is refused wherever it stands in the path, not just at the front.
    if (component.kind == PathComponentKind::Root || component.kind == PathComponentKind::ParentFolder) {
      return native_fail_invalid("shortcut relative path escapes the working directory");
    }
  }
  return std::filesystem::path(text);
}

}  // namespace quillmere::native
