#include "platform/file_birth_time.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace quillmere::platform {

std::optional<timespec> birth_time_from_statx(std::uint32_t mask, std::int64_t seconds, std::uint32_t nanoseconds) {
  if ((mask & STATX_BTIME) == 0) return std::nullopt;
  if (seconds == 0 && nanoseconds == 0) return std::nullopt;
  return timespec{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
}

std::optional<timespec> file_birth_time(const char* path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path, AT_STATX_SYNC_AS_STAT, STATX_BTIME, &info) != 0) return std::nullopt;
  return birth_time_from_statx(info.stx_mask, info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
}

}  // namespace quillmere::platform
