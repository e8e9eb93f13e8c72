// The desktop's light or dark preference, read and followed against a private
// D-Bus session (GTestDBus) with a stand-in portal on it, and against GSettings'
// memory backend changed while the watch runs.
#define G_SETTINGS_ENABLE_BACKEND
#include "platform/desktop_color_scheme.h"

#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;
using Source = DesktopColorSchemeSource;

// Counts the watch's reports and waits for the one a test expects.
class Reports {
 public:
  // The callback takes the mutex so that a report cannot fall between the waiter's check and its
  // sleep and be missed. It holds a pointer to this object, so the Reports must outlive the watch;
  // the tests declare it first.
  std::function<void()> callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      changed_.notify_all();
    };
  }
  // Waits (at most 10 s) until the watch gives the answer.
  bool wait_for(const DesktopColorSchemeWatch& watch, bool dark, Source source) {
    // A report carries no value: the condition asks the watch itself. An answer that came before
    // the wait therefore counts, and the wait returns at once if the watch already says what is
    // expected, so a step proves something only if it changes the answer.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return watch.prefers_dark() == dark && watch.source() == source; });
  }
 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// A private session bus for one test.
class PrivateBus {
 public:
  // The bus daemon runs from here until the destructor, so a portal or watch that uses its address
  // has to be declared after the bus and go before it.
  PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) { g_test_dbus_up(bus_); }
  ~PrivateBus() {
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }
  std::string address() const { return g_test_dbus_get_bus_address(bus_); }

 private:
  GTestDBus* bus_;
};

// How the stand-in portal answers a reading of the colour scheme.
enum class Reading {
  ReadOne,          // a portal of version 2: ReadOne and Read, the value wrapped once
  OldRead,          // an older portal: Read only, the value wrapped twice
  NotFound,         // the setting unknown (no backend provides it)
  NoSettings,       // no Settings interface at all
  Silent,           // never answers
};

// Both methods are declared for every kind of portal. The older one refuses ReadOne in
// method_called, with the error that a missing method would give.
constexpr const char* kSettingsXml =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "</interface></node>";

// Owns org.freedesktop.portal.Desktop on the bus and answers on a thread of
// its own, as the real portal does in its own process.
class StandInPortal {
 public:
  // Returns only when the thread has finished serve, so a watch started next finds the name
  // already requested. The wait also keeps the address, captured by reference, alive while serve
  // uses it.
  StandInPortal(const std::string& address, Reading reading, guint32 scheme) : reading_(reading), scheme_(scheme) {
    std::promise<void> ready;
    thread_ = std::thread([&] {
      // GDBus delivers an object's method calls in the context that was the thread's default when
      // the object was registered. This must come before serve, or the calls would not reach the
      // loop below.
      g_main_context_push_thread_default(context_);
      serve(address);
      ready.set_value();
      g_main_loop_run(loop_);
      for (GDBusMethodInvocation* held : held_) {
        g_dbus_method_invocation_return_dbus_error(held, "org.freedesktop.DBus.Error.Failed", "closing");
      }
      // The name goes before the next stand-in asks for it.
      GVariant* released = g_dbus_connection_call_sync(
          connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
          g_variant_new("(s)", "org.freedesktop.portal.Desktop"), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
          nullptr);
      if (released != nullptr) g_variant_unref(released);
      g_main_context_iteration(context_, FALSE);
      g_object_unref(connection_);
      g_main_context_pop_thread_default(context_);
    });
    ready.get_future().wait();
  }
  ~StandInPortal() {
    // The quit is queued on the portal's context and runs inside its loop. Called directly from
    // here, it could come before g_main_loop_run had begun and be lost, and the join would then
    // wait forever.
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    // The thread uses the loop and the context until its very end, so both are released only after
    // the join.
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Sends SettingChanged to everyone listening on the bus. A value fresh from g_variant_new is
  // floating and is taken over by the tuple, so the caller does not release it.
  void emit(const char* name_space, const char* key, GVariant* value) {
    g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", name_space, key, value), nullptr);
    // Waits until the signal has been written to the bus, so it does not linger in the
    // connection's queue.
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  void serve(const std::string& address) {
    // Opens a connection of the portal's own and not the process's shared one, so the watch meets
    // it as a separate peer on the bus.
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // The object is registered before the name is requested, so whoever sees the name finds the
    // interface behind it. Without Settings the name is still taken, but there is no object to
    // answer.
    if (reading_ != Reading::NoSettings) {
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kSettingsXml, nullptr);
      static const GDBusInterfaceVTable vtable{&StandInPortal::method_called, nullptr, nullptr, {}};
      g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                        this, nullptr, nullptr);
      // The registration keeps its own reference to the interface description, so the parsed node
      // can go.
      g_dbus_node_info_unref(node);
    }
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    if (reply != nullptr) g_variant_unref(reply);
  }

  static void method_called(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StandInPortal*>(data);
    const std::string name = method;
    switch (self->reading_) {
      // The invocation is kept and not answered, so the caller stays waiting. When the loop ends,
      // the thread answers the held calls with an error, which also releases them.
      case Reading::Silent: self->held_.push_back(invocation); return;
      case Reading::NotFound:
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "Requested setting not found");
        return;
      case Reading::OldRead:
        if (name == "ReadOne") {
          g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                     "No such method");
          return;
        }
        // The "(v)" wraps once and g_variant_new_variant once more, so a scheme of 1 arrives as a
        // variant holding a variant holding 1, and the reader has to unwrap twice.
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(self->scheme_))));
        return;
      case Reading::ReadOne:
      // NoSettings is listed to complete the switch; without a registered object no call gets
      // here.
      case Reading::NoSettings:
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", g_variant_new_uint32(self->scheme_)));
        return;
    }
  }

  Reading reading_;
  guint32 scheme_;
  GMainContext* context_ = g_main_context_new();
  // The loop is built on context_, which must therefore stay declared above it.
  GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
  GDBusConnection* connection_ = nullptr;
  // Touched only on the portal's thread, by method_called and by the clean-up after the loop, so
  // it needs no lock.
  std::vector<GDBusMethodInvocation*> held_;
  std::thread thread_;
};

// GNOME's interface settings in GSettings' memory backend, which must be the
// process's backend before anything reads a setting: never the user's own.
class MemorySettings {
 public:
  MemorySettings() {
    // GSettings chooses its default backend once per process, so the variable works only if
    // nothing has asked for the backend earlier.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    GSettingsBackend* backend = g_settings_backend_get_default();
    // The type's name tells which backend was really made. With any other one settings_ stays
    // null, which keeps the tests away from the user's settings.
    memory_ = g_strcmp0(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") == 0;
    g_object_unref(backend);
    // The schema must be installed: g_settings_new ends the program when it cannot find it.
    if (memory_) settings_ = g_settings_new("org.gnome.desktop.interface");
  }
  ~MemorySettings() {
    if (settings_ != nullptr) g_object_unref(settings_);
  }
  // Has to be true before set is called, since set uses settings_ without a check.
  bool usable() const { return memory_; }
  // Both keys in one change.
  void set(const char* color_scheme, const char* gtk_theme) {
    // In delay mode the two writes are held back and go to the backend together at apply, so the
    // new scheme is not stored beside the old theme.
    g_settings_delay(settings_);
    g_settings_set_string(settings_, "color-scheme", color_scheme);
    g_settings_set_string(settings_, "gtk-theme", gtk_theme);
    g_settings_apply(settings_);
  }

 private:
  bool memory_ = false;
  GSettings* settings_ = nullptr;
};

// A macro because GTEST_SKIP returns from the function it stands in; in a helper function it would
// leave the helper and the test would go on.
#define REQUIRE_MEMORY_SETTINGS(settings) \
  if (!(settings).usable()) GTEST_SKIP() << "another backend was made before this test: run it on its own"

TEST(DesktopColorScheme, GtkThemeNames) {
  // The ending "-dark" decides, in upper or lower case, and it may be the whole name.
  for (const char* dark : {"Adwaita-dark", "Arc-Dark", "HighContrast-DARK", "-dark"}) {
    EXPECT_TRUE(gtk_theme_name_is_dark(dark)) << dark;
  }
  // "dark" lacks the hyphen, and in "Adwaita-darker" and "Yaru-dark-blue" the word is not at the
  // end.
  for (const char* light : {"Adwaita", "dark", "Adwaita-darker", "Yaru-dark-blue", ""}) {
    EXPECT_FALSE(gtk_theme_name_is_dark(light)) << light;
  }
}

TEST(DesktopColorScheme, ThePortalAnswersAndItsChangesAreFollowed) {
  PrivateBus bus;
  // Each round builds a new portal on the same bus. The watch is declared last and so ends first,
  // before the reports it calls and the portal it listens to.
  for (const Reading reading : {Reading::ReadOne, Reading::OldRead}) {
    SCOPED_TRACE(static_cast<int>(reading));
    StandInPortal portal(bus.address(), reading, 1);
    Reports reports;
    auto watch = DesktopColorSchemeWatch::start(reports.callback(), {.bus_address = bus.address()});
    ASSERT_TRUE(reports.wait_for(*watch, true, Source::Portal));
    // Here 1 is dark and 2 is light. The values go 1, 2, 1, 0, so the expected answer flips at
    // every step and no wait can be met by the state before it; going straight from 2 to 0 would
    // show nothing.
    portal.emit("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(2));
    ASSERT_TRUE(reports.wait_for(*watch, false, Source::Portal));
    portal.emit("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(1));
    ASSERT_TRUE(reports.wait_for(*watch, true, Source::Portal));
    // "No preference" is light.
    portal.emit("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(0));
    ASSERT_TRUE(reports.wait_for(*watch, false, Source::Portal));
  }
}

TEST(DesktopColorScheme, GnomeSettingsAnswerWhereThePortalCannot) {
  MemorySettings settings;
  REQUIRE_MEMORY_SETTINGS(settings);
  settings.set("prefer-dark", "Adwaita");
  PrivateBus bus;
  struct Case {
    const char* what;
    std::optional<Reading> portal;
    std::chrono::milliseconds timeout;
  };
  // The timeouts all stay below the 10 seconds that wait_for allows. The silent portal gives no
  // error to react to, so its timeout has to run out, and it is kept short.
  const Case cases[] = {
      {"no portal on the bus", std::nullopt, 5000ms},
      {"a portal without the setting", Reading::NotFound, 5000ms},
      {"a portal without the Settings interface", Reading::NoSettings, 5000ms},
      {"a portal that does not answer", Reading::Silent, 200ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empty when the case has no portal. It is built in place because its thread holds a pointer
    // to it, so it must not move.
    std::optional<StandInPortal> portal;
    // The portal's scheme 2 would be light while the settings say dark, so a dark answer must have
    // come from the settings.
    if (c.portal) portal.emplace(bus.address(), *c.portal, 2);
    Reports reports;
    auto watch =
        DesktopColorSchemeWatch::start(reports.callback(), {.bus_address = bus.address(), .portal_timeout = c.timeout});
    EXPECT_TRUE(reports.wait_for(*watch, true, Source::GnomeSettings));
  }
}

TEST(DesktopColorScheme, GnomeSettingsChangesAreFollowed) {
  MemorySettings settings;
  REQUIRE_MEMORY_SETTINGS(settings);
  settings.set("default", "Adwaita");
  Reports reports;
  auto watch = DesktopColorSchemeWatch::start(reports.callback(), {.bus_address = ""});
  // Waits for the first reading, so that the steps start from a known light answer.
  ASSERT_TRUE(reports.wait_for(*watch, false, Source::GnomeSettings));
  // The colour scheme decides; with "default" a dark GTK theme does.
  struct Step {
    const char* color_scheme;
    const char* gtk_theme;
    bool dark;
  };
  // The answer flips at each step, from light to dark, light, dark and light again, so every wait
  // needs the new settings. In the third step the theme decides, as the scheme is "default"; in
  // the last "prefer-light" wins over the dark theme.
  for (const Step& step : {Step{"prefer-dark", "Adwaita", true}, Step{"default", "Adwaita", false},
                           Step{"default", "Arc-Dark", true}, Step{"prefer-light", "Arc-Dark", false}}) {
    SCOPED_TRACE(std::string(step.color_scheme) + " " + step.gtk_theme);
    settings.set(step.color_scheme, step.gtk_theme);
    EXPECT_TRUE(reports.wait_for(*watch, step.dark, Source::GnomeSettings));
  }
}

TEST(DesktopColorScheme, AWatchEndsWhileThePortalIsStillToAnswer) {
  PrivateBus bus;
  StandInPortal portal(bus.address(), Reading::Silent, 1);
  // The pending call is cancelled, not waited for: the watch ends at once.
  auto watch = DesktopColorSchemeWatch::start(nullptr, {.bus_address = bus.address(), .portal_timeout = 600000ms});
  // Until some source has answered, the watch reports Pending and light.
  EXPECT_EQ(watch->source(), Source::Pending);
  EXPECT_FALSE(watch->prefers_dark());
  // The portal is still alive here and holds the call, so nothing on its side can end it. A watch
  // that waited for the answer would keep the test for up to the ten minutes of the timeout.
  watch.reset();
}

}  // namespace
}  // namespace quillmere::platform
