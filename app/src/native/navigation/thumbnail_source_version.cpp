/*
 * Names the thumbnail modes and splits a file time into floored seconds and a nanosecond
 * remainder.
 */
#include "native/navigation/thumbnail_source_version.h"

#include <chrono>

namespace quillmere::native {

std::string_view native_thumbnail_mode_name(NativeThumbnailMode mode) {
  return mode == NativeThumbnailMode::Icon ? "Icon" : "Preview";
}

NativeThumbnailSourceVersion NativeThumbnailSourceVersion::from_system_time(FileTime time) {
  constexpr __int128 billion = 1'000'000'000;
  const __int128 nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  __int128 seconds = nanos / billion;
  __int128 rest = nanos % billion;
  // Integer division truncates towards zero, so times before 1970 need a borrow: -1250000000 ns
  // divides into -1 and -250000000, which becomes -2 and 750000000.
  if (rest < 0) {
    seconds -= 1;
    rest += billion;
  }
  return {seconds, static_cast<std::uint32_t>(rest)};
}

}  // namespace quillmere::native
