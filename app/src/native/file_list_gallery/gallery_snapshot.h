#pragma once
// The Gallery page's snapshot (the newest 200 images within 2000 folders of
// the Gallery root) and the background job that builds it.

#include <atomic>
#include <filesystem>
#include <functional>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "platform/background_job.h"

namespace quillmere::native {

// The walk the window keeps as its Gallery snapshot; the root's error is
// returned (and nothing should be stored, so the next read tries again).
Result<std::vector<FileEntry>> native_build_gallery_entries_snapshot(const std::filesystem::path& gallery_root,
                                                                     const std::atomic<bool>* cancel = nullptr);

struct NativeGallerySnapshotJobResult {
  std::filesystem::path gallery_root;
  Result<std::vector<FileEntry>> entries;
};

// Builds the snapshot on a thread of its own and sends it, then calls `wake`
// when given. A cancelled job sends nothing.
void native_start_gallery_snapshot_job(std::filesystem::path gallery_root,
                                       platform::Sender<NativeGallerySnapshotJobResult> sender,
                                       platform::SharedCancelFlag cancel, std::function<void()> wake = {});

}  // namespace quillmere::native
