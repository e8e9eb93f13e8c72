#pragma once
// The preview pane's file reads on background jobs, so that no file content
// is read in the frame (a hung mount or a slow disk never stalls the
// window). One read runs and at most one waits: a newer request replaces the
// waiting one, since the user has moved on. Each read is keyed by what it
// reads and the file's version; its result goes into that read's one-entry
// cache when it ends.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "native/preview_details/preview_file_reads.h"
#include "platform/background_job.h"

namespace quillmere::native {

enum class NativePreviewReadKind : std::uint8_t { TextSample, ArchiveSummary, ArchiveListing, PdfPageCount };

struct NativePreviewReadKey {
  NativePreviewReadKind kind = NativePreviewReadKind::TextSample;
  NativePreviewFileVersion version;

  bool operator==(const NativePreviewReadKey&) const = default;
};

using NativePreviewReadValue = std::variant<Result<NativeTextPreviewSample>, Result<ArchivePreviewSummary>,
                                            Result<std::string>, std::optional<std::size_t>>;

struct NativePreviewReadResult {
  NativePreviewReadKey key;
  NativePreviewReadValue value;
};

// The read itself, on the job's thread.
NativePreviewReadResult native_run_preview_read(const NativePreviewReadKey& key);

class NativePreviewReadJobs {
 public:
  using Reader = std::function<NativePreviewReadResult(const NativePreviewReadKey&)>;
  using Spawner = std::function<void(std::function<void()>)>;
  // `on_result` runs on the job's thread after each send (the window's
  // repaint request).
  explicit NativePreviewReadJobs(Reader reader = native_run_preview_read,
                                 Spawner spawner = platform::spawn_background_job,
                                 std::function<void()> on_result = {});

  // Asks for a read; nothing when it runs or waits already.
  void request(const NativePreviewReadKey& key);
  // A finished read, if any; the waiting one starts then.
  std::optional<NativePreviewReadResult> take_result();
  bool pending(const NativePreviewReadKey& key) const { return running_ == key || waiting_ == key; }
  const std::optional<NativePreviewReadKey>& running() const { return running_; }
  const std::optional<NativePreviewReadKey>& waiting() const { return waiting_; }

 private:
  void start(const NativePreviewReadKey& key);

  Reader reader_;
  Spawner spawner_;
  std::function<void()> on_result_;
  std::pair<platform::Sender<NativePreviewReadResult>, platform::Receiver<NativePreviewReadResult>> channel_ =
      platform::make_channel<NativePreviewReadResult>();
  std::optional<NativePreviewReadKey> running_;
  std::optional<NativePreviewReadKey> waiting_;
};

}  // namespace quillmere::native
