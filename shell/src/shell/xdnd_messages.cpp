#include "shell/xdnd_messages.h"

#include <SDL.h>

#include <cstring>

// Last: Xlib's macros (Status, None, Bool) would rename other names.
#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace quillmere::shell {

namespace {

// The protocol's atoms on the display SDL uses; looked up on the first
// client message, on the main thread (window-system events come from there).
struct XdndAtoms {
  Display* display = nullptr;
  Atom enter = 0, position = 0, leave = 0, drop = 0, type_list = 0, uri_list = 0;
};

XdndAtoms& atoms_for(Display* display) {
  static XdndAtoms atoms;
  if (atoms.display != display) {
    atoms.display = display;
    atoms.enter = XInternAtom(display, "XdndEnter", False);
    atoms.position = XInternAtom(display, "XdndPosition", False);
    atoms.leave = XInternAtom(display, "XdndLeave", False);
    atoms.drop = XInternAtom(display, "XdndDrop", False);
    atoms.type_list = XInternAtom(display, "XdndTypeList", False);
    atoms.uri_list = XInternAtom(display, "text/uri-list", False);
  }
  return atoms;
}

const XClientMessageEvent* xdnd_client_message(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return nullptr;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != ClientMessage) return nullptr;
  const XClientMessageEvent& client = message.msg.x11.event.xclient;
  if (client.format != 32) return nullptr;
  const XdndAtoms& atoms = atoms_for(client.display);
  const Atom type = client.message_type;
  if (type != atoms.enter && type != atoms.position && type != atoms.leave && type != atoms.drop) return nullptr;
  return &client;
}

int keep_outside_drag_events(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  return xdnd_client_message(*event) != nullptr ? 1 : 0;
}

// Whether the source offers a list of file URIs: up to three types are in
// the Enter message itself, more in the source window's type list.
bool enter_offers_files(const XClientMessageEvent& client, const XdndAtoms& atoms) {
  for (int i = 2; i < 5; ++i) {
    if (static_cast<Atom>(client.data.l[i]) == atoms.uri_list) return true;
  }
  if ((client.data.l[1] & 1) == 0) return false;
  const Window source = static_cast<Window>(client.data.l[0]);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool offers = false;
  // At most 64 types are read: a source naming more is not believed past them.
  if (XGetWindowProperty(client.display, source, atoms.type_list, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    const auto* types = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !offers; ++i) offers = types[i] == atoms.uri_list;
  }
  if (data != nullptr) XFree(data);
  return offers;
}

}  // namespace

void keep_only_outside_drag_system_events() {
  SDL_SetEventFilter(keep_outside_drag_events, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<OutsideDragMessage> outside_drag_message_from_system_event(const SDL_Event& event) {
  const XClientMessageEvent* client = xdnd_client_message(event);
  if (client == nullptr) return std::nullopt;
  const XdndAtoms& atoms = atoms_for(client->display);
  OutsideDragMessage message;
  if (client->message_type == atoms.enter) {
    message.kind = OutsideDragMessageKind::Enter;
    message.offers_files = enter_offers_files(*client, atoms);
  } else if (client->message_type == atoms.position) {
    message.kind = OutsideDragMessageKind::Position;
    const unsigned long packed = static_cast<unsigned long>(client->data.l[2]);
    message.root_x = static_cast<int>((packed >> 16) & 0xFFFF);
    message.root_y = static_cast<int>(packed & 0xFFFF);
  } else if (client->message_type == atoms.leave) {
    message.kind = OutsideDragMessageKind::Leave;
  } else {
    message.kind = OutsideDragMessageKind::Drop;
  }
  return message;
}

}  // namespace quillmere::shell
