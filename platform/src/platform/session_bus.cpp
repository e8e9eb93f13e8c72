/*
 * Works out the session bus address from the environment without connecting to it; the variable's
 * address is returned as it stands, while the fallback path must be an existing socket.
 */
#include "platform/session_bus.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>

namespace quillmere::platform {

std::optional<std::string> session_bus_address() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
    return std::string(address);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::nullopt;
  const std::string socket_path = std::string(runtime) + "/bus";
  struct stat status {};
  if (stat(socket_path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return std::nullopt;
  // Characters such as the comma have a meaning in a D-Bus address, so the path is escaped.
  gchar* escaped = g_dbus_address_escape_value(socket_path.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

}  // namespace quillmere::platform
