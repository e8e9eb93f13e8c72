/*
 * Passes files between the window and other programs over the X11 clipboard. Writes and drags turn
 * paths into named targets with their bytes, while reads turn the bytes that come back into a
 * payload of file URLs. Reading is asynchronous: the callback given to the clipboard runs
 * native_pasteboard_payload_from_read and passes its result to the caller's function. The
 * clipboard object is the only state, and its drag states and drag ends are mapped here to the
 * window's own types.
 */
#include "native/shortcuts_drag/x11_system_pasteboard.h"

#include <cerrno>

#include "native/shortcuts_drag/pasteboard_image.h"
#include "native/shortcuts_drag/pasteboard_uri_list.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// These names are used both to offer and to request data, and the second also decides how a
// finished read is parsed, so each must stay the same in all those places.
constexpr const char* uri_list_target = "text/uri-list";
constexpr const char* gnome_target = "x-special/gnome-copied-files";

}  // namespace

Status NativeX11SystemPasteboard::write_files(const std::vector<fs::path>& paths) {
  std::vector<platform::ClipboardTarget> targets;
  targets.push_back({.name = uri_list_target, .data = native_uri_list_text(paths)});
  targets.push_back({.name = gnome_target, .data = native_gnome_copied_files_text(paths)});
  targets.push_back({.name = "UTF8_STRING", .data = native_pasteboard_paths_text(paths)});
  for (const fs::path& path : paths) {
    if (!native_pasteboard_offers_image(path)) continue;
    // The data stays empty and the picture comes from the function. It captures a copy of the
    // path, since it may run long after the caller's list is gone.
    targets.push_back(
        {.name = "image/png", .data = {}, .make = [path] { return native_pasteboard_png_for_file(path); }});
    break;
  }
  if (platform::SysStatus written = clipboard_->write(std::move(targets)); !written) {
    return fail(ErrorKind::Other, "failed to write file URLs to the pasteboard");
  }
  return {};
}

void NativeX11SystemPasteboard::read_files(std::function<void(NativePasteboardReadResult)> done) {
  // The callback may run after this method has returned, so it owns `done` by move and holds no
  // reference to it.
  clipboard_->read({uri_list_target, gnome_target},
                   {.time = native_pasteboard_read_time_limit, .bytes = native_pasteboard_read_byte_limit},
                   [done = std::move(done)](platform::ClipboardReadResult read) {
                     done(native_pasteboard_payload_from_read(std::move(read)));
                   });
}

Status NativeX11SystemPasteboard::start_drag_out(NativeDragOutRequest request) {
  const std::string paths_text = native_pasteboard_paths_text(request.paths);
  platform::DragOutOffer offer;
  offer.origin_window = request.origin_window;
  offer.targets = {{.name = uri_list_target, .data = native_uri_list_text(request.paths)},
                   {.name = gnome_target, .data = native_gnome_copied_files_text(request.paths)},
                   {.name = "text/plain;charset=utf-8", .data = paths_text},
                   {.name = "UTF8_STRING", .data = paths_text}};
  // The request was received by value, so the pixels and the badge can be moved out of it without
  // a copy. The paths were already turned into text above.
  NativeDragOutPicture& picture = request.picture;
  offer.image = {.width = picture.image.width,
                 .height = picture.image.height,
                 .rgba = std::move(picture.image.rgba),
                 .hot_x = picture.hot_x,
                 .hot_y = picture.hot_y,
                 .badge = std::move(picture.badge)};
  // Other programs are offered a copy only: the items stay where they are.
  offer.allow_move = false;
  if (platform::SysStatus started = clipboard_->start_drag(std::move(offer), std::move(request.changed)); !started) {
    return fail(ErrorKind::Other, "a drag to other apps is already running");
  }
  return {};
}

NativeDragOutState NativeX11SystemPasteboard::drag_out_state() const {
  // Without a default case, compiler warnings can point out a platform state added later. The
  // return after the switch covers a value outside the list and reports it as Idle.
  switch (clipboard_->drag_state()) {
    case platform::DragOutState::OverXdndTarget: return NativeDragOutState::OverOtherApp;
    case platform::DragOutState::OverPlainWindow: return NativeDragOutState::OverPlainWindow;
    case platform::DragOutState::Idle: return NativeDragOutState::Idle;
  }
  return NativeDragOutState::Idle;
}

std::optional<NativeDragOutEnd> NativeX11SystemPasteboard::take_drag_out_end() {
  std::optional<platform::DragOutEnd> end = clipboard_->take_drag_end();
  if (!end) return std::nullopt;
  NativeDragOutEnd taken{.finished = end->finished, .accepted = end->accepted};
  // Mapped name by name, because the two enums are separate types whose numeric values need not
  // agree. A kind without a case here would leave `taken.kind` at its initial value.
  switch (end->kind) {
    case platform::DragOutEndKind::Dropped: taken.kind = NativeDragOutEndKind::Dropped; break;
    case platform::DragOutEndKind::Cancelled: taken.kind = NativeDragOutEndKind::Cancelled; break;
    case platform::DragOutEndKind::ReleasedOverPlainWindow:
      taken.kind = NativeDragOutEndKind::ReleasedOverPlainWindow;
      break;
    case platform::DragOutEndKind::Returned: taken.kind = NativeDragOutEndKind::Returned; break;
    case platform::DragOutEndKind::Failed: taken.kind = NativeDragOutEndKind::Failed; break;
  }
  return taken;
}

// The reason for a failed open is dropped. Callers must expect null, as
// write_finder_clipboard_file_urls does.
std::unique_ptr<NativeSystemPasteboard> native_open_x11_system_pasteboard(const std::string& display) {
  platform::SysResult<std::unique_ptr<platform::X11Clipboard>> clipboard = platform::X11Clipboard::open(display);
  if (!clipboard) return nullptr;
  return std::make_unique<NativeX11SystemPasteboard>(std::move(*clipboard));
}

NativePasteboardReadResult native_pasteboard_payload_from_read(platform::ClipboardReadResult read) {
  if (!read) {
    // The error is an errno value. The three listed here get a text of their own, and the others
    // go through fail_errno.
    switch (read.error()) {
      case ETIMEDOUT: return fail(ErrorKind::Other, "the clipboard owner did not answer");
      case EFBIG: return fail(ErrorKind::Other, "the clipboard holds too many items");
      case EBADMSG: return fail(ErrorKind::Other, "the clipboard owner sent data that cannot be read");
      default: return fail_errno(read.error());
    }
  }
  // The read succeeded but brought no data. That is a success without a payload, which callers
  // must keep apart from an error.
  if (!*read) return std::optional<ClipboardPayload>{};
  const platform::ClipboardData& data = **read;
  // Whatever is not the gnome target is parsed as a URI list, which fits read_files, as it
  // requests just these two.
  Result<std::vector<std::string>> urls = data.target == gnome_target
                                             ? native_file_urls_from_gnome_copied_files(data.bytes)
                                             : native_file_urls_from_uri_list(data.bytes);
  if (!urls) return std::unexpected(urls.error());
  if (urls->empty()) return std::optional<ClipboardPayload>{};
  // The effect is fixed to Copy and is not taken from the data that was read.
  return ClipboardPayload{.urls = std::move(*urls), .effect = DropEffect::Copy};
}

}  // namespace quillmere::native
