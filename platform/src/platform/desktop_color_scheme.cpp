/*
 * Follows whether the desktop prefers a dark appearance and keeps the latest answer in one atomic
 * byte that other threads read without a lock. A worker thread tries the portal first: it
 * connects, subscribes to changes, then asks ReadOne and, where that method is unknown, Read. A
 * failed connection or reading, unless it was cancelled, moves on to GNOME's settings, and both
 * routes end in publish, which stores the answer and runs the callback when it differs. Destroying
 * the watch quits the loop, cancels what is running and drains outstanding callbacks before the
 * thread is joined and its state freed.
 */
#include "platform/desktop_color_scheme.h"

#include <gio/gio.h>

#include <atomic>
#include <thread>

#include "platform/session_bus.h"

namespace quillmere::platform {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";
constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
// The portal's color-scheme values: 0 no preference, 1 dark, 2 light.
constexpr guint32 kPortalPrefersDark = 1;

// The answer and its source in one atomic word.
constexpr std::uint8_t pack(bool dark, DesktopColorSchemeSource source) {
  // The lowest bit is the preference and the bits above it are the source: Portal (1) with dark
  // gives 1 << 1 | 1 = 3, GnomeSettings (2) with light gives 4. Pending with light is 0, the
  // starting value.
  return static_cast<std::uint8_t>((static_cast<std::uint8_t>(source) << 1) | (dark ? 1 : 0));
}

// The portal's value, unwrapped: older portals wrap the value of Read in a
// second variant.
std::optional<guint32> portal_color_scheme(GVariant* value) {
  // Takes a reference of its own, so the loop can release each layer in the same way while the
  // caller's value stays untouched.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  std::optional<guint32> scheme;
  // g_variant_get_uint32 requires exactly this type, so a value of another type gives nothing
  // instead of a wrong number.
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) scheme = g_variant_get_uint32(inner);
  g_variant_unref(inner);
  return scheme;
}

// GSettings aborts the program when a key missing from its schema is read, so each key is checked
// here before its first reading.
bool schema_has_key(GSettingsSchema* schema, const char* key) { return g_settings_schema_has_key(schema, key); }

}  // namespace

bool gtk_theme_name_is_dark(std::string_view name) {
  constexpr std::string_view suffix = "-dark";
  // Without this check the subtraction below would wrap around for a name shorter than the suffix.
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // Only the name's side is lowered, since the suffix is lower case already. "Arc-Dark" has the
    // tail "-Dark", which matches; "Arc-Darker" has "arker" and fails at the first character.
    if (g_ascii_tolower(tail[i]) != suffix[i]) return false;
  }
  return true;
}

// Lives on the watch's thread: every GLib object below is made, used and
// released there, inside its own main context.
struct DesktopColorSchemeWatch::Watcher {
  std::function<void()> on_change;
  DesktopColorSchemeWatchOptions options;
  // The one field the reading threads share with the watch's thread. Preference and source change
  // together in it, so a single load can't mix an old preference with a new source.
  std::atomic<std::uint8_t> answer{pack(false, DesktopColorSchemeSource::Pending)};

  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // Shared by the connection attempt and the portal calls, so one cancel at shutdown ends
  // whichever is still waiting.
  GCancellable* cancellable = g_cancellable_new();
  std::thread thread;

  // Thread-only state.
  GDBusConnection* connection = nullptr;
  guint signal_subscription = 0;
  GSettings* settings = nullptr;
  bool settings_have_color_scheme = false;
  bool settings_have_gtk_theme = false;
  // Callbacks still to come (calls, the connection, the subscription's end):
  // the thread waits for them before it lets go of this.
  int pending = 0;

  // Runs after the thread has been joined. The connection and the settings are already released by
  // then, at the end of run().
  ~Watcher() {
    g_object_unref(cancellable);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  void run() {
    // GLib delivers asynchronous results and signals to the context that was the thread's default
    // when they were requested, so this has to come before begin().
    g_main_context_push_thread_default(context);
    begin();
    g_main_loop_run(loop);
    // Cancelled calls still deliver their callbacks, with a cancelled error that keeps the
    // handlers from falling back to GNOME's settings during shutdown.
    g_cancellable_cancel(cancellable);
    unsubscribe_portal();
    // The handler holds a bare pointer to this object, so it is disconnected in case the settings
    // outlive the release below.
    if (settings != nullptr) g_signal_handlers_disconnect_by_data(settings, this);
    while (pending > 0) g_main_context_iteration(context, TRUE);
    // Released only after the drain, because callbacks that were still pending may use the
    // connection.
    if (connection != nullptr) g_object_unref(connection);
    if (settings != nullptr) g_object_unref(settings);
    g_main_context_pop_thread_default(context);
  }

  void publish(bool dark, DesktopColorSchemeSource source) {
    // The exchange returns the previous word, so storing and comparing are one step. Portal values
    // 0 and 2 both pack to 2, so going from one to the other stays silent. The first answer is
    // always reported, since no published source is Pending; a change of source alone is reported
    // too.
    const std::uint8_t before = answer.exchange(pack(dark, source), std::memory_order_acq_rel);
    if (before != pack(dark, source) && on_change) on_change();
  }

  void begin() {
    // An address in the options wins even when it is empty, which leads straight to GNOME's
    // settings without looking for a session bus.
    const std::optional<std::string> address = options.bus_address ? options.bus_address : session_bus_address();
    if (!address || address->empty()) {
      watch_settings();
      return;
    }
    // Counted before the call is made and taken back at the top of its callback, which holds a
    // bare pointer to this object. Every asynchronous request here keeps to this pairing,
    // otherwise the drain in run() would end too early or wait forever.
    ++pending;
    g_dbus_connection_new_for_address(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, &Watcher::connected, this);
  }

  static void connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Watcher*>(data);
    --self->pending;
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
    if (connection == nullptr) {
      // A cancelled attempt means the watch is ending, so no settings are opened for it.
      const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      g_error_free(error);
      if (!cancelled) self->watch_settings();
      return;
    }
    // Losing the bus must not end the whole process.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    self->connection = connection;
    // Subscribed before the first reading, so no change falls between them.
    ++self->pending;
    // The subscription counts as pending because GLib calls subscription_ended later, from the
    // context, once the subscription is gone and its pointer to this object is no longer used.
    self->signal_subscription = g_dbus_connection_signal_subscribe(
        connection, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearanceNamespace,
        G_DBUS_SIGNAL_FLAGS_NONE, &Watcher::setting_changed, self, &Watcher::subscription_ended);
    self->read_portal("ReadOne", &Watcher::read_one_answered);
  }

  void read_portal(const char* method, GAsyncReadyCallback answered) {
    ++pending;
    // A reply that is not "(v)" arrives as an error, so the handlers may take child 0 without
    // checking the type again. The timeout is passed in milliseconds.
    g_dbus_connection_call(connection, kPortalName, kPortalPath, kSettingsInterface, method,
                           g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(options.portal_timeout.count()), cancellable,
                           answered, this);
  }

  // Portals before version 2 of the interface have only Read.
  static void read_one_answered(GObject* connection, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Watcher*>(data);
    --self->pending;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    // Only an unknown method leads to a second question; other failures, a timeout included, go
    // straight to the fallback so that the wait is not doubled.
    if (reply == nullptr && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
      g_error_free(error);
      self->read_portal("Read", &Watcher::read_answered);
      return;
    }
    self->take_portal_reply(reply, error);
  }

  static void read_answered(GObject* connection, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Watcher*>(data);
    --self->pending;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    self->take_portal_reply(reply, error);
  }

  // A portal that is not there, does not know the setting, answers with
  // something else or not in time leaves the answer to GNOME's settings.
  void take_portal_reply(GVariant* reply, GError* error) {
    // Takes ownership of both arguments, of which exactly one is set: the error when the call
    // failed, the reply otherwise.
    if (reply == nullptr) {
      const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      g_error_free(error);
      if (!cancelled) watch_settings();
      return;
    }
    GVariant* value = g_variant_get_child_value(reply, 0);
    const std::optional<guint32> scheme = portal_color_scheme(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    if (!scheme) {
      watch_settings();
      return;
    }
    // Everything but 1 counts as light, so "no preference" (0) and values unknown here do as well.
    publish(*scheme == kPortalPrefersDark, DesktopColorSchemeSource::Portal);
  }

  static void setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                              GVariant* parameters, gpointer data) {
    auto* self = static_cast<Watcher*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The two "&s" strings are borrowed from the parameters and are not freed, while "v" hands out
    // a new reference that is released below.
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    // The subscription already filters on the namespace, its first argument, but not on the key,
    // and other appearance settings send the same signal.
    if (g_strcmp0(name_space, kAppearanceNamespace) == 0 && g_strcmp0(key, kColorSchemeKey) == 0) {
      if (const std::optional<guint32> scheme = portal_color_scheme(value)) {
        self->publish(*scheme == kPortalPrefersDark, DesktopColorSchemeSource::Portal);
      }
    }
    g_variant_unref(value);
  }

  static void subscription_ended(gpointer data) { --static_cast<Watcher*>(data)->pending; }

  void unsubscribe_portal() {
    // A non-zero id implies a connection. Clearing it afterwards makes a second call harmless,
    // which happens when run() ends after watch_settings has already unsubscribed.
    if (signal_subscription != 0) g_dbus_connection_signal_unsubscribe(connection, signal_subscription);
    signal_subscription = 0;
  }

  // GNOME's settings, made on this thread so that their change signals come
  // to its context. (GSettings reports a key's changes only once it has been
  // read with a handler connected: both keys are read each time.)
  void watch_settings() {
    // From here on GNOME's settings are the source, and a late portal signal should not overwrite
    // their answer.
    unsubscribe_portal();
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // g_settings_new aborts the program when the schema is not installed, so it is looked up
    // first. TRUE searches the parent sources as well.
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE) : nullptr;
    if (schema == nullptr) {
      publish(false, DesktopColorSchemeSource::None);
      return;
    }
    settings_have_color_scheme = schema_has_key(schema, kColorSchemeKey);
    settings_have_gtk_theme = schema_has_key(schema, "gtk-theme");
    g_settings_schema_unref(schema);
    settings = g_settings_new(kInterfaceSchema);
    // Connected before the first reading, so that a change right after it is reported.
    g_signal_connect(settings, "changed", G_CALLBACK(&Watcher::settings_changed), this);
    read_settings();
  }

  static void settings_changed(GSettings*, const gchar* key, gpointer data) {
    if (g_strcmp0(key, kColorSchemeKey) == 0 || g_strcmp0(key, "gtk-theme") == 0) {
      static_cast<Watcher*>(data)->read_settings();
    }
  }

  void read_settings() {
    std::string scheme;
    std::string theme;
    if (settings_have_color_scheme) {
      gchar* text = g_settings_get_string(settings, kColorSchemeKey);
      scheme = text;
      g_free(text);
    }
    if (settings_have_gtk_theme) {
      gchar* text = g_settings_get_string(settings, "gtk-theme");
      theme = text;
      g_free(text);
    }
    // The theme's name is the fallback and an explicit scheme overrides it: "Adwaita-dark" with
    // "default" is dark, with "prefer-light" it is light. A key the schema lacks leaves its text
    // empty and decides nothing.
    bool dark = gtk_theme_name_is_dark(theme);
    if (scheme == "prefer-dark") dark = true;
    if (scheme == "prefer-light") dark = false;
    publish(dark, DesktopColorSchemeSource::GnomeSettings);
  }

  static gboolean quit(gpointer data) {
    g_main_loop_quit(static_cast<Watcher*>(data)->loop);
    // Removes the source after one run.
    return G_SOURCE_REMOVE;
  }
};

std::unique_ptr<DesktopColorSchemeWatch> DesktopColorSchemeWatch::start(std::function<void()> on_change,
                                                                       DesktopColorSchemeWatchOptions options) {
  auto watcher = std::make_unique<Watcher>();
  watcher->on_change = std::move(on_change);
  watcher->options = std::move(options);
  // Moving the unique_ptr below does not move the Watcher itself, so this pointer stays valid
  // until the join in the destructor.
  Watcher* raw = watcher.get();
  // Started last, since the thread reads the callback and the options without a lock. The callback
  // may therefore run before start() has returned.
  watcher->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<DesktopColorSchemeWatch>(new DesktopColorSchemeWatch(std::move(watcher)));
}

DesktopColorSchemeWatch::DesktopColorSchemeWatch(std::unique_ptr<Watcher> watcher) : watcher_(std::move(watcher)) {}

DesktopColorSchemeWatch::~DesktopColorSchemeWatch() {
  // Quitting from inside the loop: a quit sent before the loop runs would be lost.
  g_main_context_invoke(watcher_->context, &Watcher::quit, watcher_.get());
  // Keeps the Watcher alive until run() has finished. The watch must not be destroyed from inside
  // on_change, because that runs on this very thread and a thread can't join itself.
  watcher_->thread.join();
}

bool DesktopColorSchemeWatch::prefers_dark() const {
  return (watcher_->answer.load(std::memory_order_acquire) & 1) != 0;
}

DesktopColorSchemeSource DesktopColorSchemeWatch::source() const {
  // Drops the preference bit: 5 >> 1 is 2, GnomeSettings. Calling prefers_dark() and source()
  // makes two loads, so a change may fall between them.
  return static_cast<DesktopColorSchemeSource>(watcher_->answer.load(std::memory_order_acquire) >> 1);
}

}  // namespace quillmere::platform
