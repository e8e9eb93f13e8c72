/*
 * Keeps a changing set of folders under inotify and tells a handler of changes from a thread of
 * its own. start() makes the descriptors and the thread, watch_exactly() swaps the set from a
 * caller's thread, and run() turns kernel records into events. They share the map from descriptor
 * to folder, which is read and changed under the mutex.
 */
#include "platform/folder_set_watch.h"

#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillmere::platform {

namespace {

// IN_ONLYDIR makes adding anything but a folder fail, so such a path is left out. The kernel sends
// IN_Q_OVERFLOW, IN_UNMOUNT and IN_IGNORED without being asked.
constexpr std::uint32_t kMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

std::expected<std::unique_ptr<FolderSetWatch>, int> FolderSetWatch::start(FolderSetWatchItems items, std::size_t limit,
                                                                          FolderWatchHandler handler) {
  const int inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_fd < 0) return std::unexpected(errno);
  const int stop_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (stop_fd < 0) {
    const int error = errno;
    close(inotify_fd);
    return std::unexpected(error);
  }
  // The object owns both descriptors from here on, so when the thread cannot start, its destructor
  // closes them and skips the join.
  std::unique_ptr<FolderSetWatch> watch(new FolderSetWatch(items, limit, inotify_fd, stop_fd));
  try {
    watch->thread_ = std::thread([raw = watch.get(), handler = std::move(handler)]() mutable {
      raw->run(std::move(handler));
    });
  } catch (const std::system_error& error) {
    return std::unexpected(error.code().value() != 0 ? error.code().value() : EAGAIN);
  }
  return watch;
}

FolderSetWatch::FolderSetWatch(FolderSetWatchItems items, std::size_t limit, int inotify_fd, int stop_fd)
    : items_(items), limit_(limit), inotify_fd_(inotify_fd), stop_fd_(stop_fd) {}

FolderSetWatch::~FolderSetWatch() {
  if (thread_.joinable()) {
    // A nonzero count makes the eventfd readable, which ends the wait in run(). The descriptors
    // are closed only after the join, as the thread uses them until then.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  close(stop_fd_);
  close(inotify_fd_);
}

void FolderSetWatch::watch_exactly(std::span<const std::filesystem::path> folders) {
  const std::lock_guard lock(mutex_);
  const auto wanted = [&](const std::filesystem::path& folder) {
    // Only the first `limit_` paths count as wanted here, while the loop below goes on past paths
    // that fail. With a limit of 2 and A, B, C listed, a watched C is dropped, then added afresh
    // if B cannot be watched.
    const std::size_t count = std::min(folders.size(), limit_);
    return std::any_of(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(count),
                       [&](const std::filesystem::path& listed) { return listed.native() == folder.native(); });
  };
  // Forgotten before the kernel's IN_IGNORED comes, which is then nobody's.
  for (auto it = folders_.begin(); it != folders_.end();) {
    if (wanted(it->second)) {
      ++it;
      continue;
    }
    inotify_rm_watch(inotify_fd_, it->first);
    it = folders_.erase(it);
  }
  for (const std::filesystem::path& folder : folders) {
    if (folders_.size() >= limit_) break;
    // Adding a folder watched already gives its own descriptor back.
    const int descriptor = inotify_add_watch(inotify_fd_, folder.c_str(), kMask);
    if (descriptor >= 0) folders_[descriptor] = folder;
  }
}

std::vector<std::filesystem::path> FolderSetWatch::watched() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::filesystem::path> folders;
  for (const auto& [descriptor, folder] : folders_) folders.push_back(folder);
  return folders;
}

void FolderSetWatch::run(FolderWatchHandler handler) {
  alignas(inotify_event) std::byte buffer[64 * 1024];
  while (true) {
    const std::size_t count = wait_for_inotify_records(inotify_fd_, stop_fd_, buffer);
    if (count == 0) break;
    std::vector<FolderWatchEvent> events;
    {
      // Events are gathered under the lock and handed over after it is released, so the handler
      // may itself call watch_exactly() or watched() without a deadlock.
      const std::lock_guard lock(mutex_);
      for_each_inotify_record(std::span(buffer, count), [&](int descriptor, std::uint32_t mask, std::string_view) {
        if (mask & IN_Q_OVERFLOW) {
          events.push_back({{}, FolderWatchEventKind::Rescan});
          return;
        }
        const auto folder = folders_.find(descriptor);
        if (folder == folders_.end()) return;
        if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
          events.push_back({folder->second, FolderWatchEventKind::FolderGone});
          // A folder that was moved still has its kernel watch, which must be removed; after
          // IN_IGNORED it is already gone. With the entry erased, the later IN_IGNORED finds no
          // folder, so FolderGone is reported once.
          if (!(mask & IN_IGNORED)) inotify_rm_watch(inotify_fd_, descriptor);
          folders_.erase(folder);
          return;
        }
        if (items_ == FolderSetWatchItems::Folders && !(mask & IN_ISDIR)) return;
        events.push_back({folder->second, FolderWatchEventKind::Changed});
      });
    }
    for (FolderWatchEvent& event : events) handler(std::move(event));
  }
  handler = nullptr;
}

}  // namespace quillmere::platform
