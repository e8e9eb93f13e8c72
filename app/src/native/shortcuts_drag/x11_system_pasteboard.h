#pragma once
// The window's pasteboard on the X11 clipboard (platform/x11_clipboard.h).
// Files are offered as text/uri-list, x-special/gnome-copied-files (always
// "copy": no other program is to move what the window's own Cut may still
// move), the paths as UTF8_STRING, and, for an image file among them, the
// first one's picture as image/png, made only when a program asks.
// Reading asks for text/uri-list, then x-special/gnome-copied-files, on the
// clipboard's thread, within 2 seconds and 64 MiB; the list is read there
// too, so a list of 100,000 files never holds up a frame.

#include <memory>
#include <string>

#include "native/shortcuts_drag/system_pasteboard.h"
#include "platform/x11_clipboard.h"

namespace quillmere::native {

// The reading limits.
inline constexpr std::chrono::milliseconds native_pasteboard_read_time_limit{2000};
inline constexpr std::size_t native_pasteboard_read_byte_limit = std::size_t{64} << 20;

class NativeX11SystemPasteboard final : public NativeSystemPasteboard {
 public:
  explicit NativeX11SystemPasteboard(std::unique_ptr<platform::X11Clipboard> clipboard)
      : clipboard_(std::move(clipboard)) {}

  std::uint64_t change_count() const override { return clipboard_->change_count(); }
  Status write_files(const std::vector<std::filesystem::path>& paths) override;
  void read_files(std::function<void(NativePasteboardReadResult)> done) override;
  // Offered while dragged: text/uri-list (each path's own bytes),
  // x-special/gnome-copied-files ("copy"), and the paths as
  // text/plain;charset=utf-8 and UTF8_STRING; the copy action only.
  Status start_drag_out(NativeDragOutRequest request) override;
  NativeDragOutState drag_out_state() const override;
  std::optional<NativeDragOutEnd> take_drag_out_end() override;

 private:
  std::unique_ptr<platform::X11Clipboard> clipboard_;
};

// On the display (empty: $DISPLAY); none when it cannot be opened.
std::unique_ptr<NativeSystemPasteboard> native_open_x11_system_pasteboard(const std::string& display = {});

// The payload of what a read of the clipboard gave (the target it came
// as and its bytes), or the read's error as the window shows it: Other "the
// clipboard owner did not answer", "the clipboard holds too many items",
// "the clipboard owner sent data that cannot be read".
NativePasteboardReadResult native_pasteboard_payload_from_read(platform::ClipboardReadResult read);

}  // namespace quillmere::native
