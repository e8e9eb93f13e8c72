#pragma once
// A watch on a set of folders whose only news is that one of them changed:
// the folder tree's expanded folders, the Trash view's trash folders. One
// inotify instance and thread (platform/folder_set_watch.h), started when a
// folder is first wanted; a change wakes the window.

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/folder_set_watch.h"

namespace quillmere::native {

class NativeFolderSetWatchState {
 public:
  NativeFolderSetWatchState(platform::FolderSetWatchItems items, std::size_t limit) : items_(items), limit_(limit) {}

  // Watches these folders from now on (the first `limit`); the same list as
  // the last call changes nothing. True when a folder was added: what was
  // read of it before its watch began may be stale already.
  bool watch_exactly(std::vector<std::filesystem::path> folders);
  // Stops watching.
  void clear();
  // Whether a watched folder changed (or went, or events were lost) since
  // the last call.
  bool take_changed();
  // The folders watched now.
  std::vector<std::filesystem::path> watched() const;

 private:
  platform::FolderSetWatchItems items_;
  std::size_t limit_;
  std::vector<std::filesystem::path> wanted_;
  bool resync_ = false;
  std::shared_ptr<std::atomic<bool>> changed_ = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<platform::FolderSetWatch> watch_;
};

}  // namespace quillmere::native
