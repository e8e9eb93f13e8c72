/*
 * Converts between a trashed item's former path plus time and the single attribute value that
 * holds them, and writes or removes that attribute on the item. A POSIX path cannot contain a zero
 * byte, so splitting at the first one gives back the path exactly as it was encoded.
 */
#include "trash/trash_origin.h"

#include <chrono>

#include "operations/extended_attributes.h"
#include "text/utf8.h"

namespace quillmere {

std::string encode_trash_origin(const std::filesystem::path& original_path, std::uint64_t recorded_seconds) {
  std::string value = original_path.native();
  value.push_back('\0');
  value += std::to_string(recorded_seconds);
  return value;
}

std::optional<TrashOriginRecord> parse_trash_origin(std::string_view value) {
  const auto zero = value.find('\0');
  if (zero == std::string_view::npos) return std::nullopt;
  std::string_view number = value.substr(zero + 1);
  if (!is_valid_utf8(number)) return std::nullopt;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty()) return std::nullopt;
  std::uint64_t seconds = 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so the sum never wraps: 18446744073709551615 is accepted, and the
    // same number ending in 6 is refused.
    if (seconds > (UINT64_MAX - digit) / 10) return std::nullopt;
    seconds = seconds * 10 + digit;
  }
  // The path is not judged here and may be empty or relative; earlier_trash_item checks it with
  // is_restorable_location.
  return TrashOriginRecord{std::filesystem::path(std::string(value.substr(0, zero))), seconds};
}

Status record_trash_origin(const std::filesystem::path& item, const std::filesystem::path& original) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return write_xattr(item, trash_origin_attribute,
                     encode_trash_origin(original, seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds)));
}

Status remove_trash_origin(const std::filesystem::path& item) { return remove_xattr(item, trash_origin_attribute); }

}  // namespace quillmere
