#pragma once
// The system clipboard of the X11 desktop (the CLIPBOARD selection), for what
// other programs paste: an owner and a reader of our own on a display
// connection and an unmapped window of their own, served by a thread of the
// clipboard's own, so a slow or hostile program on the other side never
// stops the window's frames.
//
//   auto clipboard = X11Clipboard::open();           // $DISPLAY
//   clipboard->write({{"text/uri-list", "file:///a\r\n"}});
//   clipboard->read({"text/uri-list"}, {}, [](auto result) { ... });   // on the clipboard's thread
//
// Writing takes the selection and answers every program that asks for one of
// the given targets (and for TARGETS and TIMESTAMP), in one property or, for
// more than one request holds, incrementally (INCR). A target can be made
// only when a program asks for it, on the clipboard's thread.
//
// The change count counts the server's reports (XFixes) that the selection
// got a new owner, this clipboard's own writes included: a write returns
// once its own report has arrived.
//
// Reading converts the selection into the first target the owner gives, on
// the clipboard's thread, within a time and a size limit. While this
// clipboard owns the selection the data comes from memory.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_result.h"
#include "platform/x11_drag_source.h"

namespace quillmere::platform {

// One form of the contents offered to other programs.
struct ClipboardTarget {
  std::string name;  // "text/uri-list", "UTF8_STRING", "image/png", ...
  std::string data;  // served as it is, unless `make` is set
  // Called on the clipboard's thread the first time a program asks for the
  // target; its result is kept for later requests. None refuses them.
  std::function<std::optional<std::string>()> make{};
};

struct ClipboardReadLimits {
  std::chrono::milliseconds time{2000};  // from the request to the last byte
  std::size_t bytes = std::size_t{64} << 20;
};

struct ClipboardData {
  std::string target;
  std::string bytes;
};

// The outcome of a read: the data of the first target the owner gave; none
// when no program owns the selection or it gives none of the targets.
// Errors: ETIMEDOUT (the owner did not answer, or stalled, within the time
// limit), EFBIG (more than the size limit), EBADMSG (data that is not a
// string of bytes), ECANCELED (the clipboard was closed first).
using ClipboardReadResult = SysResult<std::optional<ClipboardData>>;
using ClipboardReadCallback = std::function<void(ClipboardReadResult)>;

class X11Clipboard {
 public:
  // Opens its own connection to the display (empty: $DISPLAY) and starts
  // its thread. ENXIO when no display answers, ENOTSUP when the server has
  // no XFixes extension.
  static SysResult<std::unique_ptr<X11Clipboard>> open(const std::string& display_name = {});

  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;
  // Stops the thread; reads still waiting get ECANCELED. What this
  // clipboard owned is no longer offered.
  ~X11Clipboard();

  std::uint64_t change_count() const;
  // Whether the selection's owner is this clipboard now.
  bool owns_clipboard() const;

  // Takes the selection with these targets and waits until the server has
  // reported the new owner. EBUSY when the server gave the selection to
  // another program, ETIMEDOUT past `limit`.
  SysStatus write(std::vector<ClipboardTarget> targets,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

  // Starts a read of the first of `targets` the owner gives; `done` runs
  // once, on the clipboard's thread. Reads run one after the other.
  void read(std::vector<std::string> targets, ClipboardReadLimits limits, ClipboardReadCallback done);
  // The same, waiting for the outcome.
  ClipboardReadResult read_and_wait(std::vector<std::string> targets, ClipboardReadLimits limits = {});

  // Starts a drag of files out of the window (x11_drag_source.h) and
  // returns at once; `changed` runs on the clipboard's thread whenever the
  // drag's state changes and once it has ended. EBUSY while a drag runs.
  SysStatus start_drag(DragOutOffer offer, std::function<void()> changed);
  DragOutState drag_state() const;
  // How the last drag ended, once; none while it runs or after it was taken.
  std::optional<DragOutEnd> take_drag_end();

  struct Connection;

 private:
  explicit X11Clipboard(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

}  // namespace quillmere::platform
