#pragma once
// The cancel flag and the progress callback of a long archive operation, the
// same pair file operations take. The flag is tested between members and
// inside long copies; a set flag ends the operation with "file operation
// cancelled". Reports count items (archive members, or the items walked
// when writing) and their bytes.
//
// It is a small handle, passed by value: every copy tests the same flag and
// counts into the same record. A default one is never cancelled and reports
// nowhere.
//
//   FileOperationProgress state;
//   ArchiveProgress progress(cancel, callback, state);
//   progress.set_totals(entries, bytes);
//   progress.begin_item(path, size);   // also tests the flag
//   progress.advance(chunk);           // after each piece written
//   progress.end_item();

#include <cstdint>
#include <filesystem>

#include "io_error.h"
#include "operations/execution/progress.h"

namespace quillmere {

class ArchiveProgress {
 public:
  // Never cancelled, reports nowhere.
  ArchiveProgress() = default;
  ArchiveProgress(const CancelFlag& cancel, const ProgressCallback& callback, FileOperationProgress& state)
      : cancel_(&cancel), callback_(&callback), state_(&state) {}

  Status check_cancelled() const;
  bool cancel_requested() const;

  void set_totals(std::uint64_t items, std::uint64_t bytes);
  // A member starts: reported, then the flag is tested.
  Status begin_item(const std::filesystem::path& path, std::uint64_t bytes);
  // Bytes of the current member were written: reported, then the flag is
  // tested.
  Status advance(std::uint64_t bytes);
  // The current member is done.
  void end_item();

 private:
  void report() const;

  const CancelFlag* cancel_ = nullptr;
  const ProgressCallback* callback_ = nullptr;
  FileOperationProgress* state_ = nullptr;
};

}  // namespace quillmere
