#include "native/file_list/listing/folder_rescan_job.h"

#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "shell/window_shell.h"

namespace quillmere::native {

void NativeFolderRescanJob::start(const std::filesystem::path& path) {
  auto [sender, job_receiver] = platform::make_channel<NativeFolderRescanResult>();
  await(path, std::move(job_receiver));
  platform::spawn_background_job([sender = std::move(sender), path] {
    Result<std::vector<FileEntry>> quick = native_fast_directory_entries(path);
    if (!quick) {
      sender.send(NativeFolderRescanResult{path, std::unexpected(quick.error()), true});
    } else if (native_folder_shows_quick_listing_first(path, *quick)) {
      sender.send(NativeFolderRescanResult{path, std::move(*quick), true});
    } else {
      sender.send(NativeFolderRescanResult{path, native_list_directory_entries(path), false});
    }
    shell::request_window_repaint_from_any_thread();
  });
}

void NativeFolderRescanJob::await(const std::filesystem::path& path,
                                  platform::Receiver<NativeFolderRescanResult> job_receiver) {
  folder = path;
  receiver.emplace(std::move(job_receiver));
}

NativeFolderRescanPoll NativeFolderRescanJob::poll() {
  NativeFolderRescanPoll found;
  if (!receiver) return found;
  if (std::optional<NativeFolderRescanResult> result = receiver->try_receive()) {
    found.result = std::move(result);
  } else if (receiver->status() == platform::ReceiveStatus::Disconnected) {
    found.worker_stopped = true;
  } else {
    return found;
  }
  clear();
  return found;
}

void NativeFolderRescanJob::clear() {
  receiver.reset();
  folder.reset();
}

}  // namespace quillmere::native
