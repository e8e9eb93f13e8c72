#pragma once
// The desktop's clipboard as the window uses it for files (what the design
// calls the general pasteboard): a count of its changes, writing files for
// other programs to paste, and reading the files another program put there.
// The window holds one (the X11 clipboard, x11_system_pasteboard.h), or none
// when no display answers; tests hand it their own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/payload.h"
#include "io_error.h"
#include "native/shortcuts_drag/drag_out.h"

namespace quillmere::native {

using NativePasteboardReadResult = Result<std::optional<ClipboardPayload>>;

class NativeSystemPasteboard {
 public:
  virtual ~NativeSystemPasteboard() = default;

  // Changes of the clipboard's owner so far, the window's own writes
  // included.
  virtual std::uint64_t change_count() const = 0;
  // The files in every form other programs read; returns once
  // change_count() includes this write.
  virtual Status write_files(const std::vector<std::filesystem::path>& paths) = 0;
  // The files on the clipboard as a Copy payload of their file URLs; none
  // when it holds no local files. `done` runs once, maybe on another thread.
  virtual void read_files(std::function<void(NativePasteboardReadResult)> done) = 0;

  // Starts a drag of the files out of the window, on the clipboard's
  // display (drag_out.h), and returns at once. Unsupported "dragging to
  // other apps is not available" where the desktop's drags are not.
  virtual Status start_drag_out(NativeDragOutRequest request) {
    (void)request;
    return fail(ErrorKind::Unsupported, "dragging to other apps is not available");
  }
  virtual NativeDragOutState drag_out_state() const { return NativeDragOutState::Idle; }
  // How the drag ended, once; none while it runs.
  virtual std::optional<NativeDragOutEnd> take_drag_out_end() { return std::nullopt; }
};

// The files of the URLs on the pasteboard. An empty list writes nothing;
// URLs that are not local file URLs are left out, and with none left the
// error is Other "no valid file URLs to write to the pasteboard". Without a
// pasteboard, or when it refuses, Other "failed to write file URLs to the
// pasteboard".
Status write_finder_clipboard_file_urls(NativeSystemPasteboard* pasteboard, const std::vector<std::string>& urls);

// A Copy payload of the paths' file URLs; none for no paths.
std::optional<ClipboardPayload> native_pasteboard_payload_for_paths(const std::vector<std::filesystem::path>& paths);

}  // namespace quillmere::native
