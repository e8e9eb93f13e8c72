#include "platform/folder_names_stamp.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace quillmere::platform {

namespace {

bool times_follow_names(int fd) {
  struct statfs volume {};
  if (::fstatfs(fd, &volume) != 0) return false;
  switch (static_cast<unsigned long>(volume.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x01021994:  // tmpfs
      return true;
    default: return false;
  }
}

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
    if (now - changed >= settled) stamp = FolderNamesStamp{status->device, status->inode, status->modified, status->changed};
  }
  ::close(fd);
  return stamp;
}

}  // namespace quillmere::platform
