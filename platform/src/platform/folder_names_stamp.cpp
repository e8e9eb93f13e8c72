/*
 * Turns a folder's status into a stamp that stands for its names, or gives none when the times
 * cannot be relied on. The status and the check of the file system both go through one open
 * descriptor, so they concern the same folder even if the path is renamed meanwhile.
 */
#include "platform/folder_names_stamp.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_system.h"

namespace quillmere::platform {

namespace {

// The local file systems of the kernel's own (ext2/3/4, XFS, Btrfs, F2FS,
// tmpfs): the same ones whose one flush covers every file.
bool times_follow_names(int fd) { return volume_flush_covers_every_file(fd); }

}  // namespace

std::optional<FolderNamesStamp> folder_names_stamp(const std::filesystem::path& folder,
                                                   std::chrono::system_clock::time_point now,
                                                   std::chrono::milliseconds settled) {
  if (folder.native().find('\0') != std::string::npos) return std::nullopt;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<FolderNamesStamp> stamp;
  SysResult<FileStatus> status = handle_status(fd);
  if (status && times_follow_names(fd)) {
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(status->changed.seconds) +
                                                                        std::chrono::nanoseconds(status->changed.nanoseconds)));
    // With `settled` at 2 seconds, a change at 12:00:05 gives no stamp at 12:00:06 and one at
    // 12:00:07. A change time ahead of `now` gives a negative age and so no stamp.
    if (now - changed >= settled) stamp = FolderNamesStamp{status->device, status->inode, status->modified, status->changed};
  }
  ::close(fd);
  return stamp;
}

}  // namespace quillmere::platform
