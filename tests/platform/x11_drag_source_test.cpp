/*
 * Drags out of a window on a private X server and checks what the target, the origin window and
 * the clipboard object each see. Three connections take part: the clipboard's, the fixture's,
 * which owns the origin window and fakes pointer and keys through XTest, and that of a drop target
 * answering XDND messages on its own thread. A test puts up a target, starts the drag, moves over
 * the target and ends the drag in some way. As the connections run independently, the tests poll
 * the drag state and the target's log instead of expecting an effect at once.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/support/private_x_display.h"
#include "platform/x11_clipboard.h"

// Last: Xlib's macros (Status, None, Bool) would rename other names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;
using testing::PrivateXDisplay;

// A program under the pointer, on a connection of its own: a window at
// (x, y), XdndAware when `version` is not 0, that answers positions (or
// not), takes the drop by converting XdndSelection to text/uri-list, and
// reports it finished with `finish_action`.
struct TargetBehaviour {
  // The version is just advertised in XdndAware; the target's replies are the same for each value.
  long version = 5;
  bool answers = true;
  // When false, a position is still answered, but with the accept flag and the action both 0.
  bool accepts = true;
  const char* finish_action = "XdndActionCopy";
};

// The constructor uses the connection on the test's thread and then hands it to run(), after which
// just that thread touches it until it is joined. The log and the dropped bytes are what both
// threads share, and mutex_ guards them.
class DropTarget {
 public:
  DropTarget(const std::string& display_name, int x, int y, TargetBehaviour behaviour) : behaviour_(behaviour) {
    display_ = XOpenDisplay(display_name.c_str());
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, 200, 200, 0, 0, 0);
    if (behaviour.version != 0) {
      // Xlib takes 32-bit property items as an array of long, so the version is held in an Atom,
      // an unsigned long, and not in an int.
      const Atom version = static_cast<Atom>(behaviour.version);
      XChangeProperty(display_, window_, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&version), 1);
    }
    XMapRaised(display_, window_);
    // After this the server has the window mapped, so a test may move the pointer over it as soon
    // as the constructor returns.
    XSync(display_, False);
    thread_ = std::thread([this] { run(); });
  }
  ~DropTarget() {
    // The order matters: the flag ends the loop, the join waits until the thread has left Xlib,
    // and then the connection can be closed.
    stopping_ = true;
    thread_.join();
    XCloseDisplay(display_);
  }

  // Hands out a copy, so a caller can walk through it while the thread goes on adding lines.
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  std::string dropped() {
    std::lock_guard lock(mutex_);
    return dropped_;
  }

 private:
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  void note(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
  }

  // Both answers share this layout: the target's window first, then four values whose meaning
  // depends on the type. XdndStatus has its flag in l1 and its action in l4; XdndFinished has them
  // in l1 and l2.
  void reply(Window source, const char* type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = source;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask the server delivers the event to the client that created the source
    // window, whatever that client selected.
    XSendEvent(display_, source, False, NoEventMask, &event);
    XFlush(display_);
  }

  std::string types_of(Window source, const XClientMessageEvent& enter) {
    std::vector<Atom> types;
    // An enter message has room for three types. Bit 0 of l[1] says there are more, and the full
    // list is then in the source's XdndTypeList property. The drags here offer four targets, so
    // they come this way.
    if ((enter.data.l[1] & 1) != 0) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display_, source, atom("XdndTypeList"), 0, 64, False, XA_ATOM, &type, &format, &items, &after,
                         &data);
      // Format 32 items come back as longs, hence the cast to Atom. A missing property gives no
      // items and a null pointer, so the loop does not run.
      for (unsigned long i = 0; i < items; ++i) types.push_back(reinterpret_cast<Atom*>(data)[i]);
      if (data != nullptr) XFree(data);
    } else {
      for (int i = 2; i < 5; ++i) {
        // A zero marks an unused slot.
        if (enter.data.l[i] != 0) types.push_back(static_cast<Atom>(enter.data.l[i]));
      }
    }
    std::string names;
    for (Atom type : types) {
      char* name = XGetAtomName(display_, type);
      names += std::string(names.empty() ? "" : " ") + name;
      XFree(name);
    }
    return names;
  }

  void run() {
    // Kept from the latest client message, because the SelectionNotify that follows a drop does
    // not name the source window that XdndFinished must go to.
    Window source = 0;
    while (!stopping_) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // The answer to the conversion asked for at the drop. The data is in our own DROPPED
        // property; reading it with delete set to True clears it. The length is in 4-byte units,
        // so up to 4 MiB is read.
        if (event.type == SelectionNotify) {
          Atom type = 0;
          int format = 0;
          unsigned long items = 0, after = 0;
          unsigned char* data = nullptr;
          XGetWindowProperty(display_, window_, atom("DROPPED"), 0, 1 << 20, True, AnyPropertyType, &type, &format,
                             &items, &after, &data);
          {
            std::lock_guard lock(mutex_);
            if (data != nullptr) dropped_.assign(reinterpret_cast<char*>(data), items);
          }
          if (data != nullptr) XFree(data);
          // Sent after dropped_ is stored, so a test that has seen the drag finish can read the
          // dropped bytes without waiting.
          reply(source, "XdndFinished", 1, static_cast<long>(atom(behaviour_.finish_action)), 0, 0);
          continue;
        }
        if (event.type != ClientMessage) continue;
        const XClientMessageEvent& message = event.xclient;
        source = static_cast<Window>(message.data.l[0]);
        char* name = XGetAtomName(display_, message.message_type);
        const std::string kind = name;
        XFree(name);
        if (kind == "XdndEnter") {
          // The top byte of l[1] is the protocol version: 0x05000001 shifted right by 24 gives 5,
          // and its low bit is the type list flag.
          note("enter " + std::to_string(message.data.l[1] >> 24) + " " + types_of(source, message));
        } else if (kind == "XdndPosition") {
          char* action = XGetAtomName(display_, static_cast<Atom>(message.data.l[4]));
          note(std::string("position ") + action);
          XFree(action);
          if (behaviour_.answers) {
            reply(source, "XdndStatus", behaviour_.accepts ? 1 : 0, 0, 0,
                  behaviour_.accepts ? static_cast<long>(atom("XdndActionCopy")) : 0);
          }
        } else if (kind == "XdndLeave") {
          note("leave");
        } else if (kind == "XdndDrop") {
          note("drop");
          // Asks for the data with the drop's own timestamp. The result arrives later as a
          // SelectionNotify, which this same loop handles.
          XConvertSelection(display_, atom("XdndSelection"), atom("text/uri-list"), atom("DROPPED"), window_,
                            static_cast<Time>(message.data.l[2]));
          XFlush(display_);
        }
      }
      // Reached once XPending finds nothing, since events already in Xlib's queue would not wake
      // the poll. The 20 ms limit lets the loop notice stopping_ when no event comes.
      pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&descriptor, 1, 20);
    }
  }

  TargetBehaviour behaviour_;
  Display* display_ = nullptr;
  Window window_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::string dropped_;
  std::thread thread_;
};

// The URI list of a name that is not UTF-8 and one with a space.
const std::string uri_list = "file:///tmp/caf%E9.txt\r\nfile:///tmp/a%20b.txt\r\n";

class X11DragSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ready()) GTEST_SKIP() << "needs Xvfb";
    auto opened = X11Clipboard::open(display_.name());
    ASSERT_TRUE(opened.has_value()) << opened.error();
    clipboard_ = std::move(*opened);
    pointer_ = XOpenDisplay(display_.name().c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest no pointer movement can be faked. The skip still goes through TearDown, which
    // closes the connection.
    if (!XTestQueryExtension(pointer_, &event, &error, &major, &minor)) GTEST_SKIP() << "needs XTest";
    // The window the drag starts in: it gets the button's release back.
    origin_ = XCreateSimpleWindow(pointer_, DefaultRootWindow(pointer_), 0, 0, 150, 150, 0, 0, 0);
    // The origin advertises XDND as well, so the drag has to tell a return to it from reaching a
    // target.
    const Atom version = 5;
    XChangeProperty(pointer_, origin_, XInternAtom(pointer_, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XSelectInput(pointer_, origin_, ButtonReleaseMask);
    // The origin covers 0 to 150 both ways and the targets 400 to 600 by 50 to 250, so the two do
    // not overlap.
    XMapRaised(pointer_, origin_);
    XSync(pointer_, False);
  }
  void TearDown() override {
    // Still null when SetUp was left before the connection was opened, as TearDown runs after a
    // skip too.
    if (pointer_ != nullptr) XCloseDisplay(pointer_);
  }

  void move_to(int x, int y) {
    XTestFakeMotionEvent(pointer_, DefaultScreen(pointer_), x, y, CurrentTime);
    // The server has handled the movement when this returns; the clipboard, on its own connection,
    // may not have yet.
    XSync(pointer_, False);
  }
  void button(bool down) {
    XTestFakeButtonEvent(pointer_, 1, down ? True : False, CurrentTime);
    XSync(pointer_, False);
  }

  // A drag from the origin window, with the button down, once it has the pointer.
  void start_drag() {
    // Pressed in the origin window, the drag starts once the pointer has
    // left it, as the window hands it out.
    move_to(75, 75);
    button(true);
    // Outside the origin and the target's area, so the pointer is over the bare root window, which
    // counts as a plain window below.
    move_to(300, 400);
    // Four targets, one more than fits in an enter message. The image is 2 by 2 pixels of 4 bytes,
    // hence 16 bytes.
    DragOutOffer offer{.origin_window = origin_,
                       .targets = {{"text/uri-list", uri_list},
                                   {"x-special/gnome-copied-files", "copy\nfile:///tmp/caf%E9.txt"},
                                   {"text/plain;charset=utf-8", "/tmp/caf\xef\xbf\xbd.txt"},
                                   {"UTF8_STRING", "/tmp/caf\xef\xbf\xbd.txt"}},
                       .image = {.width = 2, .height = 2, .rgba = std::vector<std::uint8_t>(16, 255), .badge = "2"},
                       .allow_move = false};
    ASSERT_TRUE(clipboard_->start_drag(std::move(offer), [] {}));
    // A second drag is refused while one runs. The wait below shows that the refusal leaves the
    // first one going.
    const SysStatus second = clipboard_->start_drag({}, [] {});
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), EBUSY);
    ASSERT_TRUE(wait_for([&] { return clipboard_->drag_state() == DragOutState::OverPlainWindow; }));
  }

  bool wait_for(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return condition();
  }

  std::optional<DragOutEnd> wait_for_end() {
    std::optional<DragOutEnd> end;
    // Taking the end hands it over, so the condition stores it; wait_for returns on the first
    // success and does not overwrite it.
    wait_for([&] { return (end = clipboard_->take_drag_end()).has_value(); });
    return end;
  }

  // Whether the origin window got a release of button 1.
  bool origin_got_release() {
    // Brings the events the server has already sent into the queue, which the check below then
    // searches.
    XSync(pointer_, False);
    XEvent event;
    // Each event found is removed, so a release seen in one case is not counted in the next.
    while (XCheckWindowEvent(pointer_, origin_, ButtonReleaseMask, &event)) {
      if (event.xbutton.button == Button1) return true;
    }
    return false;
  }

  PrivateXDisplay display_;
  std::unique_ptr<X11Clipboard> clipboard_;
  Display* pointer_ = nullptr;
  Window origin_ = 0;
};

// The entered version is the lower of the target's and 5: 7 gives 5, and 3 stays 3.
TEST_F(X11DragSourceTest, AnXdndTargetGetsTheExactListAsACopyWhateverActionItReports) {
  struct Case {
    TargetBehaviour target;
    const char* enter;
  };
  const Case cases[] = {
      {{.version = 5, .finish_action = "XdndActionCopy"}, "enter 5"},
      // Only a copy was offered: a target reporting a move moved nothing.
      {{.version = 5, .finish_action = "XdndActionMove"}, "enter 5"},
      // Newer targets are spoken to in version 5, older ones in their own.
      {{.version = 7}, "enter 5"},
      {{.version = 3}, "enter 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enter + std::string(" from version ") + std::to_string(c.target.version));
    // Made before the drag, so its window is in place when the pointer arrives. It is destroyed at
    // the end of each round, which leaves the spot free for the next target.
    DropTarget target(display_.name(), 400, 50, c.target);
    start_drag();
    move_to(500, 150);
    ASSERT_TRUE(wait_for([&] { return clipboard_->drag_state() == DragOutState::OverXdndTarget; }));
    // Waits for the enter and the first position, so the button is not released before the target
    // has heard of the drag.
    ASSERT_TRUE(wait_for([&] { return target.log().size() >= 2; }));
    button(false);
    std::optional<DragOutEnd> end = wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->kind, DragOutEndKind::Dropped);
    EXPECT_TRUE(end->finished);
    EXPECT_TRUE(end->accepted);
    // Holds for the target that reports XdndActionMove too: the source must not take that as leave
    // to delete its files.
    EXPECT_FALSE(end->moved);
    EXPECT_EQ(target.dropped(), uri_list);
    const std::vector<std::string> log = target.log();
    ASSERT_GE(log.size(), 3u);
    // The names are in the order of the offer, which the target may take as the order of
    // preference.
    EXPECT_EQ(log.front(), std::string(c.enter) +
                               " text/uri-list x-special/gnome-copied-files text/plain;charset=utf-8 UTF8_STRING");
    EXPECT_EQ(log[1], "position XdndActionCopy");
    // No leave follows a drop; the drop itself ends the exchange.
    EXPECT_EQ(log.back(), "drop");
    EXPECT_TRUE(origin_got_release());
    // Back to idle, as the next round's start_drag needs.
    EXPECT_EQ(clipboard_->drag_state(), DragOutState::Idle);
  }
}

TEST_F(X11DragSourceTest, EveryOtherEndLeavesTheTargetWithNothingDropped) {
  enum class Finish { Release, Escape, BackOverOrigin };
  struct Case {
    const char* name;
    TargetBehaviour target;
    Finish finish;
    DragOutEndKind end;
    bool origin_released;
  };
  const Case cases[] = {
      {"refused", {.accepts = false}, Finish::Release, DragOutEndKind::Cancelled, true},
      // A target that never answers takes nothing, within the time limit.
      {"silent", {.answers = false}, Finish::Release, DragOutEndKind::Cancelled, true},
      {"escape", {}, Finish::Escape, DragOutEndKind::Cancelled, true},
      // The button is still down: the origin carries on with the drag.
      {"back", {}, Finish::BackOverOrigin, DragOutEndKind::Returned, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropTarget target(display_.name(), 400, 50, c.target);
    start_drag();
    move_to(500, 150);
    // One line in the log means the enter has arrived, so there is something to leave; it also
    // makes back() valid further down.
    ASSERT_TRUE(wait_for([&] { return !target.log().empty(); }));
    switch (c.finish) {
      case Finish::Release: button(false); break;
      case Finish::Escape:
        XTestFakeKeyEvent(pointer_, XKeysymToKeycode(pointer_, XStringToKeysym("Escape")), True, CurrentTime);
        XTestFakeKeyEvent(pointer_, XKeysymToKeycode(pointer_, XStringToKeysym("Escape")), False, CurrentTime);
        XSync(pointer_, False);
        break;
      // Inside the origin window, with the button still held.
      case Finish::BackOverOrigin: move_to(50, 50); break;
    }
    std::optional<DragOutEnd> end = wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->kind, c.end);
    // The end can be known here before the target's thread has read its leave message, so this has
    // to be polled.
    ASSERT_TRUE(wait_for([&] { return target.log().back() == "leave"; }));
    for (const std::string& line : target.log()) EXPECT_NE(line, "drop");
    EXPECT_TRUE(target.dropped().empty());
    // In the escape case the button is still down at this point, so the release found is one sent
    // to the origin, not one from the pointer.
    EXPECT_EQ(origin_got_release(), c.origin_released);
    if (c.finish != Finish::Release) {
      // Lets go of the button for the cases that ended with it down, and takes the resulting
      // release out of the queue so that the next case starts clean.
      button(false);
      origin_got_release();
    }
  }
}

TEST_F(X11DragSourceTest, AWindowThatTakesNoDropsIsReportedAndTheReleaseSaysSo) {
  DropTarget plain(display_.name(), 400, 50, {.version = 0});
  start_drag();
  move_to(500, 150);
  // The state is already OverPlainWindow from the root window, so waiting for it would succeed at
  // once. The pause gives the move time to be handled.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(clipboard_->drag_state(), DragOutState::OverPlainWindow);
  button(false);
  std::optional<DragOutEnd> end = wait_for_end();
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->kind, DragOutEndKind::ReleasedOverPlainWindow);
  // The end carries the place of the release in root coordinates, here the x that the pointer was
  // moved to.
  EXPECT_EQ(end->root_x, 500);
  EXPECT_TRUE(plain.log().empty());
  EXPECT_TRUE(origin_got_release());
  // The pointer is the desktop's again: another program can take it.
  EXPECT_EQ(XGrabPointer(pointer_, DefaultRootWindow(pointer_), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0,
                         0, CurrentTime),
            GrabSuccess);
}

}  // namespace
}  // namespace quillmere::platform
