#pragma once
// The two kinds of thumbnail and the version of a thumbnail's source: its
// modification time as whole seconds (floored) and a non-negative nanosecond
// part, so that a changed file gets a new thumbnail.

#include <compare>
#include <cstdint>
#include <string_view>

#include "model/file_entry.h"

namespace quillmere::native {

enum class NativeThumbnailMode : std::uint8_t { Icon = 0, Preview = 1 };

// "Icon" or "Preview".
std::string_view native_thumbnail_mode_name(NativeThumbnailMode mode);

struct NativeThumbnailSourceVersion {
  __int128 seconds = 0;           // since 1970-01-01 UTC, floored
  std::uint32_t nanoseconds = 0;  // 0..999999999

  // A time before 1970 gives negative seconds and the nanoseconds that lead
  // from them up to the time: half a second before 1970 is (-1, 500000000).
  static NativeThumbnailSourceVersion from_system_time(FileTime time);

  auto operator<=>(const NativeThumbnailSourceVersion&) const = default;
};

}  // namespace quillmere::native
