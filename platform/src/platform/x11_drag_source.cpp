// Dragging files out of the window with XDND, on the clipboard's thread:
// the pointer and keyboard grabs, the target under the pointer, the
// protocol's messages and the end of the drag. The picture that follows the
// pointer is in x11_drag_image.cpp; XdndSelection is answered by the
// clipboard's own serving (x11_clipboard_serving.cpp).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "platform/x11_clipboard_connection.h"

namespace quillmere::platform {
namespace {

constexpr long newest_xdnd_version = 5;
constexpr long oldest_xdnd_version = 3;
// The window's own grab of the pointer is let go of by the window's
// connection just before the drag starts; the server may not have seen
// that yet.
constexpr int grab_attempts = 25;
constexpr auto grab_retry_pause = std::chrono::milliseconds(8);
constexpr auto drag_time_wait = std::chrono::milliseconds(1000);
// How deep below a top-level window the XdndAware window is looked for
// (the window manager's frame, then the program's window).
constexpr int target_search_depth = 6;

long xdnd_version_of(Display* display, Window window, Atom aware) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, aware, 0, 1, False, XA_ATOM, &type, &format, &items, &after, &data) !=
          Success ||
      data == nullptr) {
    return 0;
  }
  long version = 0;
  if (type == XA_ATOM && format == 32 && items == 1) version = static_cast<long>(*reinterpret_cast<Atom*>(data));
  XFree(data);
  return version;
}

}  // namespace

void X11Clipboard::Connection::begin_drag(DragCommand command) {
  drag.emplace();
  drag->command = std::move(command);
  drag->phase = DragPhase::WaitingForTime;
  drag->deadline = ClipboardClock::now() + drag_time_wait;
  // The server time of a change to our own window's property: the time
  // the pointer is taken and the selection owned at (never CurrentTime).
  XChangeProperty(display, window, atoms.drag_time_property, atoms.integer, 8, PropModeAppend, nullptr, 0);
}

void X11Clipboard::Connection::start_running_drag(Time time) {
  DragSession& session = *drag;
  const Window root = DefaultRootWindow(display);
  int grabbed = AlreadyGrabbed;
  for (int attempt = 0; attempt < grab_attempts; ++attempt) {
    grabbed = XGrabPointer(display, root, False, PointerMotionMask | ButtonReleaseMask | ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, time);
    if (grabbed == GrabSuccess) break;
    std::this_thread::sleep_for(grab_retry_pause);
  }
  if (grabbed != GrabSuccess) {
    end_drag({.kind = DragOutEndKind::Failed});
    return;
  }
  // Escape cancels; without the keyboard the drag still works.
  session.keyboard_grabbed = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, time) == GrabSuccess;
  session.time = time;
  session.last_event_time = time;
  session.phase = DragPhase::Running;

  auto offered = std::make_shared<OwnedContent>();
  offered->time = time;
  std::vector<Atom> types;
  for (DragOutTarget& target : session.command.offer.targets) {
    OfferedTarget entry;
    entry.atom = atom_for(target.name);
    entry.target.name = target.name;
    entry.bytes = std::make_shared<const std::string>(std::move(target.data));
    types.push_back(entry.atom);
    offered->targets.push_back(std::move(entry));
  }
  drag_content = std::move(offered);
  XSetSelectionOwner(display, atoms.xdnd_selection, window, time);
  // Targets read every type from here when XdndEnter names more than three.
  XChangeProperty(display, window, atoms.xdnd_type_list, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
  if (session.command.offer.allow_move) {
    const Atom actions[] = {atoms.xdnd_action_copy, atoms.xdnd_action_move};
    XChangeProperty(display, window, atoms.xdnd_action_list, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(actions), 2);
  }
  show_drag_image();

  Window root_back = 0;
  Window child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display, root, &root_back, &child, &root_x, &root_y, &x, &y, &mask);
  drag_moved(root_x, root_y, time);
}

bool X11Clipboard::Connection::dispatch_drag_event(XEvent& event) {
  switch (event.type) {
    case PropertyNotify:
      if (event.xproperty.window != window || event.xproperty.atom != atoms.drag_time_property) return false;
      if (drag && drag->phase == DragPhase::WaitingForTime) start_running_drag(event.xproperty.time);
      return true;
    case MotionNotify: {
      if (!drag || drag->phase != DragPhase::Running) return true;
      // Only the newest position matters.
      XMotionEvent motion = event.xmotion;
      XEvent newer;
      while (XCheckTypedEvent(display, MotionNotify, &newer)) motion = newer.xmotion;
      drag_moved(motion.x_root, motion.y_root, motion.time);
      return true;
    }
    case ButtonRelease:
      if (drag && drag->phase == DragPhase::Running && event.xbutton.button == Button1) {
        drag->root_x = event.xbutton.x_root;
        drag->root_y = event.xbutton.y_root;
        drag_released(event.xbutton.time);
      }
      return true;
    case ButtonPress: return true;
    case KeyPress:
      if (drag && drag->phase == DragPhase::Running && XLookupKeysym(&event.xkey, 0) == XK_Escape) {
        leave_drag_target();
        send_release_to_origin(event.xkey.time);
        end_drag({.kind = DragOutEndKind::Cancelled, .root_x = drag->root_x, .root_y = drag->root_y});
      }
      return true;
    case KeyRelease: return true;
    case ClientMessage:
      if (event.xclient.message_type == atoms.xdnd_status) {
        drag_status(event.xclient);
        return true;
      }
      if (event.xclient.message_type == atoms.xdnd_finished) {
        drag_finished(event.xclient);
        return true;
      }
      return false;
    case SelectionClear:
      if (event.xselectionclear.selection != atoms.xdnd_selection) return false;
      drag_content.reset();
      return true;
    default: return false;
  }
}

DragPointerTarget X11Clipboard::Connection::drag_target_at(int root_x, int root_y) {
  const Window root = DefaultRootWindow(display);
  DragPointerTarget found;
  Window child = 0;
  int x = 0, y = 0;
  // The picture's window takes no input (an empty input shape), so the
  // server looks through it.
  if (!XTranslateCoordinates(display, root, root, root_x, root_y, &x, &y, &child) || child == 0) return found;
  // Looked for on every move: under a window manager's frame, its title
  // bar and the program's window inside it are different targets.
  Window current = child;
  for (int depth = 0; depth < target_search_depth && current != 0; ++depth) {
    // The window the drag started in speaks XDND too (for drops in): over
    // it the drag is that window's own again.
    if (current == static_cast<Window>(drag->command.offer.origin_window)) {
      found.origin = true;
      return found;
    }
    if (const long version = xdnd_version_of(display, current, atoms.xdnd_aware); version > 0) {
      if (version >= oldest_xdnd_version) {
        found.xdnd_window = current;
        found.version = std::min(version, newest_xdnd_version);
      }
      return found;
    }
    Window below = 0;
    if (!XTranslateCoordinates(display, root, current, root_x, root_y, &x, &y, &below)) break;
    current = below;
  }
  return found;
}

void X11Clipboard::Connection::drag_moved(int root_x, int root_y, Time time) {
  DragSession& session = *drag;
  session.root_x = root_x;
  session.root_y = root_y;
  session.last_event_time = time;
  move_drag_image();
  const DragPointerTarget target = drag_target_at(root_x, root_y);
  if (target.origin) {
    // Back over the window: the drag is the window's own again.
    leave_drag_target();
    end_drag({.kind = DragOutEndKind::Returned, .root_x = root_x, .root_y = root_y});
    return;
  }
  if (target.xdnd_window != session.target.xdnd_window) {
    leave_drag_target();
    session.target = target;
    if (target.xdnd_window != 0) {
      const std::size_t count = drag_content ? drag_content->targets.size() : 0;
      long types[3] = {0, 0, 0};
      for (std::size_t i = 0; i < std::min<std::size_t>(count, 3); ++i) {
        types[i] = static_cast<long>(drag_content->targets[i].atom);
      }
      send_xdnd(target.xdnd_window, atoms.xdnd_enter, (target.version << 24) | (count > 3 ? 1 : 0), types[0], types[1],
                types[2]);
    }
  }
  set_drag_state(session.target.xdnd_window != 0 ? DragOutState::OverXdndTarget : DragOutState::OverPlainWindow);
  if (session.target.xdnd_window == 0) return;
  session.waiting_position = std::pair{root_x, root_y};
  if (!session.awaiting_status) send_drag_position();
}

void X11Clipboard::Connection::send_drag_position() {
  DragSession& session = *drag;
  if (!session.waiting_position || session.target.xdnd_window == 0) return;
  const auto [x, y] = *session.waiting_position;
  session.waiting_position.reset();
  // The copy is asked for; a move only where the offer allows it.
  const Atom action = session.command.offer.allow_move ? atoms.xdnd_action_move : atoms.xdnd_action_copy;
  send_xdnd(session.target.xdnd_window, atoms.xdnd_position, 0,
            (static_cast<long>(x & 0xffff) << 16) | static_cast<long>(y & 0xffff),
            static_cast<long>(session.last_event_time), static_cast<long>(action));
  session.awaiting_status = true;
  session.status_deadline = ClipboardClock::now() + std::chrono::milliseconds(drag_out_status_wait_ms);
}

void X11Clipboard::Connection::drag_status(const XClientMessageEvent& message) {
  if (!drag || drag->phase != DragPhase::Running) return;
  DragSession& session = *drag;
  if (static_cast<Window>(message.data.l[0]) != session.target.xdnd_window) return;
  session.awaiting_status = false;
  session.accepted = (message.data.l[1] & 1) != 0;
  session.accepted_action = session.target.version >= 2 ? static_cast<Atom>(message.data.l[4]) : atoms.xdnd_action_copy;
  if (session.release_waits_for_status) {
    drag_released(session.last_event_time);
    return;
  }
  send_drag_position();
}

void X11Clipboard::Connection::drag_released(Time time) {
  DragSession& session = *drag;
  session.last_event_time = time;
  if (session.awaiting_status) {
    // The answer to the last position decides: it is waited for (within
    // its time limit).
    session.release_waits_for_status = true;
    return;
  }
  session.release_waits_for_status = false;
  const DragOutEnd at{.kind = DragOutEndKind::Cancelled, .root_x = session.root_x, .root_y = session.root_y};
  if (session.target.xdnd_window == 0) {
    send_release_to_origin(time);
    end_drag({.kind = DragOutEndKind::ReleasedOverPlainWindow, .root_x = at.root_x, .root_y = at.root_y});
    return;
  }
  if (!session.accepted) {
    leave_drag_target();
    send_release_to_origin(time);
    end_drag(at);
    return;
  }
  send_xdnd(session.target.xdnd_window, atoms.xdnd_drop, 0, static_cast<long>(time), 0, 0);
  // The target now converts the selection and reports the end; the pointer
  // and the keyboard are the desktop's again meanwhile.
  let_go_of_input();
  hide_drag_image();
  send_release_to_origin(time);
  session.phase = DragPhase::AwaitingFinish;
  session.deadline = ClipboardClock::now() + std::chrono::milliseconds(drag_out_finish_wait_ms);
}

void X11Clipboard::Connection::drag_finished(const XClientMessageEvent& message) {
  if (!drag || drag->phase != DragPhase::AwaitingFinish) return;
  DragSession& session = *drag;
  if (static_cast<Window>(message.data.l[0]) != session.target.xdnd_window) return;
  DragOutEnd end{.kind = DragOutEndKind::Dropped, .finished = true, .root_x = session.root_x, .root_y = session.root_y};
  // Before version 5 a finished drop was a taken one, with the action of
  // the last status.
  end.accepted = session.target.version < 5 || (message.data.l[1] & 1) != 0;
  const Atom action = session.target.version < 5 ? session.accepted_action : static_cast<Atom>(message.data.l[2]);
  end.moved = end.accepted && session.command.offer.allow_move && action == atoms.xdnd_action_move;
  end_drag(end);
}

void X11Clipboard::Connection::check_drag_deadlines(ClipboardClock::time_point now) {
  if (!drag) return;
  DragSession& session = *drag;
  switch (session.phase) {
    case DragPhase::WaitingForTime:
      if (now >= session.deadline) end_drag({.kind = DragOutEndKind::Failed});
      return;
    case DragPhase::Running:
      if (session.awaiting_status && now >= session.status_deadline) {
        // A target that does not answer takes nothing.
        session.awaiting_status = false;
        session.accepted = false;
        if (session.release_waits_for_status) drag_released(session.last_event_time);
      }
      return;
    case DragPhase::AwaitingFinish:
      if (now >= session.deadline) {
        end_drag({.kind = DragOutEndKind::Dropped, .root_x = session.root_x, .root_y = session.root_y});
      }
      return;
  }
}

std::optional<ClipboardClock::time_point> X11Clipboard::Connection::next_drag_deadline() const {
  if (!drag) return std::nullopt;
  if (drag->phase == DragPhase::Running) {
    if (drag->awaiting_status) return drag->status_deadline;
    return std::nullopt;
  }
  return drag->deadline;
}

void X11Clipboard::Connection::send_xdnd(Window target, Atom type, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(window);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
}

void X11Clipboard::Connection::leave_drag_target() {
  DragSession& session = *drag;
  if (session.target.xdnd_window != 0) send_xdnd(session.target.xdnd_window, atoms.xdnd_leave, 0, 0, 0, 0);
  session.target = {};
  session.awaiting_status = false;
  session.waiting_position.reset();
  session.accepted = false;
  session.accepted_action = 0;
}

void X11Clipboard::Connection::let_go_of_input() {
  DragSession& session = *drag;
  XUngrabPointer(display, session.last_event_time);
  if (session.keyboard_grabbed) XUngrabKeyboard(display, session.last_event_time);
  session.keyboard_grabbed = false;
}

void X11Clipboard::Connection::send_release_to_origin(Time time) {
  // The button was let go while the pointer was ours: the window that
  // started the drag still counts it as held.
  const auto origin = static_cast<Window>(drag->command.offer.origin_window);
  if (origin == 0) return;
  const Window root = DefaultRootWindow(display);
  XEvent event{};
  event.xbutton.type = ButtonRelease;
  event.xbutton.display = display;
  event.xbutton.window = origin;
  event.xbutton.root = root;
  event.xbutton.subwindow = None;
  event.xbutton.time = time;
  event.xbutton.x_root = drag->root_x;
  event.xbutton.y_root = drag->root_y;
  Window child = 0;
  XTranslateCoordinates(display, root, origin, drag->root_x, drag->root_y, &event.xbutton.x, &event.xbutton.y, &child);
  event.xbutton.state = Button1Mask;
  event.xbutton.button = Button1;
  event.xbutton.same_screen = True;
  XSendEvent(display, origin, False, ButtonReleaseMask, &event);
}

void X11Clipboard::Connection::end_drag(DragOutEnd end) {
  if (drag->phase == DragPhase::Running) let_go_of_input();
  hide_drag_image();
  if (drag->phase != DragPhase::WaitingForTime) {
    XSetSelectionOwner(display, atoms.xdnd_selection, None, drag->time);
    XDeleteProperty(display, window, atoms.xdnd_type_list);
    XDeleteProperty(display, window, atoms.xdnd_action_list);
  }
  drag_content.reset();
  std::function<void()> changed = std::move(drag->command.changed);
  drag.reset();
  XFlush(display);
  {
    std::lock_guard lock(mutex);
    drag_end = end;
  }
  drag_state = DragOutState::Idle;
  drag_busy = false;
  if (changed) changed();
}

void X11Clipboard::Connection::set_drag_state(DragOutState state) {
  if (drag_state.exchange(state) == state) return;
  if (drag->command.changed) drag->command.changed();
}

}  // namespace quillmere::platform
