// A small drag source for the end-to-end tests: drags files onto a window of
// the display with the XDND protocol, as a file manager of the desktop does
// when its items are dropped onto another program.
//
//   xdnd_drag_source WINDOW X Y FILE...
//   xdnd_drag_source --hover WINDOW X Y FILE...
//
// WINDOW is the target's window id (as xdotool prints it), X and Y the drop
// point on the screen. The pointer is moved there first, as a mouse moves it
// (a warp would not reach a program that follows the pointer by its raw
// input events), then Enter, Position and Drop are sent; the files are served as text/uri-list when the
// target asks. Exits 0 once the target reports the drop finished (and
// accepted when it said so), 1 on any failure or after 10 seconds.
//
// With --hover the files only hover the window, as while a user holds them
// over it: Enter and Position are sent without moving the pointer, and each
// answer is printed ("status X Y accepted|refused"). Every line "X Y" read
// from standard input moves them there; at the end of the input Leave is
// sent and the program exits 0 (1 after 120 seconds).

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "paths/file_url.h"

// Last: Xlib's macros (Status, None, Bool) would rename the core's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

struct Atoms {
  Atom aware, selection, enter, position, status, drop, finished, leave, action_copy, uri_list;
};

int fail(const char* message) {
  std::fprintf(stderr, "xdnd_drag_source: %s\n", message);
  return 1;
}

void send_message(Display* display, Window target, Atom type, const long (&data)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// The next event within the deadline, or false.
bool next_event(Display* display, XEvent& event, std::chrono::steady_clock::time_point deadline) {
  while (XPending(display) == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    ::poll(&descriptor, 1, static_cast<int>(left.count()));
  }
  XNextEvent(display, &event);
  return true;
}

void serve(Display* display, const Atoms& atoms, const XSelectionRequestEvent& request, const std::string& list) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  if (request.target == atoms.uri_list && request.property != None) {
    XChangeProperty(display, request.requestor, request.property, atoms.uri_list, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
    reply.xselection.property = request.property;
  }
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

void send_position(Display* display, const Atoms& atoms, Window target, Window source, int x, int y) {
  send_message(display, target, atoms.position,
               {static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                static_cast<long>(atoms.action_copy)});
}

// The files held over the window until standard input ends.
int hover(Display* display, const Atoms& atoms, Window target, Window source, int x, int y) {
  send_position(display, atoms, target, source, x, y);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::string pending_input;
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == atoms.status) {
        std::printf("status %d %d %s\n", x, y, (event.xclient.data.l[1] & 1) != 0 ? "accepted" : "refused");
        std::fflush(stdout);
      }
    }
    pollfd descriptors[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    ::poll(descriptors, 2, 100);
    if ((descriptors[1].revents & (POLLIN | POLLHUP)) == 0) continue;
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      send_message(display, target, atoms.leave, {static_cast<long>(source), 0, 0, 0, 0});
      XSync(display, False);
      XCloseDisplay(display);
      return 0;
    }
    pending_input.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending_input.find('\n')) != std::string::npos;) {
      const std::string line = pending_input.substr(0, end);
      pending_input.erase(0, end + 1);
      if (std::sscanf(line.c_str(), "%d %d", &x, &y) == 2) send_position(display, atoms, target, source, x, y);
    }
  }
  return fail("the hover was not ended in time");
}

}  // namespace

int main(int argc, char** argv) {
  const bool hovering = argc > 1 && std::string(argv[1]) == "--hover";
  if (hovering) {
    --argc;
    ++argv;
  }
  if (argc < 5) return fail("usage: xdnd_drag_source [--hover] WINDOW X Y FILE...");
  const Window target = std::strtoul(argv[1], nullptr, 0);
  const int x = std::atoi(argv[2]);
  const int y = std::atoi(argv[3]);
  std::string list;
  for (int i = 4; i < argc; ++i) list += quillmere::file_url_from_path(std::filesystem::path(argv[i])) + "\r\n";

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return fail("no display");
  Atoms atoms{};
  atoms.aware = XInternAtom(display, "XdndAware", False);
  atoms.selection = XInternAtom(display, "XdndSelection", False);
  atoms.enter = XInternAtom(display, "XdndEnter", False);
  atoms.position = XInternAtom(display, "XdndPosition", False);
  atoms.status = XInternAtom(display, "XdndStatus", False);
  atoms.drop = XInternAtom(display, "XdndDrop", False);
  atoms.finished = XInternAtom(display, "XdndFinished", False);
  atoms.leave = XInternAtom(display, "XdndLeave", False);
  atoms.action_copy = XInternAtom(display, "XdndActionCopy", False);
  atoms.uri_list = XInternAtom(display, "text/uri-list", False);

  // The target must speak XDND: its version is on the window.
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, target, atoms.aware, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                         &data) != Success ||
      data == nullptr || items == 0) {
    return fail("the window does not take drops");
  }
  const long their_version = static_cast<long>(*reinterpret_cast<Atom*>(data));
  XFree(data);
  const long version = their_version < 5 ? their_version : 5;

  const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, atoms.selection, source, CurrentTime);
  if (!hovering) XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XSync(display, False);

  send_message(display, target, atoms.enter,
               {static_cast<long>(source), version << 24, static_cast<long>(atoms.uri_list), 0, 0});
  if (hovering) return hover(display, atoms, target, source, x, y);
  send_position(display, atoms, target, source, x, y);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool accepted = false;
  bool dropped = false;
  XEvent event;
  while (next_event(display, event, deadline)) {
    if (event.type == SelectionRequest) {
      serve(display, atoms, event.xselectionrequest, list);
      continue;
    }
    if (event.type != ClientMessage) continue;
    if (event.xclient.message_type == atoms.status && !dropped) {
      accepted = (event.xclient.data.l[1] & 1) != 0;
      if (!accepted) {
        send_message(display, target, atoms.leave, {static_cast<long>(source), 0, 0, 0, 0});
        return fail("the window refused the files");
      }
      send_message(display, target, atoms.drop, {static_cast<long>(source), 0, CurrentTime, 0, 0});
      dropped = true;
    } else if (event.xclient.message_type == atoms.finished) {
      XCloseDisplay(display);
      return 0;
    }
  }
  return fail("the window did not finish the drop in time");
}
