#pragma once
// The session bus as the environment names it.
#include <optional>
#include <string>

namespace quillmere::platform {

// DBUS_SESSION_BUS_ADDRESS, else the socket $XDG_RUNTIME_DIR/bus when it is
// there. Never a bus started on demand: GDBus would otherwise start one of its
// own for the X display ("autolaunch"), which outlives the window.
std::optional<std::string> session_bus_address();

}  // namespace quillmere::platform
