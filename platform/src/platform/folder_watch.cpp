/*
 * Turns the kernel's inotify records for one folder into events for a handler. start opens the
 * inotify descriptor, the folder's watch and an eventfd used for stopping, then hands them to an
 * object whose thread loops in run: wait and read, parse, call the handler. The destructor signals
 * the eventfd and joins the thread before it closes either descriptor, because the thread polls
 * both. The folder_gone flag carries the end of the watch from the parser back to that loop.
 */
#include "platform/folder_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace quillmere::platform {

std::uint32_t folder_watch_event_mask() {
  // IN_CLOSE_WRITE reports a written file once its writer closes it, where IN_MODIFY would report
  // the separate writes. The kernel sends IN_Q_OVERFLOW, IN_UNMOUNT and IN_IGNORED without being
  // asked, so they are handled later but not listed here.
  return IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF |
         IN_MOVE_SELF;
}

void for_each_inotify_record(std::span<const std::byte> records,
                             const std::function<void(int, std::uint32_t, std::string_view)>& visit) {
  std::size_t offset = 0;
  while (offset + sizeof(inotify_event) <= records.size()) {
    // Copied out because a span of bytes promises no alignment for the struct.
    inotify_event header;
    std::memcpy(&header, records.data() + offset, sizeof header);
    // header.len counts the name with its null padding: a 16-byte header and "a.txt" padded to 16
    // make a record of 32 bytes. It is 0 when the event is about the folder itself.
    const std::size_t record_size = sizeof(inotify_event) + header.len;
    if (offset + record_size > records.size()) break;
    const char* name_bytes = reinterpret_cast<const char*>(records.data() + offset + sizeof(inotify_event));
    offset += record_size;
    // strnlen drops the padding. The view points into the buffer, so a visitor must copy a name it
    // wants to keep.
    visit(header.wd, header.mask, std::string_view(name_bytes, strnlen(name_bytes, header.len)));
  }
}

std::size_t wait_for_inotify_records(int inotify_fd, int stop_fd, std::span<std::byte> buffer) {
  while (true) {
    pollfd fds[2] = {{inotify_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    // Stopping is tested first, so records still queued at that moment are left unread.
    if (fds[1].revents != 0) return 0;
    if (fds[0].revents == 0) continue;
    const ssize_t count = read(inotify_fd, buffer.data(), buffer.size());
    if (count < 0) {
      // The descriptor does not block, so a wake with nothing to read gives EAGAIN and goes back
      // to poll.
      if (errno == EINTR || errno == EAGAIN) continue;
      return 0;
    }
    return static_cast<std::size_t>(count);
  }
}

std::vector<FolderWatchEvent> folder_watch_events_from_records(std::span<const std::byte> records,
                                                               const std::filesystem::path& folder,
                                                               int watch_descriptor, bool& folder_gone) {
  std::vector<FolderWatchEvent> events;
  for_each_inotify_record(records, [&](int descriptor, std::uint32_t mask, std::string_view name) {
    // An overflow record carries the descriptor -1 and would be dropped by the comparison below,
    // so it is tested first.
    if (mask & IN_Q_OVERFLOW) {
      events.push_back({folder, FolderWatchEventKind::Rescan});
      return;
    }
    if (descriptor != watch_descriptor) return;
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
      // A moved folder keeps its watch in the kernel, but its events would
      // come under the old name, so the watch ends there too.
      if (!folder_gone) events.push_back({folder, FolderWatchEventKind::FolderGone});
      // A deleted folder gives IN_DELETE_SELF and then IN_IGNORED; the flag makes one FolderGone
      // of the two.
      folder_gone = true;
      return;
    }
    if (folder_gone) return;
    events.push_back({name.empty() ? folder : folder / name, FolderWatchEventKind::Changed});
  });
  return events;
}

std::expected<std::unique_ptr<FolderWatch>, int> FolderWatch::start(std::filesystem::path folder,
                                                                    FolderWatchHandler handler) {
  const int inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_fd < 0) return std::unexpected(errno);
  const int watch_descriptor = inotify_add_watch(inotify_fd, folder.c_str(), folder_watch_event_mask() | IN_ONLYDIR);
  if (watch_descriptor < 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    close(inotify_fd);
    return std::unexpected(error);
  }
  const int stop_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (stop_fd < 0) {
    const int error = errno;
    close(inotify_fd);
    return std::unexpected(error);
  }
  // From here the object owns both descriptors, and an early return closes them through its
  // destructor.
  std::unique_ptr<FolderWatch> watch(new FolderWatch(std::move(folder), inotify_fd, stop_fd, watch_descriptor));
  try {
    // The raw pointer stays valid because the destructor joins the thread. The lambda is mutable
    // so that the handler can be moved on into run.
    watch->thread_ = std::thread([raw = watch.get(), handler = std::move(handler)]() mutable {
      raw->run(std::move(handler));
    });
  } catch (const std::system_error& error) {
    // The destructor must not wait for a thread that never started.
    return std::unexpected(error.code().value() != 0 ? error.code().value() : EAGAIN);
  }
  return watch;
}

FolderWatch::FolderWatch(std::filesystem::path folder, int inotify_fd, int stop_fd, int watch_descriptor)
    : folder_(std::move(folder)), inotify_fd_(inotify_fd), stop_fd_(stop_fd), watch_descriptor_(watch_descriptor) {}

FolderWatch::~FolderWatch() {
  // A thread that has already ended by itself is still joinable and must be joined too.
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  close(stop_fd_);
  close(inotify_fd_);
}

void FolderWatch::run(FolderWatchHandler handler) {
  // Aligned for inotify_event; big enough for many records per read.
  alignas(inotify_event) std::byte buffer[64 * 1024];
  bool folder_gone = false;
  while (!folder_gone) {
    const std::size_t count = wait_for_inotify_records(inotify_fd_, stop_fd_, buffer);
    if (count == 0) break;
    for (auto& event : folder_watch_events_from_records(std::span(buffer, count), folder_, watch_descriptor_,
                                                        folder_gone)) {
      handler(std::move(event));
    }
  }
  // Set before the handler is dropped, so whoever sees the channel close already finds running()
  // false.
  running_.store(false);
  // Dropping the handler closes whatever channel it feeds.
  handler = nullptr;
}

}  // namespace quillmere::platform
