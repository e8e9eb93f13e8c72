/*
 * Asks statx for a file's creation time and returns it only when the kernel both reports the field
 * and fills it with something other than zero.
 */
#include "platform/file_birth_time.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace quillmere::platform {

std::optional<timespec> file_birth_time(const char* path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path, AT_STATX_SYNC_AS_STAT, STATX_BTIME, &info) != 0) return std::nullopt;
  if (!statx_birth_time_kept(info)) return std::nullopt;
  return timespec{static_cast<time_t>(info.stx_btime.tv_sec), static_cast<long>(info.stx_btime.tv_nsec)};
}

// Only a time with both parts zero is refused: 0 seconds and 5 nanoseconds still counts.
bool statx_birth_time_kept(const struct statx& info) {
  return (info.stx_mask & STATX_BTIME) != 0 && (info.stx_btime.tv_sec != 0 || info.stx_btime.tv_nsec != 0);
}

}  // namespace quillmere::platform
