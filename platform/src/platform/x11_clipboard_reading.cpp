// Reading what another program put on the clipboard: the selection is
// converted into each wanted target in turn until the owner gives one, into
// a property of our window, incrementally when the owner says so, within the
// read's time and size limits.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>

#include "platform/x11_clipboard_connection.h"

namespace quillmere::platform {

SysResult<TakenProperty> take_property(Display* display, Window window, Atom property, std::size_t limit) {
  TakenProperty taken;
  unsigned long items = 0;
  unsigned long bytes_after = 0;
  unsigned char* data = nullptr;
  // In 32-bit units: one more than the limit holds, to see what is too much.
  const long units = static_cast<long>(limit / 4 + 1);
  if (XGetWindowProperty(display, window, property, 0, units, True, AnyPropertyType, &taken.type, &taken.format, &items,
                         &bytes_after, &data) != Success) {
    return sys_fail(EBADMSG);
  }
  const auto release = [&] {
    if (data != nullptr) XFree(data);
  };
  if (taken.type == None) {
    release();
    return taken;
  }
  if (bytes_after > 0 || (taken.format == 8 && items > limit)) {
    release();
    XDeleteProperty(display, window, property);
    return sys_fail(EFBIG);
  }
  if (taken.format == 8 && data != nullptr) taken.bytes.assign(reinterpret_cast<const char*>(data), items);
  release();
  return taken;
}

void X11Clipboard::Connection::begin_read(ReadCommand command) {
  if (content) {
    read_from_memory(std::move(command));
    return;
  }
  if (command.targets.empty() || XGetSelectionOwner(display, atoms.clipboard) == None) {
    command.done(std::optional<ClipboardData>{});
    return;
  }
  ActiveRead active;
  active.command = std::move(command);
  for (const std::string& name : active.command.targets) active.target_atoms.push_back(atom_for(name));
  active.property = atoms.read_properties[next_read_property++ % clipboard_read_property_count];
  active.deadline = ClipboardClock::now() + active.command.limits.time;
  read = std::move(active);
  XDeleteProperty(display, window, read->property);
  request_current_target();
}

void X11Clipboard::Connection::read_from_memory(ReadCommand command) {
  for (const std::string& name : command.targets) {
    for (OfferedTarget& offered : content->targets) {
      if (offered.target.name != name) continue;
      std::shared_ptr<const std::string> bytes = offered_bytes(offered);
      if (!bytes) continue;
      if (bytes->size() > command.limits.bytes) {
        command.done(sys_fail(EFBIG));
        return;
      }
      command.done(std::optional<ClipboardData>{ClipboardData{name, *bytes}});
      return;
    }
  }
  command.done(std::optional<ClipboardData>{});
}

void X11Clipboard::Connection::request_current_target() {
  XConvertSelection(display, atoms.clipboard, read->target_atoms[read->target_index], read->property, window,
                    CurrentTime);
}

void X11Clipboard::Connection::on_selection_notify(const XSelectionEvent& event) {
  if (!read || read->incremental || event.requestor != window || event.selection != atoms.clipboard) return;
  // An answer to an earlier read (another target or another property).
  if (event.target != read->target_atoms[read->target_index]) return;
  if (event.property != None && event.property != read->property) return;

  const auto next_target = [&] {
    if (++read->target_index == read->target_atoms.size()) {
      finish_read(std::optional<ClipboardData>{});
    } else {
      request_current_target();
    }
  };
  if (event.property == None) {
    next_target();  // the owner refused this target
    return;
  }
  SysResult<TakenProperty> taken = take_property(display, window, read->property, read->command.limits.bytes);
  if (!taken) {
    finish_read(sys_fail(taken.error()));
    return;
  }
  if (taken->type == None) {
    next_target();  // answered without setting the property: nothing to read
    return;
  }
  if (taken->type == atoms.incr) {
    // The property is deleted: the owner now sends the data in chunks.
    read->incremental = true;
    return;
  }
  if (taken->format != 8) {
    finish_read(sys_fail(EBADMSG));
    return;
  }
  std::string name = read->command.targets[read->target_index];
  finish_read(std::optional<ClipboardData>{ClipboardData{std::move(name), std::move(taken->bytes)}});
}

void X11Clipboard::Connection::on_read_property(const XPropertyEvent& event) {
  (void)event;
  if (!read->incremental) return;  // the owner setting its one answer, or INCR
  const std::size_t room = read->command.limits.bytes - read->bytes.size();
  SysResult<TakenProperty> taken = take_property(display, window, read->property, room);
  if (!taken) {
    finish_read(sys_fail(taken.error()));
    return;
  }
  if (taken->type == None) return;  // already taken
  if (taken->format != 8) {
    finish_read(sys_fail(EBADMSG));
    return;
  }
  if (taken->bytes.empty()) {
    std::string name = read->command.targets[read->target_index];
    finish_read(std::optional<ClipboardData>{ClipboardData{std::move(name), std::move(read->bytes)}});
    return;
  }
  read->bytes += taken->bytes;
}

void X11Clipboard::Connection::finish_read(ClipboardReadResult result) {
  ClipboardReadCallback done = std::move(read->command.done);
  read.reset();
  done(std::move(result));
}

}  // namespace quillmere::platform
