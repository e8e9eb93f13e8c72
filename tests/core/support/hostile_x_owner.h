/*
 * Claims CLIPBOARD on its own connection, then serves requests from a thread that polls for events
 * until the destructor stops it. Once the constructor has started that thread, only the thread
 * uses the connection until the destructor has joined it; the stop flag and the counter are atomic
 * because both sides touch them.
 */
#pragma once
// A clipboard owner of the test's own that misbehaves in one way: it never
// answers, it announces an incremental transfer and then stalls, or it
// answers with 32-bit words instead of bytes. Include it after the test
// library: Xlib's macros (None, Bool) would rename names of gtest's.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace quillmere::testing {

enum class Misbehaviour { NeverAnswers, StallsAfterIncr, SendsWords };

class HostileOwner {
 public:
  HostileOwner(const std::string& display_name, Misbehaviour misbehaviour) : misbehaviour_(misbehaviour) {
    display_ = XOpenDisplay(display_name.c_str());
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    incr_ = XInternAtom(display_, "INCR", False);
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    // Waits until the server has handled the claim, so the clipboard is owned before the
    // constructor returns.
    XSync(display_, False);
    thread_ = std::thread([this] { run(); });
  }
  ~HostileOwner() {
    stop_ = true;
    thread_.join();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  int requests() const { return requests_; }

 private:
  void run() {
    while (!stop_) {
      // XPending keeps XNextEvent from blocking, so stop_ is noticed within about one 5 ms sleep.
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == SelectionRequest) answer(event.xselectionrequest);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void answer(const XSelectionRequestEvent& request) {
    // Counted before the early return, so a request that gets no answer still shows in requests().
    ++requests_;
    if (misbehaviour_ == Misbehaviour::NeverAnswers) return;
    if (misbehaviour_ == Misbehaviour::StallsAfterIncr) {
      // Announces 1,048,576 bytes, but no chunk is ever sent. The value is a long because Xlib
      // reads format 32 data as longs, even where they have 64 bits.
      const long size = 1 << 20;
      XChangeProperty(display_, request.requestor, request.property, incr_, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
    } else {
      const long words[2] = {1, 2};
      XChangeProperty(display_, request.requestor, request.property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(words), 2);
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = request.property;
    reply.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
  }

  Misbehaviour misbehaviour_;
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom clipboard_ = 0;
  Atom incr_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace quillmere::testing
