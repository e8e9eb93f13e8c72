// The window's objects on the accessibility bus, against a private D-Bus
// session (GTestDBus) with a stand-in launcher (its assistive-technology
// switch, and the same bus given as the accessibility bus) and a stand-in
// registry that takes the application's Embed; the test is the client.
#include "platform/accessibility_bus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;

// Opens a connection of its own instead of GLib's shared one, so that the desktop and the client
// are separate peers, each with its own unique name. The error is dropped and failure gives null.
// The caller owns the reference.
GDBusConnection* connect(const std::string& address) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

// Waits up to ten seconds for `condition`.
bool eventually(const std::function<bool()>& condition) {
  // The steady clock keeps the limit right when the system time is changed. The condition runs on
  // the caller's thread, again and again, so it may pump signals or collect requests as it goes.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last look, for a condition that came true during the final sleep.
  return condition();
}

// The order of the interfaces matters, since serve() picks them by index: 0 is the address, 1 the
// switch, 2 the registry. Embed takes and returns a pair of bus name and object path.
constexpr const char* kStandInXml =
    "<node>"
    "<interface name='org.a11y.Bus'><method name='GetAddress'><arg type='s' direction='out'/></method></interface>"
    "<interface name='org.a11y.Status'><property name='IsEnabled' type='b' access='readwrite'/>"
    "<property name='ScreenReaderEnabled' type='b' access='readwrite'/></interface>"
    "<interface name='org.a11y.atspi.Socket'><method name='Embed'><arg type='(so)' direction='in'/>"
    "<arg type='(so)' direction='out'/></method></interface>"
    "</node>";

// The launcher and the registry in one, on a thread of its own as they are
// in their own processes.
class StandInDesktop {
 public:
  // Waits until serve() has run on the new thread, so the objects are registered and the names
  // requested before the bus under test can look for them.
  explicit StandInDesktop(std::string address) : address_(std::move(address)) {
    std::promise<void> ready;
    thread_ = std::thread([&] {
      // Has to come before serve(): GDBus delivers incoming calls to the context that is the
      // thread's default at registration. Otherwise they would go to the global context, which
      // this thread does not run.
      g_main_context_push_thread_default(context_);
      serve();
      ready.set_value();
      g_main_loop_run(loop_);
      g_object_unref(connection_);
      g_main_context_pop_thread_default(context_);
    });
    ready.get_future().wait();
  }
  // The loop is told to quit from its own thread, behind any work queued earlier. Only after the
  // join are the loop and its context released, because the thread uses both until it ends.
  ~StandInDesktop() {
    run([this] { g_main_loop_quit(loop_); });
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Turns the switch as the launcher does: the property, then its signal.
  void set_enabled(bool on) {
    // Queued for the loop's thread, so this returns before the signal is sent; tests have to wait
    // for the effect. The value is stored first, so a listener that reads the property on
    // receiving the signal gets the new one.
    run([this, on] {
      enabled_ = on;
      GVariantBuilder changed;
      g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&changed, "{sv}", "IsEnabled", g_variant_new_boolean(on));
      g_dbus_connection_emit_signal(connection_, nullptr, "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                    "PropertiesChanged",
                                    g_variant_new("(sa{sv}as)", "org.a11y.Status", &changed, nullptr), nullptr);
    });
  }

  // The application as Embed named it: its unique name and root path.
  std::pair<std::string, std::string> embedded() {
    // Embed is handled on the loop's thread while the test reads here. Both strings are empty
    // until the application has embedded itself.
    std::lock_guard lock(mutex_);
    return embedded_;
  }

 private:
  // The work is moved to the heap because it runs after this call has returned. GLib calls the
  // last function once the source is gone, which frees it.
  void run(std::function<void()> work) {
    auto* task = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) {
          (*static_cast<std::function<void()>*>(data))();
          // Removes the source, so the work runs once.
          return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void serve() {
    connection_ = connect(address_);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kStandInXml, nullptr);
    static const GDBusInterfaceVTable vtable{
        &StandInDesktop::method_called, &StandInDesktop::get_property, nullptr, {}};
    g_dbus_connection_register_object(connection_, "/org/a11y/bus", node->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    g_dbus_connection_register_object(connection_, "/org/a11y/bus", node->interfaces[1], &vtable, this, nullptr,
                                      nullptr);
    g_dbus_connection_register_object(connection_, "/org/a11y/atspi/accessible/root", node->interfaces[2], &vtable,
                                      this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // The names are requested after the objects are registered, so whoever finds a name also finds
    // what it serves.
    for (const char* name : {"org.a11y.Bus", "org.a11y.atspi.Registry"}) {
      GVariant* reply = g_dbus_connection_call_sync(
          connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", name, 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (reply != nullptr) g_variant_unref(reply);
    }
  }

  // Serves both interfaces that have methods. Whatever is not GetAddress is Embed, the only other
  // method declared in the XML.
  static void method_called(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StandInDesktop*>(data);
    if (g_strcmp0(method, "GetAddress") == 0) {
      // Hands out the session's own address, which makes one private bus serve as both.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", self->address_.c_str()));
      return;
    }
    const gchar* name = nullptr;
    const gchar* path = nullptr;
    // The & forms borrow the strings from the parameters without copying; storing them in
    // embedded_ below makes the copies that outlive this call.
    g_variant_get(parameters, "((&s&o))", &name, &path);
    {
      std::lock_guard lock(self->mutex_);
      self->embedded_ = {name, path};
    }
    // The registry answers with its own unique name and root path, as the application's parent on
    // the bus.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("((so))", g_dbus_connection_get_unique_name(self->connection_),
                                                        "/org/a11y/atspi/accessible/root"));
  }

  static GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                GError**, gpointer data) {
    auto* self = static_cast<StandInDesktop*>(data);
    // Only IsEnabled follows the switch; ScreenReaderEnabled reads as false throughout.
    return g_variant_new_boolean(g_strcmp0(property, "IsEnabled") == 0 && self->enabled_);
  }

  std::string address_;
  // Needs no lock, as it is written and read on the loop's thread only.
  bool enabled_ = false;
  // Guards embedded_.
  std::mutex mutex_;
  std::pair<std::string, std::string> embedded_;
  // A context separate from the default one, which Client::pump() runs on the test's thread.
  GMainContext* context_ = g_main_context_new();
  GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
  GDBusConnection* connection_ = nullptr;
  std::thread thread_;
};

// The test's side: calls made as a screen reader makes them.
class Client {
 public:
  // The second argument is the unique name that Embed reported, to which calls are addressed.
  Client(const std::string& address, std::string application)
      : connection_(connect(address)), application_(std::move(application)) {}
  ~Client() { g_object_unref(connection_); }

  // The reply, or none with the error's text in `error`.
  GVariant* call(const std::string& path, const char* interface, const char* method, GVariant* parameters,
                 std::string* error = nullptr) {
    // Blocks for at most five seconds. Floating parameters are consumed by the call, and a reply
    // belongs to the caller, who has to unref it.
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection_, application_.c_str(), path.c_str(), interface, method,
                                                  parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
    if (failure != nullptr) {
      if (error != nullptr) *error = failure->message;
      g_error_free(failure);
    }
    return reply;
  }
  // A failed call and an object without children both give an empty list. The test uses this at
  // its end to see that the application has gone.
  std::vector<std::string> children(const std::string& path) {
    std::vector<std::string> paths;
    GVariant* reply = call(path, "org.a11y.atspi.Accessible", "GetChildren", nullptr);
    if (reply == nullptr) return paths;
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(a(so))", &iter);
    const gchar* name = nullptr;
    const gchar* child = nullptr;
    while (g_variant_iter_next(iter, "(&s&o)", &name, &child)) paths.emplace_back(child);
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return paths;
  }
  // Get wraps the property in a variant, which is unpacked as a reference of its own; the text is
  // copied before both are released. A failed call gives an empty name.
  std::string name(const std::string& path) {
    GVariant* reply = call(path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"));
    if (reply == nullptr) return "";
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::string text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    g_variant_unref(reply);
    return text;
  }
  // True means that the call was accepted, not that the window has changed the value. No answer
  // from the window is awaited, so this can be called straight from the test's thread.
  bool set_value(const std::string& path, double number) {
    GVariant* reply =
        call(path, "org.freedesktop.DBus.Properties", "Set",
             g_variant_new("(ssv)", "org.a11y.atspi.Value", "CurrentValue", g_variant_new_double(number)));
    if (reply != nullptr) g_variant_unref(reply);
    return reply != nullptr;
  }

  // Records the application's StateChanged signals.
  void listen() {
    // Null for sender and path matches all of them. The handler runs only while pump() iterates
    // the default context, and it holds a plain pointer to this client, which must therefore
    // outlive the subscription.
    g_dbus_connection_signal_subscribe(
        connection_, nullptr, "org.a11y.atspi.Event.Object", "StateChanged", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
          const gchar* detail = nullptr;
          gint32 on = 0;
          g_variant_get_child(parameters, 0, "&s", &detail);
          g_variant_get_child(parameters, 1, "i", &on);
          // Gives entries such as "<path> focused 1", the form the test searches for.
          static_cast<Client*>(data)->states.push_back(std::string(path) + " " + detail + " " + std::to_string(on));
        },
        this, nullptr);
  }
  // Lets the signals that came in be delivered.
  void pump() {
    // FALSE keeps the iteration from blocking, so the loop ends as soon as nothing is ready.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  std::vector<std::string> states;

 private:
  GDBusConnection* connection_;
  std::string application_;
};

// Builds the same tree each time except for the row's focus, so publishing it with false and then
// true yields exactly one difference to report.
AccessibleTreeSnapshot window_with_a_row(bool row_focused) {
  AccessibleTreeSnapshot snapshot;
  snapshot.application_name = "Quillmere";
  snapshot.window_title = "Shelf";
  AccessibleObject row;
  row.id = 0x11;
  row.role = AccessibleRole::ListItem;
  row.name = "apple";
  row.states.set(AccessibleState::Focusable).set(AccessibleState::Focused, row_focused);
  // The number is what must come back in the request when the client calls action 0.
  row.actions = {{"open", "Open", 0x10001}};
  AccessibleObject border;
  border.id = 0x12;
  border.role = AccessibleRole::Slider;
  border.name = "Navigation pane";
  border.value = AccessibleValue{240, 160, 500, 10, true};
  AccessibleObject field;
  field.id = 0x13;
  field.role = AccessibleRole::Text;
  field.text = "/home/ana";
  field.text_editable = true;
  // A list of two items, the second selected.
  AccessibleObject list;
  list.id = 0x14;
  list.role = AccessibleRole::List;
  list.selection = true;
  AccessibleObject first;
  first.id = 0x15;
  first.parent = 0x14;
  first.role = AccessibleRole::ListItem;
  first.states.set(AccessibleState::Selectable);
  // The copy takes over the parent, role and Selectable state; only the id and the selection
  // differ.
  AccessibleObject second = first;
  second.id = 0x16;
  second.states.set(AccessibleState::Selected);
  // Six objects, but only four directly under the window, since the last two name the list as
  // their parent. The client's child indices follow this order: row, border, field, list.
  snapshot.objects = {row, border, field, list, first, second};
  return snapshot;
}

// A call whose reply waits for the window: made beside the test, which takes
// the requests it leads to and answers each with `carried_out`. The reply's
// boolean, or none when the call failed.
std::optional<bool> answered_call(AccessibilityBus& bus, Client& client, const std::string& path, const char* interface,
                                  const char* method, GVariant* parameters, bool carried_out,
                                  std::vector<AccessibleRequest>& taken) {
  // g_variant_new gives a floating reference that the call would consume on the other thread.
  // Taking a real one here keeps the parameters valid until the unref below.
  if (parameters != nullptr) g_variant_ref_sink(parameters);
  // The call blocks until the window answers, and the answer is given by this very thread. Made
  // directly, it would wait until its five seconds had run out.
  std::future<GVariant*> reply =
      std::async(std::launch::async, [&] { return client.call(path, interface, method, parameters); });
  const std::size_t before = taken.size();
  // Ends when a new request has arrived, or when the call has finished without one because the bus
  // answered or refused it alone.
  eventually([&] {
    for (AccessibleRequest& request : bus.take_requests()) taken.push_back(std::move(request));
    return taken.size() > before || reply.wait_for(0s) == std::future_status::ready;
  });
  // Only requests taken during this call are answered; older entries stay as they are.
  for (std::size_t i = before; i < taken.size(); ++i) bus.answer(taken[i].serial, carried_out);
  GVariant* answer = reply.get();
  if (parameters != nullptr) g_variant_unref(parameters);
  // Keeps a failed call apart from a reply of false.
  if (answer == nullptr) return std::nullopt;
  gboolean value = FALSE;
  g_variant_get(answer, "(b)", &value);
  g_variant_unref(answer);
  return value != FALSE;
}

TEST(AccessibilityBus, ServesTheWindowWhileAssistiveTechnologyIsOnAndTakesItsRequests) {
  GTestDBus* session = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(session);
  const std::string address = g_test_dbus_get_bus_address(session);
  {
    // This inner block ends the client, the bus and the desktop before the private session is shut
    // down below.
    StandInDesktop desktop(address);
    // Atomic because the callback may run on a thread other than the test's.
    std::atomic<int> changes{0};
    auto bus = AccessibilityBus::start([&] { ++changes; }, {.session_bus_address = address});
    // Off: nothing joins the accessibility bus.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(bus->enabled());
    EXPECT_TRUE(desktop.embedded().first.empty());

    desktop.set_enabled(true);
    // Waited for, since set_enabled only queues the switch and the registration follows from the
    // signal.
    ASSERT_TRUE(eventually([&] { return bus->registered(); }));
    EXPECT_TRUE(bus->enabled());
    bus->publish(window_with_a_row(false));

    const auto [application, root] = desktop.embedded();
    EXPECT_EQ(root, "/org/a11y/atspi/accessible/root");
    Client client(address, application);
    const std::vector<std::string> windows = client.children(root);
    ASSERT_EQ(windows.size(), 1u);
    // The published tree may take a moment to be served. Four is the number of objects directly
    // under the window, out of six in the snapshot.
    ASSERT_TRUE(eventually([&] { return client.children(windows[0]).size() == 4; }));
    EXPECT_EQ(client.name(root), "Quillmere");
    EXPECT_EQ(client.name(windows[0]), "Shelf");
    const std::vector<std::string> objects = client.children(windows[0]);
    EXPECT_EQ(client.name(objects[0]), "apple");

    // Requests come back in order, each as the window will take it; an
    // action, a text and a selection are answered as the window answers
    // them (true only when it carried them out). A value that is no number,
    // an action past the list and a child that cannot be selected are
    // refused at once.
    std::vector<AccessibleRequest> taken;
    const char* action = "org.a11y.atspi.Action";
    EXPECT_EQ(answered_call(*bus, client, objects[0], action, "DoAction", g_variant_new("(i)", 0), true, taken), true);
    EXPECT_EQ(answered_call(*bus, client, objects[0], action, "DoAction", g_variant_new("(i)", 0), false, taken),
              false);
    EXPECT_TRUE(client.set_value(objects[1], 300));
    EXPECT_FALSE(client.set_value(objects[1], std::nan("")));
    // set_value does not collect its request. Left in the queue, it would look like the new
    // request to the next answered_call, which would then stop waiting before its own had arrived.
    for (AccessibleRequest& request : bus->take_requests()) taken.push_back(std::move(request));
    std::string error;
    // The row has a single action, so index 5 is past the list. Called directly, as no request
    // reaches the window and no answer is needed.
    EXPECT_EQ(client.call(objects[0], action, "DoAction", g_variant_new("(i)", 5), &error), nullptr);
    EXPECT_FALSE(error.empty());
    // "/home/ana" has 9 characters, so position 9 is its end and the text becomes
    // "/home/ana/Bilder".
    EXPECT_EQ(answered_call(*bus, client, objects[2], "org.a11y.atspi.EditableText", "InsertText",
                            g_variant_new("(isi)", 9, "/Bilder", -1), true, taken),
              true);
    const char* selection = "org.a11y.atspi.Selection";
    EXPECT_EQ(answered_call(*bus, client, objects[3], selection, "SelectChild", g_variant_new("(i)", 0), true, taken),
              true);
    // The index counts selected children, not all of them: number 0 is the second item, 0x16,
    // whereas child 0 of the list is 0x15.
    EXPECT_EQ(answered_call(*bus, client, objects[3], selection, "DeselectSelectedChild", g_variant_new("(i)", 0), true,
                            taken),
              true);
    EXPECT_EQ(answered_call(*bus, client, objects[3], selection, "ClearSelection", nullptr, true, taken), true);
    // The list has two children, so index 7 yields no request. The false comes from the bus
    // itself, although the window would have agreed.
    EXPECT_EQ(answered_call(*bus, client, objects[3], selection, "SelectChild", g_variant_new("(i)", 7), true, taken),
              false);
    for (AccessibleRequest& request : taken) {
      // A request whose caller waits carries a serial to be answered by; SetValue has none. The
      // serials are then cleared so that the rest can be compared with fixed values.
      EXPECT_EQ(request.serial != 0, request.kind != AccessibleRequest::Kind::SetValue);
      request.serial = 0;
    }
    // The action appears twice because the one answered with false still reached the window. The
    // calls with NaN, index 5 and index 7 leave nothing. An insertion arrives as the complete new
    // text.
    const std::vector<AccessibleRequest> expected = {
        {0x11, AccessibleRequest::Kind::Action, 0x10001, 0, {}},
        {0x11, AccessibleRequest::Kind::Action, 0x10001, 0, {}},
        {0x12, AccessibleRequest::Kind::SetValue, 0, 300, {}},
        {0x13, AccessibleRequest::Kind::SetText, 0, 0, "/home/ana/Bilder"},
        {0x15, AccessibleRequest::Kind::Select, 0, 0, {}},
        {0x16, AccessibleRequest::Kind::Deselect, 0, 0, {}},
        {0x14, AccessibleRequest::Kind::ClearSelection, 0, 0, {}},
    };
    EXPECT_EQ(taken, expected);
    // A lower bound only, as the test does not fix how often the callback runs.
    EXPECT_GE(changes.load(), 3);
    // What the list says of its selection, from the tree served.
    const auto selection_property = [&](const char* method, gint32 index) {
      // Called directly, since the answer comes from the tree without asking the window. A failed
      // call reads as false here.
      GVariant* reply = client.call(objects[3], selection, method, g_variant_new("(i)", index));
      gboolean value = FALSE;
      if (reply != nullptr) g_variant_get(reply, "(b)", &value);
      if (reply != nullptr) g_variant_unref(reply);
      return value != FALSE;
    };
    // Still the selection of the published snapshot: the requests above were answered as carried
    // out, but no new tree has been published since.
    EXPECT_FALSE(selection_property("IsChildSelected", 0));
    EXPECT_TRUE(selection_property("IsChildSelected", 1));

    // The next snapshot's change is sent as an event.
    client.listen();
    // The client listens before this, or the event could pass unrecorded. Only the row's focus
    // differs from the snapshot before.
    bus->publish(window_with_a_row(true));
    EXPECT_TRUE(eventually([&] {
      client.pump();
      return std::find(client.states.begin(), client.states.end(), objects[0] + " focused 1") != client.states.end();
    }));

    // Off again: the application leaves the bus.
    desktop.set_enabled(false);
    EXPECT_TRUE(eventually([&] { return !bus->enabled() && !bus->registered(); }));
    // The old unique name no longer answers, so the call fails and the list comes back empty.
    EXPECT_TRUE(eventually([&] { return client.children(root).empty(); }));
    bus.reset();
  }
  g_test_dbus_down(session);
  g_object_unref(session);
}

}  // namespace
}  // namespace quillmere::platform
