/*
 * Connects a platform folder watch to a channel and keeps the pair alive for one folder. The
 * handler sends each event into the channel, then asks for a window repaint, spaced by a time
 * shared between calls. Starting a watch clears the old one first and fills the three fields only
 * once the new one runs, so a failed start leaves them empty.
 */
#include "native/file_list/listing/folder_watch_state.h"

#include <atomic>
#include <chrono>

#include "native/navigation/navigation_rules.h"
#include "paths/path_parts.h"
#include "shell/window_shell.h"

namespace quillmere::native {

namespace {

// A burst of changes asks for at most one repaint per frame's time.
constexpr auto kWatchRepaintSpacing = std::chrono::milliseconds(16);

}  // namespace

Result<NativeFolderWatchHandle> native_watch_folder_changes(const std::filesystem::path& folder) {
  auto [sender, receiver] = platform::make_channel<NativeFolderChangeEvent>();
  // An atomic can be neither copied nor moved, so the handler reaches it through a shared pointer
  // and can itself be moved into the watch.
  auto last_repaint = std::make_shared<std::atomic<std::int64_t>>(0);
  auto handler = [sender = std::move(sender), last_repaint](platform::FolderWatchEvent event) {
    const bool rescan = event.kind != platform::FolderWatchEventKind::Changed;
    sender.send(NativeFolderChangeEvent{std::move(event.path), rescan});
    const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::int64_t spacing = std::chrono::steady_clock::duration(kWatchRepaintSpacing).count();
    std::int64_t previous = last_repaint->load();
    // If two calls read the same previous time, the exchange succeeds for one of them, so only
    // that one asks for the repaint.
    if (now - previous >= spacing && last_repaint->compare_exchange_strong(previous, now)) {
      shell::request_window_repaint_from_any_thread();
    }
  };
  auto watch = platform::FolderWatch::start(folder, std::move(handler));
  if (!watch) return std::unexpected(native_notify_error_to_io(watch.error()));
  return NativeFolderWatchHandle{std::move(*watch), std::move(receiver)};
}

bool NativeFolderWatchState::watches(const std::filesystem::path& folder) const {
  return watched_folder && folder_watcher && paths_equal(*watched_folder, folder);
}

void NativeFolderWatchState::watch(const std::filesystem::path& folder) {
  clear();
  Result<NativeFolderWatchHandle> handle = native_watch_folder_changes(folder);
  if (!handle) return;
  folder_watcher = std::move(handle->watch);
  folder_change_receiver.emplace(std::move(handle->receiver));
  watched_folder = folder;
}

void NativeFolderWatchState::clear() {
  folder_change_receiver.reset();
  folder_watcher.reset();
  watched_folder.reset();
}

}  // namespace quillmere::native
