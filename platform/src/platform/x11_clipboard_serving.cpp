// Answering the programs that ask the clipboard for its contents: TARGETS,
// TIMESTAMP and the offered targets, in one property or incrementally.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "platform/x11_clipboard_connection.h"

namespace quillmere::platform {
namespace {

// Answers each selection request with one SelectionNotify, after the asked data has been written
// into a property of the requestor's window. serve picks the content by selection and age, and
// serve_target writes the property and reports whether there was anything to give. Bytes are made
// on first demand and kept in the content for later requests. Data larger than max_chunk becomes
// an entry in the shared transfers list, which continue_transfer moves on by one piece per
// property event until an empty property ends it.
OfferedTarget* find_offered(OwnedContent& content, Atom atom) {
  for (OfferedTarget& offered : content.targets) {
    if (offered.atom == atom) return &offered;
  }
  return nullptr;
}

}  // namespace

void X11Clipboard::Connection::serve(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  // None tells the requestor that the conversion was refused; it is replaced only once
  // serve_target has written the property.
  reply.xselection.property = None;
  reply.xselection.time = request.time;
  // Obsolete requestors name no property: the target's name is used.
  const Atom property = request.property != None ? request.property : request.target;
  // A request older than our ownership was meant for the owner before us.
  // The clipboard, or the files of a drag out of the window.
  const std::shared_ptr<OwnedContent> served = request.selection == atoms.clipboard        ? content
                                               : request.selection == atoms.xdnd_selection ? drag_content
                                                                                           : nullptr;
  // With content owned since 5000, a request stamped 4990 is refused and one stamped 5000 is
  // served. CurrentTime is zero and says nothing about age, so it is let through.
  const bool ours = served && (request.time == CurrentTime || request.time >= served->time);
  if (ours && serve_target(*served, request, property)) reply.xselection.property = property;
  // Sent last, because the requestor may read the property as soon as this arrives. With no event
  // mask the server delivers it to the client that created the window.
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

bool X11Clipboard::Connection::serve_target(OwnedContent& served, const XSelectionRequestEvent& request,
                                            Atom property) {
  if (request.target == atoms.targets) {
    std::vector<Atom> list{atoms.targets, atoms.timestamp};
    for (const OfferedTarget& offered : served.targets) {
      // A target whose data could not be made is left out. One not tried yet is listed, so its
      // conversion can still be refused later.
      if (!offered.refused) list.push_back(offered.atom);
    }
    // Xlib takes format 32 data as an array of longs, even where a long has 64 bits. Atom is an
    // unsigned long, so the list fits as it is.
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
    return true;
  }
  if (request.target == atoms.timestamp) {
    const long time = static_cast<long>(served.time);
    XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    return true;
  }
  OfferedTarget* offered = find_offered(served, request.target);
  if (offered == nullptr) return false;
  const std::shared_ptr<const std::string> bytes = offered_bytes(*offered);
  if (!bytes) return false;
  if (bytes->size() <= max_chunk) {
    XChangeProperty(display, request.requestor, property, offered->atom, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()));
    return true;
  }
  // More than one request holds: the requestor takes it chunk by chunk,
  // deleting the property each time to ask for the next one.
  drop_transfers_to_property(request.requestor, property);
  // Selected before the property is written, so that the requestor's first deletion cannot be
  // missed.
  XSelectInput(display, request.requestor, PropertyChangeMask);
  const long size = static_cast<long>(bytes->size());
  XChangeProperty(display, request.requestor, property, atoms.incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  // No data has gone out yet: the first chunk follows the deletion of the INCR property. The entry
  // shares ownership of the bytes, so it can finish after the clipboard's content has been
  // replaced.
  transfers.push_back(OutgoingTransfer{.requestor = request.requestor,
                                       .property = property,
                                       .type = offered->atom,
                                       .bytes = bytes,
                                       .offset = 0,
                                       .last_chunk_sent = false,
                                       .last_activity = ClipboardClock::now()});
  return true;
}

// Calls make until it has succeeded or failed once, then keeps the outcome: the bytes are shared
// by later callers, and a refusal is final for this content. read_from_memory uses the same cache
// for our own reads.
std::shared_ptr<const std::string> X11Clipboard::Connection::offered_bytes(OfferedTarget& offered) {
  if (offered.refused) return nullptr;
  if (!offered.bytes) {
    std::optional<std::string> made = offered.target.make();
    if (!made) {
      offered.refused = true;
      return nullptr;
    }
    offered.bytes = std::make_shared<const std::string>(std::move(*made));
  }
  return offered.bytes;
}

// Sends one piece per call and does not look at event.state, so it must be called for deletions
// only. Data of two and a half chunks goes out as two full chunks, a half one and then the empty
// property.
void X11Clipboard::Connection::continue_transfer(const XPropertyEvent& event) {
  auto found = std::find_if(transfers.begin(), transfers.end(), [&](const OutgoingTransfer& transfer) {
    return transfer.requestor == event.window && transfer.property == event.atom;
  });
  if (found == transfers.end()) return;
  OutgoingTransfer& transfer = *found;
  transfer.last_activity = ClipboardClock::now();
  if (transfer.last_chunk_sent) {
    // The requestor took the last chunk: an empty property ends the transfer.
    XChangeProperty(display, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace, nullptr, 0);
    // Copied first, because transfer refers to the element that the next line erases.
    const Window requestor = transfer.requestor;
    transfers.erase(found);
    const bool more = std::any_of(transfers.begin(), transfers.end(),
                                  [&](const OutgoingTransfer& other) { return other.requestor == requestor; });
    // Another transfer to the same window still depends on its property events, so they are given
    // up only with the last one.
    if (!more) XSelectInput(display, requestor, NoEventMask);
    return;
  }
  const std::size_t chunk = std::min(max_chunk, transfer.bytes->size() - transfer.offset);
  XChangeProperty(display, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(transfer.bytes->data() + transfer.offset),
                  static_cast<int>(chunk));
  transfer.offset += chunk;
  transfer.last_chunk_sent = transfer.offset == transfer.bytes->size();
}

void X11Clipboard::Connection::drop_transfers_to(Window requestor) {
  const auto removed = std::erase_if(
      transfers, [requestor](const OutgoingTransfer& transfer) { return transfer.requestor == requestor; });
  // The event mask is touched only if a transfer was dropped, since only transfers select events
  // on a requestor's window here.
  if (removed > 0) XSelectInput(display, requestor, NoEventMask);
}

// Clears the way for a new transfer on the same property; continue_transfer would otherwise find
// the old entry first. The event mask is left alone because serve_target selects it again right
// after.
void X11Clipboard::Connection::drop_transfers_to_property(Window requestor, Atom property) {
  std::erase_if(transfers, [&](const OutgoingTransfer& transfer) {
    return transfer.requestor == requestor && transfer.property == property;
  });
}

}  // namespace quillmere::platform
