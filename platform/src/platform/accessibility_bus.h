#pragma once
// The window on the desktop's accessibility bus (AT-SPI 2), spoken through
// GDBus on a thread of its own with its own GLib main context.
//
// The thread watches the session bus's accessibility status (org.a11y.Bus,
// interface org.a11y.Status: IsEnabled, ScreenReaderEnabled). While either is
// true it connects to the accessibility bus the launcher names, serves the
// window's objects there (org.a11y.atspi.Accessible, Application, Action,
// Value, Text, EditableText, Selection), embeds the application in the registry and
// sends the events of each change; when both turn false it leaves the bus
// again. A launcher that is not running is never started.
//
// The window's thread never waits on D-Bus: it publishes snapshots and takes
// the requests that came in, each under a short lock.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessible_tree.h"

namespace quillmere::platform {

struct AccessibilityBusOptions {
  // The session bus. None: the one the environment names (never one started
  // on demand); an empty text: none, and assistive technology stays off.
  std::optional<std::string> session_bus_address;
};

class AccessibilityBus {
 public:
  // Starts the bus thread. `on_change` runs on that thread when the status
  // turns and when a request comes in.
  static std::unique_ptr<AccessibilityBus> start(std::function<void()> on_change, AccessibilityBusOptions options = {});
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  // Whether the desktop says assistive technology is enabled.
  bool enabled() const;
  // Whether the application is embedded in the registry and served.
  bool registered() const;

  // The tree as it is now; the bus thread serves it and sends the events
  // that lead there from the one before.
  void publish(AccessibleTreeSnapshot snapshot);
  // A snapshot the bus thread has done with (the one it served before the
  // last it took), for the window to write its next one over: its texts keep
  // their storage. None while the bus still holds them.
  std::optional<AccessibleTreeSnapshot> take_spent_snapshot();

  // The requests that came in since the last call, oldest first.
  std::vector<AccessibleRequest> take_requests();

  // Whether the window carried out the request with this serial: the client
  // that asked gets it as its answer. A request not answered within a few
  // seconds is answered false.
  void answer(std::uint64_t serial, bool carried_out);

  struct Server;

 private:
  explicit AccessibilityBus(std::unique_ptr<Server> server);
  std::unique_ptr<Server> server_;
};

}  // namespace quillmere::platform
