#pragma once
// The trash-origin record: one extended attribute on an item inside a trash
// folder holding its former path, a zero byte and the decimal UNIX seconds
// at which it was trashed. Any program can write this attribute, so what it
// says is outside input.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"

namespace quillmere {

inline constexpr std::string_view trash_origin_attribute = "com.quillmere.trash-origin";

struct TrashOriginRecord {
  std::filesystem::path original_path;
  std::uint64_t recorded_seconds = 0;

  bool operator==(const TrashOriginRecord&) const = default;
};

std::string encode_trash_origin(const std::filesystem::path& original_path, std::uint64_t recorded_seconds);
// None for a value without a zero byte or without a plain decimal number
// (one optional "+", digits only, no overflow) after it.
std::optional<TrashOriginRecord> parse_trash_origin(std::string_view value);

// Writes the record for `original` on the item, stamped with the current time.
Status record_trash_origin(const std::filesystem::path& item, const std::filesystem::path& original);
// Removes the record; success when there was none.
Status remove_trash_origin(const std::filesystem::path& item);

}  // namespace quillmere
