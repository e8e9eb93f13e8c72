#pragma once
// The desktop's light or dark preference, followed while the window is open.
// Where an XDG desktop portal runs, its Settings interface answers
// (org.freedesktop.appearance color-scheme) and its SettingChanged signal
// reports each change; elsewhere GNOME's settings do (org.gnome.desktop.interface
// color-scheme, then a gtk-theme whose name ends in "-dark"), watched for
// changes. All of it runs on the watch's own thread with a GLib main context of
// its own, so the interface thread never waits on D-Bus or the settings: it
// only reads the answer.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::platform {

// Where the answer came from; Pending until the first one.
enum class DesktopColorSchemeSource : std::uint8_t { Pending, Portal, GnomeSettings, None };

struct DesktopColorSchemeWatchOptions {
  // The D-Bus address the portal is asked on. None: the session bus the
  // environment names (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus;
  // never one started on demand). An empty text: no bus, GNOME's settings only.
  std::optional<std::string> bus_address;
  // The longest wait for each answer of the portal (one that is started on
  // demand answers its first call late) before GNOME's settings are read.
  std::chrono::milliseconds portal_timeout{5000};
};

class DesktopColorSchemeWatch {
 public:
  // Starts the watch's thread. `on_change` runs on that thread after the
  // first answer and after every change of the preference.
  static std::unique_ptr<DesktopColorSchemeWatch> start(std::function<void()> on_change,
                                                        DesktopColorSchemeWatchOptions options = {});
  ~DesktopColorSchemeWatch();
  DesktopColorSchemeWatch(const DesktopColorSchemeWatch&) = delete;
  DesktopColorSchemeWatch& operator=(const DesktopColorSchemeWatch&) = delete;

  // The desktop asks for a dark appearance; false until the first answer and
  // where nothing can be read.
  bool prefers_dark() const;
  DesktopColorSchemeSource source() const;

  struct Watcher;

 private:
  explicit DesktopColorSchemeWatch(std::unique_ptr<Watcher> watcher);
  std::unique_ptr<Watcher> watcher_;
};

// Whether a GTK theme's name asks for dark: it ends in "-dark", in any ASCII
// case ("Adwaita-dark", "Arc-Dark").
bool gtk_theme_name_is_dark(std::string_view name);

}  // namespace quillmere::platform
