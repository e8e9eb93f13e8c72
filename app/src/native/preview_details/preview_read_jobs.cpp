/*
 * Keeps one read running and one waiting, and passes results back through a channel. request
 * starts a read or parks it. The owner must keep calling take_result, since only that clears
 * running_ and starts the parked read, even when the job itself has long ended.
 */
#include "native/preview_details/preview_read_jobs.h"

#include <utility>

namespace quillmere::native {

NativePreviewReadResult native_run_preview_read(const NativePreviewReadKey& key) {
  const std::filesystem::path& path = key.version.path;
  switch (key.kind) {
    case NativePreviewReadKind::TextSample:
      return {key, native_text_preview_sample_for_path(path)};
    case NativePreviewReadKind::ArchiveSummary:
      return {key, native_archive_preview_for_path(path)};
    case NativePreviewReadKind::ArchiveListing:
      return {key, native_archive_listing_clipboard_text_for_path(path)};
    case NativePreviewReadKind::PdfPageCount:
      return {key, native_pdf_page_count_for_path(path)};
  }
  return {key, std::optional<std::size_t>()};
}

NativePreviewReadJobs::NativePreviewReadJobs(Reader reader, Spawner spawner, std::function<void()> on_result)
    : reader_(std::move(reader)), spawner_(std::move(spawner)), on_result_(std::move(on_result)) {}

void NativePreviewReadJobs::request(const NativePreviewReadKey& key) {
  // Asking again for the running read leaves a different waiting one in place.
  if (pending(key)) return;
  if (!running_) {
    start(key);
  } else {
    waiting_ = key;
  }
}

void NativePreviewReadJobs::start(const NativePreviewReadKey& key) {
  running_ = key;
  // The job holds copies and not this, so it does not depend on the object staying alive or in
  // place.
  spawner_([reader = reader_, sender = channel_.first, on_result = on_result_, key] {
    sender.send(reader(key));
    if (on_result) on_result();
  });
}

std::optional<NativePreviewReadResult> NativePreviewReadJobs::take_result() {
  std::optional<NativePreviewReadResult> result = channel_.second.try_receive();
  if (!result) return std::nullopt;
  running_.reset();
  if (waiting_) {
    const NativePreviewReadKey next = std::move(*waiting_);
    waiting_.reset();
    start(next);
  }
  return result;
}

}  // namespace quillmere::native
