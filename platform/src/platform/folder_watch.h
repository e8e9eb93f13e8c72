#pragma once
// A watch on one folder and the items directly inside it, on inotify. A thread
// of the watch's own reads the kernel's events and hands every changed path
// to a handler; the handler runs on that thread and must only pass the path
// on (for example into a channel).
//
//   auto watch = FolderWatch::start(folder, [sender](FolderWatchEvent event) { sender.send(event.path); });
//
// Besides the changes of items inside the folder, the handler is told, with
// the folder's own path:
//   - Rescan: the kernel's event queue overflowed, so changes were lost and
//     the folder must be read again;
//   - FolderGone: the folder itself was deleted, moved away or its file system
//     unmounted. The watch then ends by itself.
// When the watch ends (stopped, or the folder gone) the handler is destroyed
// on the watch's thread, so a channel sender it owns closes its channel.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

namespace quillmere::platform {

enum class FolderWatchEventKind : std::uint8_t {
  Changed,     // an item directly inside the folder was created, removed, renamed or written
  Rescan,      // events were lost; read the whole folder again
  FolderGone,  // the folder itself was deleted, moved or unmounted
};

struct FolderWatchEvent {
  std::filesystem::path path;
  FolderWatchEventKind kind = FolderWatchEventKind::Changed;

  bool operator==(const FolderWatchEvent&) const = default;
};

using FolderWatchHandler = std::function<void(FolderWatchEvent)>;

// The inotify events a folder watch asks for.
std::uint32_t folder_watch_event_mask();

// Turns a buffer of raw inotify records read from the watch's descriptor into
// events for `folder` (watched as `watch_descriptor`), in the kernel's order.
// Sets `folder_gone` when the records say the watch has ended. Records cut off
// at the end of the buffer are ignored.
std::vector<FolderWatchEvent> folder_watch_events_from_records(std::span<const std::byte> records,
                                                               const std::filesystem::path& folder,
                                                               int watch_descriptor, bool& folder_gone);

// Calls `visit(watch_descriptor, mask, name)` for each whole inotify record in
// `records`, in order; a record cut off at the end of the buffer is ignored.
void for_each_inotify_record(std::span<const std::byte> records,
                             const std::function<void(int, std::uint32_t, std::string_view)>& visit);

// Waits until `inotify_fd` has records or `stop_fd` is signalled and reads the
// records into `buffer`. Returns how many bytes were read, or 0 once the watch
// should end (stopped, or a descriptor failed).
std::size_t wait_for_inotify_records(int inotify_fd, int stop_fd, std::span<std::byte> buffer);

class FolderWatch {
 public:
  // Watches `folder` (not recursively). Fails with the errno of inotify, of
  // adding the watch (ENOENT, ENOTDIR, EACCES, ENOSPC for too many watches)
  // or of starting the thread.
  static std::expected<std::unique_ptr<FolderWatch>, int> start(std::filesystem::path folder,
                                                                FolderWatchHandler handler);

  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  // Stops the thread and closes the descriptors; waits only for the handler
  // call in progress, if any.
  ~FolderWatch();

  const std::filesystem::path& folder() const { return folder_; }
  // False once the watch has ended on its own (the folder is gone).
  bool running() const { return running_.load(); }

 private:
  FolderWatch(std::filesystem::path folder, int inotify_fd, int stop_fd, int watch_descriptor);
  void run(FolderWatchHandler handler);

  std::filesystem::path folder_;
  int inotify_fd_;
  int stop_fd_;
  int watch_descriptor_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace quillmere::platform
