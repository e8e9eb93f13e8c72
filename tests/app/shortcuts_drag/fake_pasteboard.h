#pragma once
// A pasteboard of the test's own: other programs' copies are calls, reads
// answer at once (or with a chosen error), and the reads are counted.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "native/shortcuts_drag/system_pasteboard.h"

namespace quillmere::testing {

using native::native_pasteboard_payload_for_paths;
using native::NativePasteboardReadResult;

class FakePasteboard final : public native::NativeSystemPasteboard {
 public:
  std::uint64_t change_count() const override { return count; }
  Status write_files(const std::vector<std::filesystem::path>& paths) override {
    if (refuse_writes) return fail(ErrorKind::Other, "refused");
    files = paths;
    ++count;
    return {};
  }
  void read_files(std::function<void(NativePasteboardReadResult)> done) override {
    ++reads;
    if (read_error) {
      done(std::unexpected(*read_error));
      return;
    }
    done(files ? native_pasteboard_payload_for_paths(*files) : std::optional<ClipboardPayload>{});
  }

  // Drags out of the window, when `drags_out` is set: recorded, with the
  // state and the end the test chooses.
  Status start_drag_out(native::NativeDragOutRequest request) override {
    if (!drags_out) return NativeSystemPasteboard::start_drag_out(std::move(request));
    drag_out_requests.push_back(std::move(request));
    return {};
  }
  native::NativeDragOutState drag_out_state() const override { return drag_out_now; }
  std::optional<native::NativeDragOutEnd> take_drag_out_end() override {
    return std::exchange(drag_out_end, std::nullopt);
  }

  // Another program puts text (no files) or files on the clipboard.
  void other_program_copies_text() {
    files.reset();
    ++count;
  }
  void other_program_copies_files(std::vector<std::filesystem::path> paths) {
    files = std::move(paths);
    ++count;
  }

  std::uint64_t count = 0;
  std::optional<std::vector<std::filesystem::path>> files;
  std::optional<IoError> read_error;
  bool refuse_writes = false;
  int reads = 0;
  bool drags_out = false;
  std::vector<native::NativeDragOutRequest> drag_out_requests;
  native::NativeDragOutState drag_out_now = native::NativeDragOutState::Idle;
  std::optional<native::NativeDragOutEnd> drag_out_end;
};

}  // namespace quillmere::testing
