#pragma once
// A watch on a set of folders that changes while it runs, on one inotify
// instance and one thread of its own: one inotify watch per folder, at most
// `limit` of them. The folder tree watches its expanded folders with one
// (told only of items that are folders), the Trash view the trash folders it
// lists (told of every item).
//
// The handler runs on the watch's thread with the watched folder's own path:
//   - Changed: an item directly inside it was created, removed or renamed
//     (only a folder, when the watch was started for folders only);
//   - Rescan: the kernel's queue overflowed, so any folder may have changed
//     (the path is empty);
//   - FolderGone: the folder itself was deleted, moved or unmounted; it is
//     no longer watched.
// The handler is destroyed on the watch's thread when the watch ends.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/folder_watch.h"

namespace quillmere::platform {

enum class FolderSetWatchItems : std::uint8_t { Folders, Everything };

class FolderSetWatch {
 public:
  // Starts with no folder watched. Fails with the errno of inotify or of
  // starting the thread.
  static std::expected<std::unique_ptr<FolderSetWatch>, int> start(FolderSetWatchItems items, std::size_t limit,
                                                                   FolderWatchHandler handler);

  FolderSetWatch(const FolderSetWatch&) = delete;
  FolderSetWatch& operator=(const FolderSetWatch&) = delete;
  // Stops the thread and closes the descriptors.
  ~FolderSetWatch();

  // From now on watches these folders, the first `limit` of them that can
  // be watched (a folder that is gone or unreadable is left out), and no
  // other; a folder watched already keeps its watch.
  void watch_exactly(std::span<const std::filesystem::path> folders);
  // The folders watched now.
  std::vector<std::filesystem::path> watched() const;

 private:
  FolderSetWatch(FolderSetWatchItems items, std::size_t limit, int inotify_fd, int stop_fd);
  void run(FolderWatchHandler handler);

  FolderSetWatchItems items_;
  std::size_t limit_;
  int inotify_fd_;
  int stop_fd_;
  mutable std::mutex mutex_;
  std::unordered_map<int, std::filesystem::path> folders_;  // by watch descriptor
  std::thread thread_;
};

}  // namespace quillmere::platform
