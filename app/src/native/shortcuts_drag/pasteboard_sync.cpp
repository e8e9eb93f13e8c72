/*
 * Decides from change counts when a Paste has to read the desktop's clipboard, and carries the
 * result back. A reading goes from start_read through the channel to take_read, and
 * native_adopt_pasteboard_read then puts it into the window's clipboard.
 */
#include "native/shortcuts_drag/pasteboard_sync.h"

namespace quillmere::native {

bool native_pasteboard_needs_read(bool has_window_clipboard, std::optional<std::uint64_t> last_seen,
                                  std::optional<std::uint64_t> ignored, std::uint64_t change_count) {
  // Without a last seen count nothing is taken as changed, so a window clipboard stays in charge.
  const bool changed = last_seen && *last_seen != change_count;
  if (!changed && has_window_clipboard) return false;
  // With 7 ignored, a count of 7 reads nothing and a count of 8 reads again.
  if (!has_window_clipboard && ignored && *ignored == change_count) return false;
  return true;
}

Status native_adopt_pasteboard_read(std::optional<ClipboardPayload>& clipboard, std::optional<std::uint64_t>& last_seen,
                                    NativePasteboardRead read) {
  if (!read.payload) return std::unexpected(read.payload.error());
  clipboard = std::move(*read.payload);
  last_seen = read.change_count;
  return {};
}

NativePasteboardState::NativePasteboardState() : NativePasteboardState(nullptr) {}

NativePasteboardState::NativePasteboardState(std::unique_ptr<NativeSystemPasteboard> pasteboard)
    : NativePasteboardState(std::move(pasteboard), platform::make_channel<NativePasteboardRead>()) {}

NativePasteboardState::NativePasteboardState(
    std::unique_ptr<NativeSystemPasteboard> pasteboard,
    std::pair<platform::Sender<NativePasteboardRead>, platform::Receiver<NativePasteboardRead>> channel)
    : pasteboard(std::move(pasteboard)),
      read_sender(std::move(channel.first)),
      read_receiver(std::move(channel.second)) {}

void NativePasteboardState::start_read(std::function<void()> wake) {
  if (read_running || !pasteboard) return;
  // Stays set until take_read picks the result up; a call before then starts nothing.
  read_running = true;
  // Taken before the reading: if another program writes meanwhile, this count is already old and
  // the next Paste reads again.
  const std::uint64_t count = pasteboard->change_count();
  pasteboard->read_files([sender = read_sender, count, wake = std::move(wake)](NativePasteboardReadResult payload) {
    sender.send(NativePasteboardRead{.change_count = count, .payload = std::move(payload)});
    if (wake) wake();
  });
}

std::optional<NativePasteboardRead> NativePasteboardState::take_read() {
  std::optional<NativePasteboardRead> read = read_receiver.try_receive();
  if (read) read_running = false;
  return read;
}

}  // namespace quillmere::native
