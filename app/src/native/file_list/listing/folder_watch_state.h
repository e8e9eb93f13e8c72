#pragma once
// The watch of the shown folder: the platform's watch, the channel its
// handler passes every changed path into, the folder it watches, and when
// the folder was last read again (by a watch event or the periodic rescan).

#include <filesystem>
#include <memory>
#include <optional>

#include "io_error.h"
#include "native/app_state/instant.h"
#include "native/file_list/listing/folder_changes.h"
#include "platform/background_job.h"
#include "platform/folder_watch.h"

namespace quillmere::native {

// A started watch and the receiving end of its channel.
struct NativeFolderWatchHandle {
  std::unique_ptr<platform::FolderWatch> watch;
  platform::Receiver<NativeFolderChangeEvent> receiver;
};
// Watches the folder; the handler passes every changed path into the channel
// and wakes the window, at most once per frame's time for a burst.
Result<NativeFolderWatchHandle> native_watch_folder_changes(const std::filesystem::path& folder);

struct NativeFolderWatchState {
  std::unique_ptr<platform::FolderWatch> folder_watcher;
  std::optional<platform::Receiver<NativeFolderChangeEvent>> folder_change_receiver;
  std::optional<std::filesystem::path> watched_folder;
  NativeInstant last_folder_poll;

  // Whether a watch of `folder` runs now.
  bool watches(const std::filesystem::path& folder) const;
  // Starts watching `folder` in place of any earlier watch. A watch that
  // cannot start leaves none (the periodic rescan still finds changes).
  void watch(const std::filesystem::path& folder);
  // Stops the watch and drops its channel.
  void clear();
};

}  // namespace quillmere::native
