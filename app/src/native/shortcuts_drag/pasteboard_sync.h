#pragma once
// Keeping the window's own clipboard and the desktop's in step. The window's
// clipboard (with its Move effect after a Cut) stays in charge while the
// desktop's clipboard still holds what the window last wrote there; once
// another program has put something on it, a Paste takes that program's
// files, or finds nothing to paste. A Cut that completed moves used up is
// not taken back from the desktop's clipboard, which still lists its files.
//
// The counts are the pasteboard's change counts (system_pasteboard.h):
//   last seen: after the window wrote files to it, and after each reading;
//   ignored:   the last seen count when completed moves used up a Cut.
// Reading the desktop's clipboard may wait on another program, so it runs
// on the clipboard's thread and a Paste that needs it goes on when the read
// arrives (NativePasteboardState), in a later frame.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "clipboard/payload.h"
#include "io_error.h"
#include "native/shortcuts_drag/system_pasteboard.h"
#include "platform/background_job.h"

namespace quillmere::native {

// Whether a Paste must read the desktop's clipboard first, given the
// window's clipboard, the counts and the pasteboard's count now.
bool native_pasteboard_needs_read(bool has_window_clipboard, std::optional<std::uint64_t> last_seen,
                                  std::optional<std::uint64_t> ignored, std::uint64_t change_count);

// A finished reading: the pasteboard's count when it started and its files.
struct NativePasteboardRead {
  std::uint64_t change_count = 0;
  NativePasteboardReadResult payload;
};

// Takes a reading: its files replace the window's clipboard (none clears
// it) and the last seen count becomes the count it started at. An error
// changes nothing and is returned.
Status native_adopt_pasteboard_read(std::optional<ClipboardPayload>& clipboard, std::optional<std::uint64_t>& last_seen,
                                    NativePasteboardRead read);

// A Paste waiting for the desktop's clipboard: into which folder, and
// whether it came from a navigation-pane folder.
struct NativePendingPasteboardPaste {
  std::filesystem::path destination;
  bool into_navigation_folder = false;
};

struct NativePasteboardState {
  // None without a display.
  std::unique_ptr<NativeSystemPasteboard> pasteboard;
  std::optional<std::uint64_t> last_seen_change_count;
  std::optional<std::uint64_t> ignored_change_count;
  // Readings finished on the clipboard's thread, for the frame to take.
  platform::Sender<NativePasteboardRead> read_sender;
  platform::Receiver<NativePasteboardRead> read_receiver;
  bool read_running = false;
  std::optional<NativePendingPasteboardPaste> pending_paste;

  NativePasteboardState();
  explicit NativePasteboardState(std::unique_ptr<NativeSystemPasteboard> pasteboard);

  // Starts a reading unless one runs; `wake` is called on the clipboard's
  // thread once it has arrived.
  void start_read(std::function<void()> wake);
  // The reading that has arrived, if any.
  std::optional<NativePasteboardRead> take_read();

 private:
  NativePasteboardState(
      std::unique_ptr<NativeSystemPasteboard> pasteboard,
      std::pair<platform::Sender<NativePasteboardRead>, platform::Receiver<NativePasteboardRead>> channel);
};

}  // namespace quillmere::native
