/*
 * Runs the Gallery walk with the window's image and folder limits, either directly on the calling
 * thread or as a background job that owns its root, sender, cancel flag and wake callback.
 */
#include "native/file_list_gallery/gallery_snapshot.h"

#include "native/file_list/bounded_walk.h"
#include "native/file_list_gallery/gallery_page_model.h"

namespace quillmere::native {

Result<std::vector<FileEntry>> native_build_gallery_entries_snapshot(const std::filesystem::path& gallery_root,
                                                                     const std::atomic<bool>* cancel) {
  return native_gallery_image_entries_bounded(gallery_root, native_gallery_image_limit, native_walk_folder_budget,
                                              cancel);
}

void native_start_gallery_snapshot_job(std::filesystem::path gallery_root,
                                       platform::Sender<NativeGallerySnapshotJobResult> sender,
                                       platform::SharedCancelFlag cancel, std::function<void()> wake) {
  platform::spawn_background_job([root = std::move(gallery_root), sender = std::move(sender),
                                  cancel = std::move(cancel), wake = std::move(wake)]() mutable {
    Result<std::vector<FileEntry>> entries = native_build_gallery_entries_snapshot(root, cancel.get());
    // Checked again after the walk, so that neither its Interrupted error nor a result finished
    // just before the cancel is sent.
    if (cancel && cancel->load()) return;
    // The root is moved only now, since the walk read it by reference; sending before waking lets
    // the woken side find the result.
    sender.send(NativeGallerySnapshotJobResult{std::move(root), std::move(entries)});
    if (wake) wake();
  });
}

}  // namespace quillmere::native
