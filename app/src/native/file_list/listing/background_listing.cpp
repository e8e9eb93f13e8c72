#include "native/file_list/listing/background_listing.h"

#include "native/file_list/listing/directory_listing.h"
#include "paths/path_parts.h"
#include "shell/window_shell.h"

namespace quillmere::native {

bool NativeBackgroundListing::awaits(const std::filesystem::path& folder) const {
  return awaited_listing_path && paths_equal(*awaited_listing_path, folder);
}

void NativeBackgroundListing::start(const std::filesystem::path& folder) {
  if (awaits(folder)) {
    reload_requested_path = folder;
    return;
  }
  reload_requested_path.reset();
  awaited_listing_path = folder;
  platform::spawn_background_job([sender = listing_sender, folder] {
    sender.send(NativeDirectoryEntriesLoadResult{folder, native_list_directory_entries(folder)});
    // Shown at once rather than at the next timed repaint.
    shell::request_window_repaint_from_any_thread();
  });
}

}  // namespace quillmere::native
