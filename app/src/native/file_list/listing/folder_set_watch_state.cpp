#include "native/file_list/listing/folder_set_watch_state.h"

#include <algorithm>

#include "shell/window_shell.h"

namespace quillmere::native {

bool NativeFolderSetWatchState::watch_exactly(std::vector<std::filesystem::path> folders) {
  if (folders.size() > limit_) folders.resize(limit_);
  // After a change the same list is watched again: a folder that could not
  // be watched before (not made yet) may be there now.
  if (watch_ && folders == wanted_ && !resync_) return false;
  resync_ = false;
  if (folders.empty()) {
    clear();
    return false;
  }
  if (!watch_) {
    auto started = platform::FolderSetWatch::start(items_, limit_, [changed = changed_](platform::FolderWatchEvent) {
      // A burst of events wakes the window once, until the frame takes it.
      if (!changed->exchange(true)) shell::request_window_repaint_from_any_thread();
    });
    // Without a watch the folders are read again only when asked to.
    if (!started) return false;
    watch_ = std::move(*started);
  }
  const std::vector<std::filesystem::path> before = watch_->watched();
  watch_->watch_exactly(folders);
  wanted_ = std::move(folders);
  const auto was_watched = [&](const std::filesystem::path& folder) {
    return std::find(before.begin(), before.end(), folder) != before.end();
  };
  const std::vector<std::filesystem::path> now = watch_->watched();
  return !std::all_of(now.begin(), now.end(), was_watched);
}

void NativeFolderSetWatchState::clear() {
  watch_.reset();
  wanted_.clear();
  changed_->store(false);
}

bool NativeFolderSetWatchState::take_changed() {
  const bool changed = changed_->exchange(false);
  if (changed) resync_ = true;
  return changed;
}

std::vector<std::filesystem::path> NativeFolderSetWatchState::watched() const {
  return watch_ ? watch_->watched() : std::vector<std::filesystem::path>{};
}

}  // namespace quillmere::native
