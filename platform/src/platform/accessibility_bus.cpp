/*
 * Serves a window's accessible objects to assistive programs over AT-SPI 2, from a thread with its
 * own GLib main context. That thread follows the launcher's status on the session bus, joins the
 * accessibility bus while the status asks for it, and answers reads from the last snapshot it took
 * from the window. Snapshots and answers come in, and requests and used snapshots go out, through
 * a few fields under one mutex. Edits, actions and selections are queued for the window, and their
 * callers hear back once it answers, a timeout passes or the bus is left.
 */
#include "platform/accessibility_bus.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/session_bus.h"

namespace quillmere::platform {
namespace {

// The same string is the launcher's bus name and, in the GetAddress call, the interface asked for.
constexpr const char* kLauncherName = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kStatusInterface = "org.a11y.Status";
constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
// The subtree is registered here; the last part of a path below it is root, window or an object's
// id in hexadecimal.
constexpr const char* kObjectsPath = "/org/a11y/atspi/accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
// The window has a name of its own because its id is 0, a number that parse_object_name refuses.
constexpr const char* kWindowPath = "/org/a11y/atspi/accessible/window";
// Stands for no object in a reference, which has to carry some path. It is also the application's
// parent until the registry has named the desktop.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kCachePath = "/org/a11y/atspi/cache";
constexpr const char* kEventInterface = "org.a11y.atspi.Event.Object";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kValue = "org.a11y.atspi.Value";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kEditableText = "org.a11y.atspi.EditableText";
constexpr const char* kSelection = "org.a11y.atspi.Selection";
constexpr const char* kTable = "org.a11y.atspi.Table";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kTableCell = "org.a11y.atspi.TableCell";
constexpr const char* kCache = "org.a11y.atspi.Cache";

// The interfaces served, as the AT-SPI 2 interface descriptions give them
// (the methods the window has an answer for).
constexpr const char* kInterfacesXml = R"(<node>
<interface name='org.a11y.atspi.Accessible'>
  <property name='Name' type='s' access='read'/>
  <property name='Description' type='s' access='read'/>
  <property name='Parent' type='(so)' access='read'/>
  <property name='ChildCount' type='i' access='read'/>
  <property name='Locale' type='s' access='read'/>
  <property name='AccessibleId' type='s' access='read'/>
  <method name='GetChildAtIndex'><arg direction='in' type='i'/><arg direction='out' type='(so)'/></method>
  <method name='GetChildren'><arg direction='out' type='a(so)'/></method>
  <method name='GetIndexInParent'><arg direction='out' type='i'/></method>
  <method name='GetRelationSet'><arg direction='out' type='a(ua(so))'/></method>
  <method name='GetRole'><arg direction='out' type='u'/></method>
  <method name='GetRoleName'><arg direction='out' type='s'/></method>
  <method name='GetLocalizedRoleName'><arg direction='out' type='s'/></method>
  <method name='GetState'><arg direction='out' type='au'/></method>
  <method name='GetAttributes'><arg direction='out' type='a{ss}'/></method>
  <method name='GetApplication'><arg direction='out' type='(so)'/></method>
  <method name='GetInterfaces'><arg direction='out' type='as'/></method>
</interface>
<interface name='org.a11y.atspi.Application'>
  <property name='ToolkitName' type='s' access='read'/>
  <property name='Version' type='s' access='read'/>
  <property name='AtspiVersion' type='s' access='read'/>
  <property name='Id' type='i' access='readwrite'/>
  <method name='GetLocale'><arg direction='in' type='u'/><arg direction='out' type='s'/></method>
  <method name='GetApplicationBusAddress'><arg direction='out' type='s'/></method>
</interface>
<interface name='org.a11y.atspi.Action'>
  <property name='NActions' type='i' access='read'/>
  <method name='GetDescription'><arg direction='in' type='i'/><arg direction='out' type='s'/></method>
  <method name='GetName'><arg direction='in' type='i'/><arg direction='out' type='s'/></method>
  <method name='GetLocalizedName'><arg direction='in' type='i'/><arg direction='out' type='s'/></method>
  <method name='GetKeyBinding'><arg direction='in' type='i'/><arg direction='out' type='s'/></method>
  <method name='GetActions'><arg direction='out' type='a(sss)'/></method>
  <method name='DoAction'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
</interface>
<interface name='org.a11y.atspi.Value'>
  <property name='MinimumValue' type='d' access='read'/>
  <property name='MaximumValue' type='d' access='read'/>
  <property name='MinimumIncrement' type='d' access='read'/>
  <property name='CurrentValue' type='d' access='readwrite'/>
  <property name='Text' type='s' access='read'/>
</interface>
<interface name='org.a11y.atspi.Text'>
  <property name='CharacterCount' type='i' access='read'/>
  <property name='CaretOffset' type='i' access='read'/>
  <method name='GetText'><arg direction='in' type='i'/><arg direction='in' type='i'/><arg direction='out' type='s'/></method>
  <method name='GetStringAtOffset'><arg direction='in' type='i'/><arg direction='in' type='u'/>
    <arg direction='out' type='s'/><arg direction='out' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetTextAtOffset'><arg direction='in' type='i'/><arg direction='in' type='u'/>
    <arg direction='out' type='s'/><arg direction='out' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetTextBeforeOffset'><arg direction='in' type='i'/><arg direction='in' type='u'/>
    <arg direction='out' type='s'/><arg direction='out' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetTextAfterOffset'><arg direction='in' type='i'/><arg direction='in' type='u'/>
    <arg direction='out' type='s'/><arg direction='out' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetCharacterAtOffset'><arg direction='in' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetNSelections'><arg direction='out' type='i'/></method>
  <method name='GetSelection'><arg direction='in' type='i'/><arg direction='out' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetAttributes'><arg direction='in' type='i'/>
    <arg direction='out' type='a{ss}'/><arg direction='out' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetAttributeRun'><arg direction='in' type='i'/><arg direction='in' type='b'/>
    <arg direction='out' type='a{ss}'/><arg direction='out' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetAttributeValue'><arg direction='in' type='i'/><arg direction='in' type='s'/><arg direction='out' type='s'/></method>
  <method name='GetDefaultAttributes'><arg direction='out' type='a{ss}'/></method>
  <method name='GetDefaultAttributeSet'><arg direction='out' type='a{ss}'/></method>
</interface>
<interface name='org.a11y.atspi.EditableText'>
  <method name='SetTextContents'><arg direction='in' type='s'/><arg direction='out' type='b'/></method>
  <method name='InsertText'><arg direction='in' type='i'/><arg direction='in' type='s'/><arg direction='in' type='i'/>
    <arg direction='out' type='b'/></method>
  <method name='DeleteText'><arg direction='in' type='i'/><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
</interface>
<interface name='org.a11y.atspi.Selection'>
  <property name='NSelectedChildren' type='i' access='read'/>
  <method name='GetSelectedChild'><arg direction='in' type='i'/><arg direction='out' type='(so)'/></method>
  <method name='SelectChild'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='DeselectSelectedChild'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='IsChildSelected'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='SelectAll'><arg direction='out' type='b'/></method>
  <method name='ClearSelection'><arg direction='out' type='b'/></method>
  <method name='DeselectChild'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
</interface>
<interface name='org.a11y.atspi.Component'>
  <method name='Contains'><arg direction='in' type='i'/><arg direction='in' type='i'/><arg direction='in' type='u'/>
    <arg direction='out' type='b'/></method>
  <method name='GetAccessibleAtPoint'><arg direction='in' type='i'/><arg direction='in' type='i'/>
    <arg direction='in' type='u'/><arg direction='out' type='(so)'/></method>
  <method name='GetExtents'><arg direction='in' type='u'/><arg direction='out' type='(iiii)'/></method>
  <method name='GetPosition'><arg direction='in' type='u'/><arg direction='out' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetSize'><arg direction='out' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetLayer'><arg direction='out' type='u'/></method>
  <method name='GetMDIZOrder'><arg direction='out' type='n'/></method>
  <method name='GrabFocus'><arg direction='out' type='b'/></method>
  <method name='GetAlpha'><arg direction='out' type='d'/></method>
</interface>
<interface name='org.a11y.atspi.Table'>
  <property name='NRows' type='i' access='read'/>
  <property name='NColumns' type='i' access='read'/>
  <property name='Caption' type='(so)' access='read'/>
  <property name='Summary' type='(so)' access='read'/>
  <property name='NSelectedRows' type='i' access='read'/>
  <property name='NSelectedColumns' type='i' access='read'/>
  <method name='GetAccessibleAt'><arg direction='in' type='i'/><arg direction='in' type='i'/><arg direction='out' type='(so)'/></method>
  <method name='GetIndexAt'><arg direction='in' type='i'/><arg direction='in' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetRowAtIndex'><arg direction='in' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetColumnAtIndex'><arg direction='in' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetRowDescription'><arg direction='in' type='i'/><arg direction='out' type='s'/></method>
  <method name='GetColumnDescription'><arg direction='in' type='i'/><arg direction='out' type='s'/></method>
  <method name='GetRowExtentAt'><arg direction='in' type='i'/><arg direction='in' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetColumnExtentAt'><arg direction='in' type='i'/><arg direction='in' type='i'/><arg direction='out' type='i'/></method>
  <method name='GetRowHeader'><arg direction='in' type='i'/><arg direction='out' type='(so)'/></method>
  <method name='GetColumnHeader'><arg direction='in' type='i'/><arg direction='out' type='(so)'/></method>
  <method name='GetSelectedRows'><arg direction='out' type='ai'/></method>
  <method name='GetSelectedColumns'><arg direction='out' type='ai'/></method>
  <method name='IsRowSelected'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='IsColumnSelected'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='IsSelected'><arg direction='in' type='i'/><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='AddRowSelection'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='AddColumnSelection'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='RemoveRowSelection'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='RemoveColumnSelection'><arg direction='in' type='i'/><arg direction='out' type='b'/></method>
  <method name='GetRowColumnExtentsAtIndex'><arg direction='in' type='i'/><arg direction='out' type='b'/>
    <arg direction='out' type='i'/><arg direction='out' type='i'/><arg direction='out' type='i'/>
    <arg direction='out' type='i'/><arg direction='out' type='b'/></method>
</interface>
<interface name='org.a11y.atspi.TableCell'>
  <property name='ColumnSpan' type='i' access='read'/>
  <property name='RowSpan' type='i' access='read'/>
  <property name='Position' type='(ii)' access='read'/>
  <property name='Table' type='(so)' access='read'/>
  <method name='GetRowColumnSpan'><arg direction='out' type='i'/><arg direction='out' type='i'/>
    <arg direction='out' type='i'/><arg direction='out' type='i'/></method>
</interface>
<interface name='org.a11y.atspi.Cache'>
  <method name='GetItems'><arg direction='out' type='a((so)(so)(so)iiassusau)'/></method>
</interface>
</node>)";

// The served tree with what the methods look up in it.
struct ServedTree {
  // The indexes below are made from this snapshot, so assign replaces them together with it.
  AccessibleTreeSnapshot snapshot;
  // Ids to positions in snapshot.objects. Of two objects with the same id the first is found, as
  // emplace keeps an existing entry.
  std::unordered_map<AccessibleId, std::size_t> positions;
  // Child ids by parent id, in snapshot order, which is the order in which clients count children.
  // Key 0 holds the window's own children.
  std::unordered_map<AccessibleId, std::vector<AccessibleId>> children;
  // The tables' cells in view, by their table and place.
  std::map<std::tuple<AccessibleId, std::int32_t, std::int32_t>, AccessibleId> cells;

  // Moves the snapshot in and rebuilds the three indexes in one pass. Pointers from find or
  // cell_at lead into the old objects and must not be kept across this call.
  void assign(AccessibleTreeSnapshot next) {
    snapshot = std::move(next);
    positions.clear();
    children.clear();
    cells.clear();
    for (std::size_t i = 0; i < snapshot.objects.size(); ++i) {
      const AccessibleObject& object = snapshot.objects[i];
      positions.emplace(object.id, i);
      children[object.parent].push_back(object.id);
      // The key is table, row, column, so the map runs through one table's rows in ascending
      // order; selected_rows takes its order from that.
      if (object.cell) cells.emplace(std::tuple(object.cell->table, object.cell->row, object.cell->column), object.id);
    }
  }
  // Null when the cell is not in the snapshot, as for a row that is out of view.
  const AccessibleObject* cell_at(AccessibleId table, std::int32_t row, std::int32_t column) const {
    const auto found = cells.find(std::tuple(table, row, column));
    return found == cells.end() ? nullptr : find(found->second);
  }
  // The pointer holds until the next assign. Null means that the id is not in the current
  // snapshot, for example because a client still has a path from an earlier one.
  const AccessibleObject* find(AccessibleId id) const {
    const auto found = positions.find(id);
    return found == positions.end() ? nullptr : &snapshot.objects[found->second];
  }
  // Returns a reference in either case, so ids without children share one static empty list that
  // outlives the caller.
  const std::vector<AccessibleId>& children_of(AccessibleId id) const {
    static const std::vector<AccessibleId> none;
    const auto found = children.find(id);
    return found == children.end() ? none : found->second;
  }
};

// Which object a path names: the application, its window, or one of the
// window's objects.
struct Target {
  // object is set for Kind::Object and null for the other two, so callers may test the pointer
  // instead of the kind.
  enum class Kind : std::uint8_t { Application, Window, Object } kind = Kind::Object;
  const AccessibleObject* object = nullptr;
};

// Id 31 gives "1f" as the last part of the path. parse_object_name reads it back, so the two must
// keep the same lower-case form without a prefix.
std::string object_path(AccessibleId id) {
  if (id == 0) return kWindowPath;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%x", id);
  return std::string(kObjectsPath) + "/" + digits;
}

// Reads back the last part of an object's path. Eight hexadecimal digits make 32 bits, and longer
// names are refused; so are upper-case letters, which object_path does not write. For "1f" the
// loop gives 1, then 1 * 16 + 15 = 31.
std::optional<AccessibleId> parse_object_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return std::nullopt;
  AccessibleId id = 0;
  for (const char c : name) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    id = id * 16 + static_cast<AccessibleId>(digit);
  }
  // Id 0 means the window, which is reached as "window"; taking "0" here would give it a second
  // path.
  if (id == 0) return std::nullopt;
  return id;
}

// Text on D-Bus must be UTF-8: a file name that is not is shown with U+FFFD
// in its place, never sent as it is.
void make_valid_utf8(std::string& text) {
  // Text that is valid already keeps its buffer, with no copy made.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return;
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  // The cleaned text is a new GLib allocation, so it is copied into the string and then freed with
  // g_free.
  text = valid;
  g_free(valid);
}

// Runs on the bus thread before the snapshot is compared or served, so that events and answers
// carry the same cleaned text.
void make_valid_utf8(AccessibleTreeSnapshot& tree) {
  make_valid_utf8(tree.application_name);
  make_valid_utf8(tree.locale);
  make_valid_utf8(tree.window_title);
  for (AccessibleObject& object : tree.objects) {
    make_valid_utf8(object.name);
    make_valid_utf8(object.description);
    make_valid_utf8(object.accessible_id);
    if (object.text) make_valid_utf8(*object.text);
    for (AccessibleAction& action : object.actions) {
      make_valid_utf8(action.name);
      make_valid_utf8(action.description);
    }
  }
}

// The element type is given by hand, because an empty array has no element to take it from.
GVariant* empty_attributes() { return g_variant_new_array(G_VARIANT_TYPE("{ss}"), nullptr, 0); }

// AT-SPI sends the states as two 32-bit words, the low one first. Bit 33 of the 64 thus becomes
// bit 1 of the second word: 0x200000000 gives the words 0 and 2.
GVariant* states_variant(AccessibleStates states) {
  GVariant* words[] = {g_variant_new_uint32(static_cast<guint32>(states.bits & 0xffffffffu)),
                       g_variant_new_uint32(static_cast<guint32>(states.bits >> 32))};
  return g_variant_new_array(G_VARIANT_TYPE_UINT32, words, 2);
}

// Runs `function` inside the context's loop. (g_main_context_invoke would run
// it at once on the calling thread while the loop has not started yet.)
void run_in_loop(GMainContext* context, GSourceFunc function, gpointer data) {
  // The context holds its own reference after the attach, so the local one is dropped at once. The
  // source goes when its function returns G_SOURCE_REMOVE.
  GSource* source = g_idle_source_new();
  g_source_set_callback(source, function, data, nullptr);
  g_source_attach(source, context);
  g_source_unref(source);
}

// How long a client waits for the window to say whether it carried a request
// out: a window that draws no frame (stopped, or leaving the bus) answers no.
constexpr guint kAnswerTimeoutMs = 5000;

// Refusals made through here share one D-Bus error name, so the text tells the cases apart. The
// invocation is finished by this, and the caller must return without answering again.
void return_error(GDBusMethodInvocation* invocation, const char* message) {
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs", message);
}

}  // namespace

// Lives on the bus thread: every GLib object below is made, used and released
// there, inside its own main context.
struct AccessibilityBus::Server {
  // Called on the bus thread when the enabled state changes or a request is queued, so it must be
  // fit to run outside the window's thread. It may be empty.
  std::function<void()> on_change;
  AccessibilityBusOptions options;
  // Written by the bus thread and read by the window through enabled() without the mutex, hence
  // atomic.
  std::atomic<bool> enabled{false};
  // True from the registry's answer to Embed until the stay ends. While it is true, bus is set,
  // which emit relies on.
  std::atomic<bool> registered{false};

  // Shared with the window's thread.
  std::mutex mutex;
  // The newest published snapshot not yet taken. A later publish replaces it, so clients may miss
  // states in between.
  std::optional<AccessibleTreeSnapshot> latest;
  // The snapshot served before the last one taken, handed back to the window.
  std::optional<AccessibleTreeSnapshot> spent;
  // True while a take_snapshot call is already on its way; further publishes then need no second
  // one.
  bool snapshot_wake_pending = false;
  // Filled on the bus thread in the order the calls come, and emptied by take_requests.
  std::vector<AccessibleRequest> requests;
  // Serials with their outcome, as the window reports them, until take_answers matches them with
  // the waiting calls.
  std::vector<std::pair<std::uint64_t, bool>> answers;
  bool answer_wake_pending = false;

  // Made with the server and not in run, so that the window's thread can attach sources before the
  // bus thread has begun.
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // Ends the session bus work when the thread stops; stay below does the same for a single stay on
  // the accessibility bus.
  GCancellable* cancellable = g_cancellable_new();
  std::thread thread;

  // Thread-only state.
  GDBusNodeInfo* interfaces = nullptr;
  // Kept open from connecting until the thread ends; null when there is no session bus.
  GDBusConnection* session = nullptr;
  guint status_subscription = 0;
  guint launcher_watch = 0;
  // The launcher reports two flags, and either one is enough to join the accessibility bus.
  bool status_enabled = false;
  bool screen_reader_enabled = false;
  // One stay on the accessibility bus, from enabled to disabled.
  GCancellable* stay = nullptr;
  // Null outside a stay and until the connection is made. References to objects need it for the
  // unique name they carry.
  GDBusConnection* bus = nullptr;
  // Zero means not registered, which leave_accessibility_bus tests before it unregisters.
  guint subtree_registration = 0;
  guint cache_registration = 0;
  // The desktop object that the registry names in its answer to Embed; the application gives it as
  // its parent.
  std::string desktop_name;
  std::string desktop_path = kNullPath;
  // Written by clients through the Id property and given back unchanged.
  gint32 application_id = 0;
  ServedTree served;
  // The calls waiting for the window's answer, by their request's serial.
  std::uint64_t next_serial = 1;
  // An entry is a call that still has to be finished exactly once: by reply, from an answer or the
  // timeout, or by leave_accessibility_bus.
  std::unordered_map<std::uint64_t, GDBusMethodInvocation*> awaiting;
  // Callbacks still to come: the thread waits for them before it lets go.
  int pending = 0;

  // The destructor of AccessibilityBus joins the thread before this, so nothing runs in the
  // context when it is released.
  ~Server() {
    g_object_unref(cancellable);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  // The bus thread's whole life: set up, run the loop until quit, then take everything down. The
  // stay on the accessibility bus goes first, then the launcher's watch and signal, and the
  // session connection last, since the others were made on it.
  void run() {
    // GDBus delivers callbacks to the context that is the thread's default when a call or
    // registration is made, so this has to come before begin.
    g_main_context_push_thread_default(context);
    interfaces = g_dbus_node_info_new_for_xml(kInterfacesXml, nullptr);
    begin();
    g_main_loop_run(loop);
    // Cancelling makes open calls finish early, but their callbacks still come through the context
    // with this server as their data. The wait further down therefore runs until pending is 0,
    // before the server can be freed.
    g_cancellable_cancel(cancellable);
    leave_accessibility_bus();
    if (launcher_watch != 0) g_bus_unwatch_name(launcher_watch);
    if (status_subscription != 0) g_dbus_connection_signal_unsubscribe(session, status_subscription);
    while (pending > 0) g_main_context_iteration(context, TRUE);
    if (session != nullptr) g_object_unref(session);
    g_dbus_node_info_unref(interfaces);
    g_main_context_pop_thread_default(context);
  }

  // -- The status on the session bus.

  void begin() {
    // An address in the options goes first. With no address, or an empty one, nothing is connected
    // and the thread waits in its loop for quit, with enabled staying false.
    const std::optional<std::string> address =
        options.session_bus_address ? options.session_bus_address : session_bus_address();
    if (!address || address->empty()) return;
    connect_to(address->c_str(), cancellable, &Server::session_connected);
  }

  // A message bus at `address`; `connected` gets the result.
  void connect_to(const char* address, GCancellable* until, GAsyncReadyCallback connected) {
    // Counted here and taken back in connection_made, which both callbacks go through. Without
    // that balance run would wait for ever at its end.
    ++pending;
    g_dbus_connection_new_for_address(address,
                                      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, until, connected, this);
  }

  // The connection `connect_to` made, kept open when the other side goes.
  static GDBusConnection* connection_made(Server* self, GAsyncResult* result) {
    // Counted down before the result is looked at, as a failed or cancelled attempt ends here too
    // and gives null.
    --self->pending;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, nullptr);
    if (connection != nullptr) g_dbus_connection_set_exit_on_close(connection, FALSE);
    return connection;
  }

  // Subscribes to the changes before watching for the launcher, whose appearance starts the first
  // read, so a change that falls between the two is still heard.
  static void session_connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Server*>(data);
    GDBusConnection* connection = connection_made(self, result);
    // Without a session bus both flags stay false, and the server stays idle until it is told to
    // quit.
    if (connection == nullptr) return;
    self->session = connection;
    self->status_subscription = g_dbus_connection_signal_subscribe(
        connection, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", kLauncherPath, kStatusInterface,
        G_DBUS_SIGNAL_FLAGS_NONE, &Server::status_changed, self, nullptr);
    // The launcher's coming and going; a launcher that is not there is not started.
    self->launcher_watch =
        g_bus_watch_name_on_connection(connection, kLauncherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       &Server::launcher_appeared, &Server::launcher_vanished, self, nullptr);
  }

  // Reads both flags when the launcher comes up, because PropertiesChanged tells only of later
  // changes. A launcher that was restarted is read anew in the same way.
  static void launcher_appeared(GDBusConnection* connection, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<Server*>(data);
    ++self->pending;
    g_dbus_connection_call(connection, kLauncherName, kLauncherPath, "org.freedesktop.DBus.Properties", "GetAll",
                           g_variant_new("(s)", kStatusInterface), G_VARIANT_TYPE("(a{sv})"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, self->cancellable, &Server::status_read, self);
  }

  // GLib also calls this at the start when nobody owns the name. The flags are false then, and
  // follow_status finds no change; later on, the same call ends the stay.
  static void launcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<Server*>(data);
    self->status_enabled = self->screen_reader_enabled = false;
    self->follow_status();
  }

  static void status_read(GObject* connection, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Server*>(data);
    --self->pending;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
    // A read that fails or is cancelled leaves the flags as they are.
    if (reply == nullptr) return;
    // The reply is a tuple around the dictionary, hence child 0. The child is a new reference, so
    // it is released as well as the reply.
    GVariant* properties = g_variant_get_child_value(reply, 0);
    self->take_status(properties);
    g_variant_unref(properties);
    g_variant_unref(reply);
  }

  static void status_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer data) {
    // The subscription matches names and not argument types, so the shape is tested before the
    // children are taken by position.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    // Child 0 is the interface's name, 1 the changed properties with their values, and 2 the names
    // of properties sent without a value.
    GVariant* changed = g_variant_get_child_value(parameters, 1);
    static_cast<Server*>(data)->take_status(changed);
    g_variant_unref(changed);
  }

  // Serves the full read and the change signal alike: a property that is missing or not a boolean
  // leaves its flag as it was. A signal with ScreenReaderEnabled true alone, while IsEnabled was
  // false, thus turns the service on.
  void take_status(GVariant* properties) {
    gboolean value = FALSE;
    if (g_variant_lookup(properties, "IsEnabled", "b", &value)) status_enabled = value;
    if (g_variant_lookup(properties, "ScreenReaderEnabled", "b", &value)) screen_reader_enabled = value;
    follow_status();
  }

  // Acts on a change of the combined state only, so a repeated signal, or a second flag going on,
  // does not join twice.
  void follow_status() {
    const bool now = status_enabled || screen_reader_enabled;
    if (now == enabled.load()) return;
    // Stored before on_change is called, so that the window reads the new state when it asks
    // enabled() from there.
    enabled.store(now);
    if (now) {
      join_accessibility_bus();
    } else {
      leave_accessibility_bus();
    }
    if (on_change) on_change();
  }

  // -- The accessibility bus.

  void join_accessibility_bus() {
    // A fresh one for each stay: a cancelled cancellable stays cancelled, and late callbacks of
    // the last stay must not bring their connection into this one.
    stay = g_cancellable_new();
    // An address in the environment is used directly, without asking the launcher.
    if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address != nullptr && *address != '\0') {
      connect_accessibility_bus(address);
      return;
    }
    // Counted like a connection attempt; address_read takes it back.
    ++pending;
    g_dbus_connection_call(session, kLauncherName, kLauncherPath, kLauncherName, "GetAddress", nullptr,
                           G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, stay, &Server::address_read,
                           this);
  }

  static void address_read(GObject* connection, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Server*>(data);
    --self->pending;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
    // The stay then goes on without a connection: enabled is true, registered stays false, and a
    // new attempt comes only after the status has gone off and on again.
    if (reply == nullptr) return;
    const gchar* address = nullptr;
    // The format &s borrows the string from the reply, which is therefore released after the
    // address has been used.
    g_variant_get(reply, "(&s)", &address);
    if (address != nullptr && *address != '\0') self->connect_accessibility_bus(address);
    g_variant_unref(reply);
  }

  // Bound to stay and not to cancellable, so that leaving the bus also stops a connection still
  // being made.
  void connect_accessibility_bus(const char* address) {
    connect_to(address, stay, &Server::accessibility_bus_connected);
  }

  static void accessibility_bus_connected(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Server*>(data);
    GDBusConnection* connection = connection_made(self, result);
    if (connection == nullptr) return;
    // Set before serve, whose registrations and Embed call go over this connection.
    self->bus = connection;
    self->serve();
  }

  // Puts the objects on the connection before announcing them with Embed, since the registry and
  // its clients may call the application as soon as they know of it.
  void serve() {
    static const GDBusSubtreeVTable subtree = {&Server::enumerate, &Server::introspect, &Server::dispatch, {}};
    // enumerate lists root alone, so the flag is needed for calls to the window and its objects to
    // be dispatched at all; without it GDBus would treat those paths as absent.
    subtree_registration = g_dbus_connection_register_subtree(
        bus, kObjectsPath, &subtree, G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, this, nullptr, nullptr);
    static const GDBusInterfaceVTable cache = {&Server::cache_call, nullptr, nullptr, {}};
    // The cache has a fixed path outside the subtree, so it is registered by itself.
    cache_registration = g_dbus_connection_register_object(
        bus, kCachePath, g_dbus_node_info_lookup_interface(interfaces, kCache), &cache, this, nullptr, nullptr);
    ++pending;
    // Gives the registry a reference to the application's root and gets the desktop's reference
    // back.
    g_dbus_connection_call(bus, kRegistryName, kRootPath, "org.a11y.atspi.Socket", "Embed",
                           g_variant_new("((so))", g_dbus_connection_get_unique_name(bus), kRootPath),
                           G_VARIANT_TYPE("((so))"), G_DBUS_CALL_FLAGS_NONE, -1, stay, &Server::embedded, this);
  }

  static void embedded(GObject* connection, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Server*>(data);
    --self->pending;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
    // A failed or cancelled Embed leaves registered false, and take_snapshot then serves new trees
    // without sending events.
    if (reply == nullptr) return;
    const gchar* name = nullptr;
    const gchar* path = nullptr;
    g_variant_get(reply, "((&s&o))", &name, &path);
    // The strings belong to the reply, so they are copied before it is released.
    self->desktop_name = name;
    self->desktop_path = path;
    g_variant_unref(reply);
    // Set last, when the desktop's reference is in place; from here on snapshots lead to events.
    self->registered.store(true);
  }

  // Ends a stay from whatever point it has reached, which is why each part is tested: the
  // connection may not have been made yet, or may have failed. Calling it without a stay is
  // allowed, as run does when the status was off.
  void leave_accessibility_bus() {
    // Nothing asked of this window is carried out once it has left.
    for (const auto& [serial, invocation] : std::exchange(awaiting, {})) {
      // The exchange has emptied the map already, so a timeout or answer that comes later finds no
      // entry and the call is not finished twice. These replies go out before the connection is
      // closed.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    }
    if (stay != nullptr) {
      // Cancelled before the connection goes, so that calls still open end with an error and their
      // callbacks return early.
      g_cancellable_cancel(stay);
      g_object_unref(stay);
      stay = nullptr;
    }
    // Cleared before bus, which keeps the rule that registered means a connection is there.
    registered.store(false);
    if (bus != nullptr) {
      if (subtree_registration != 0) g_dbus_connection_unregister_subtree(bus, subtree_registration);
      if (cache_registration != 0) g_dbus_connection_unregister_object(bus, cache_registration);
      subtree_registration = cache_registration = 0;
      // The registry sees the application leave when its connection closes.
      g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
      g_object_unref(bus);
      bus = nullptr;
    }
    desktop_name.clear();
    // Back to the state before Embed, so the next stay does not begin with the old desktop.
    desktop_path = kNullPath;
    // An empty tree takes the place of the last one, so the next stay has no old objects to
    // compare with.
    served.assign({});
  }

  // -- Snapshots and events.

  static gboolean take_snapshot(gpointer data) {
    // Runs on the bus thread after a wake: takes the newest snapshot, sends what changed and
    // serves it. Events and swap happen in one callback, so no client call is answered in between.
    auto* self = static_cast<Server*>(data);
    std::optional<AccessibleTreeSnapshot> next;
    {
      // The lock covers the hand-over alone. Cleaning, comparing and sending work on data this
      // thread owns, and the window is not held up meanwhile.
      std::lock_guard lock(self->mutex);
      next = std::exchange(self->latest, std::nullopt);
      // Cleared under the same lock as the taking: a publish after this asks for a new wake, and
      // one before it is already in next.
      self->snapshot_wake_pending = false;
    }
    // A snapshot that comes after the status went off is dropped here, so the tree emptied on
    // leaving stays empty.
    if (!next || !self->enabled.load()) return G_SOURCE_REMOVE;
    make_valid_utf8(*next);
    if (self->registered.load()) {
      // Compared before the swap below, while served still holds what clients could last read.
      for (const AccessibleEvent& event : accessible_tree_changes(self->served.snapshot, *next)) self->emit(event);
    }
    // Moved out first, since assign would otherwise overwrite it. The indexes do not match the
    // snapshot until assign has run, and nothing is looked up between these two lines.
    AccessibleTreeSnapshot done = std::exchange(self->served.snapshot, {});
    self->served.assign(std::move(*next));
    // Freed here, off the window's thread, when the window has not taken the last one back.
    std::optional<AccessibleTreeSnapshot> unclaimed;
    {
      std::lock_guard lock(self->mutex);
      // Exchanged into a variable declared outside the block, so that an older snapshot is
      // destroyed after the lock has been released.
      unclaimed = std::exchange(self->spent, std::move(done));
    }
    return G_SOURCE_REMOVE;
  }

  // A reference is the owner's unique bus name together with the object's path. It needs bus, so
  // it is used during a stay only.
  GVariant* reference(AccessibleId id) const {
    return g_variant_new("(so)", g_dbus_connection_get_unique_name(bus), object_path(id).c_str());
  }

  // Sends one AT-SPI event to whoever listens, with no single destination. The body is a detail
  // string, two numbers, a value inside a variant and a dictionary that stays empty.
  void emit(const AccessibleEvent& event) {
    // Indexed by the event's kind, so the order here has to match that enumeration.
    static constexpr const char* kMembers[] = {"ChildrenChanged", "StateChanged",   "PropertyChange",
                                               "SelectionChanged", "TextChanged",    "TextCaretMoved",
                                               "TextSelectionChanged"};
    // The value is floating until the message takes it over, so nothing is released here. An event
    // without a value sends the number 0.
    GVariant* value = nullptr;
    if (const auto* text = std::get_if<std::string>(&event.value)) {
      value = g_variant_new_string(text->c_str());
    } else if (const auto* number = std::get_if<double>(&event.value)) {
      value = g_variant_new_double(*number);
    } else if (const auto* object = std::get_if<AccessibleEvent::ObjectRef>(&event.value)) {
      value = reference(object->id);
    } else {
      value = g_variant_new_int32(0);
    }
    g_dbus_connection_emit_signal(
        bus, nullptr, object_path(event.source).c_str(), kEventInterface, kMembers[static_cast<int>(event.kind)],
        g_variant_new("(siiva{sv})", event.detail.c_str(), event.detail1, event.detail2, value, nullptr), nullptr);
  }

  // Hands a request to the window. on_change runs after the lock is released, since it may call
  // take_requests, which takes the same mutex and would block.
  void queue(AccessibleRequest request) {
    {
      std::lock_guard lock(mutex);
      requests.push_back(std::move(request));
    }
    if (on_change) on_change();
  }

  // A request whose caller hears whether the window carried it out.
  void queue_awaited(AccessibleRequest request, GDBusMethodInvocation* invocation) {
    // Serials begin at 1, which leaves 0 for requests that nobody waits for; answer ignores that
    // number.
    request.serial = next_serial++;
    // The invocation is kept open here, and its client waits until reply or
    // leave_accessibility_bus finishes it.
    awaiting.emplace(request.serial, invocation);
    // Holds the serial and not the invocation, which may have been answered and gone by then; an
    // outdated serial is simply not found.
    struct Timeout {
      Server* server;
      std::uint64_t serial;
    };
    // The source is not removed when the answer comes first. It fires once, finds no entry and
    // goes.
    GSource* source = g_timeout_source_new(kAnswerTimeoutMs);
    // The struct passed as data is freed by the destroy function given last, when the source goes,
    // whether or not it has fired.
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          const auto* timeout = static_cast<Timeout*>(data);
          timeout->server->reply(timeout->serial, false);
          return G_SOURCE_REMOVE;
        },
        new Timeout{this, request.serial}, [](gpointer data) { delete static_cast<Timeout*>(data); });
    // Attached to the server's own context, so the timeout runs on the bus thread, where awaiting
    // may be used without a lock.
    g_source_attach(source, context);
    g_source_unref(source);
    queue(std::move(request));
  }

  // Finishes a waiting call once. Of the window's answer and the timeout the first wins; the
  // second finds no entry and does nothing.
  void reply(std::uint64_t serial, bool carried_out) {
    const auto found = awaiting.find(serial);
    if (found == awaiting.end()) return;
    g_dbus_method_invocation_return_value(found->second, g_variant_new("(b)", carried_out ? TRUE : FALSE));
    // Returning a value uses the invocation up, so its pointer must not stay in the map.
    awaiting.erase(found);
  }

  // Takes the answers gathered since the last run in one go, so one wake can serve several calls
  // of answer.
  static gboolean take_answers(gpointer data) {
    auto* self = static_cast<Server*>(data);
    std::vector<std::pair<std::uint64_t, bool>> taken;
    {
      std::lock_guard lock(self->mutex);
      taken = std::exchange(self->answers, {});
      self->answer_wake_pending = false;
    }
    // Outside the lock, since replying sends on the bus and uses awaiting, which belongs to this
    // thread.
    for (const auto& [serial, carried_out] : taken) self->reply(serial, carried_out);
    return G_SOURCE_REMOVE;
  }

  // -- The objects.

  std::optional<Target> target_of(const gchar* node) const {
    // GDBus passes null for the subtree's own path, which names none of the objects.
    if (node == nullptr) return std::nullopt;
    const std::string_view name(node);
    // The names root and window contain letters beyond f, so they cannot clash with an object's
    // hexadecimal id.
    if (name == "root") return Target{Target::Kind::Application, nullptr};
    if (name == "window") return Target{Target::Kind::Window, nullptr};
    const std::optional<AccessibleId> id = parse_object_name(name);
    if (!id) return std::nullopt;
    // Looked up in the tree served now: an object that has gone gives none, though its path is
    // well formed.
    const AccessibleObject* object = served.find(*id);
    if (object == nullptr) return std::nullopt;
    return Target{Target::Kind::Object, object};
  }

  // Does the same for a whole path: "/org/a11y/atspi/accessible/1f" leaves "1f" for target_of.
  std::optional<Target> target_of_path(const gchar* path) const {
    const std::string_view full(path);
    const std::string_view prefix = std::string_view(kObjectsPath);
    // The slash is tested by itself, so a path that merely begins with the same letters is
    // refused. The size test makes sure that a character follows it.
    if (full.size() <= prefix.size() + 1 || full.substr(0, prefix.size()) != prefix || full[prefix.size()] != '/')
      return std::nullopt;
    const std::string node(full.substr(prefix.size() + 1));
    return target_of(node.c_str());
  }

  // Decides what a target offers, by which of its parts are present. introspect and GetInterfaces
  // both use it, so what GDBus accepts and what clients are told agree.
  std::vector<const char*> interfaces_of(const Target& target) const {
    std::vector<const char*> names = {kAccessible};
    if (target.kind == Target::Kind::Application) names.push_back(kApplication);
    if (target.kind == Target::Kind::Window) names.push_back(kComponent);
    // The application and the window stop here, having no object whose parts could be looked at.
    if (target.object == nullptr) return names;
    if (!target.object->actions.empty()) names.push_back(kAction);
    if (target.object->value) names.push_back(kValue);
    if (target.object->text) {
      names.push_back(kText);
      if (target.object->text_editable) names.push_back(kEditableText);
    }
    if (target.object->selection) names.push_back(kSelection);
    if (target.object->extents) names.push_back(kComponent);
    if (target.object->table) names.push_back(kTable);
    if (target.object->cell) names.push_back(kTableCell);
    return names;
  }

  static gchar** enumerate(GDBusConnection*, const gchar*, const gchar*, gpointer) {
    // Only the application's root is listed: the window's objects change
    // every frame and are reached through their parents.
    gchar** names = g_new0(gchar*, 2);
    // The array has two places, and g_new0 cleared the second, which ends the list. GDBus frees
    // the array and its string.
    names[0] = g_strdup("root");
    return names;
  }

  static GDBusInterfaceInfo** introspect(GDBusConnection*, const gchar*, const gchar*, const gchar* node,
                                         gpointer data) {
    auto* self = static_cast<Server*>(data);
    const std::optional<Target> target = self->target_of(node);
    // Null tells GDBus that there is no such node, so a call to an object that has gone ends in an
    // error.
    if (!target) return nullptr;
    const std::vector<const char*> names = self->interfaces_of(*target);
    GPtrArray* infos = g_ptr_array_new();
    for (const char* name : names) {
      // The array and one reference to each interface pass to GDBus, which releases them; the
      // descriptions themselves live on in interfaces.
      g_ptr_array_add(infos, g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(self->interfaces, name)));
    }
    // The null ends the list for GDBus. Freeing with FALSE then drops the wrapper and gives the
    // bare array away.
    g_ptr_array_add(infos, nullptr);
    return reinterpret_cast<GDBusInterfaceInfo**>(g_ptr_array_free(infos, FALSE));
  }

  static const GDBusInterfaceVTable* dispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                              gpointer* out_data, gpointer data) {
    // One table serves the application, the window and the objects: the handlers find the target
    // anew from the path, so the server is all that has to go along as data.
    static const GDBusInterfaceVTable objects = {
        &Server::method_call, &Server::get_property, &Server::set_property, {}};
    *out_data = data;
    return &objects;
  }

  // The Cache interface declares GetItems alone, so the method's name needs no test.
  static void cache_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                         GDBusMethodInvocation* invocation, gpointer) {
    // Nothing is cached ahead: a client asks for what it shows, and the
    // events keep what it keeps up to date.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@a((so)(so)(so)iiassusau))",
                                  g_variant_new_array(G_VARIANT_TYPE("((so)(so)(so)iiassusau)"), nullptr, 0)));
  }

  // Goes one step up the tree: an object to its parent, the window to the application, and the
  // application to the registry's desktop.
  GVariant* parent_reference(const Target& target) const {
    switch (target.kind) {
      case Target::Kind::Application: return g_variant_new("(so)", desktop_name.c_str(), desktop_path.c_str());
      case Target::Kind::Window: return g_variant_new("(so)", g_dbus_connection_get_unique_name(bus), kRootPath);
      case Target::Kind::Object: return reference(target.object->parent);
    }
    return nullptr;
  }

  // GetChildAtIndex, GetChildren and ChildCount are all answered from this list, so index, order
  // and count agree.
  std::vector<std::string> child_paths(const Target& target) const {
    if (target.kind == Target::Kind::Application) return {kWindowPath};
    std::vector<std::string> paths;
    // The window has no object of its own and is asked for as id 0, the parent id of its top-level
    // objects.
    for (const AccessibleId child : served.children_of(target.object != nullptr ? target.object->id : 0)) {
      paths.push_back(object_path(child));
    }
    return paths;
  }

  // The view leads into the served snapshot and holds until the next assign.
  std::string_view name_of(const Target& target) const {
    switch (target.kind) {
      case Target::Kind::Application: return served.snapshot.application_name;
      case Target::Kind::Window: return served.snapshot.window_title;
      case Target::Kind::Object: return target.object->name;
    }
    return {};
  }

  // The two upper levels have no object to take a role from, so theirs are fixed.
  AccessibleRole role_of(const Target& target) const {
    switch (target.kind) {
      case Target::Kind::Application: return AccessibleRole::Application;
      case Target::Kind::Window: return AccessibleRole::Frame;
      case Target::Kind::Object: return target.object->role;
    }
    return AccessibleRole::Unknown;
  }

  // The application reports an empty set; the window's states come with the snapshot.
  AccessibleStates states_of(const Target& target) const {
    switch (target.kind) {
      case Target::Kind::Application: return {};
      case Target::Kind::Window: return served.snapshot.window_states;
      case Target::Kind::Object: return target.object->states;
    }
    return {};
  }

  static void method_call(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                          const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    // Finds the target once and passes the call on by interface. Snapshots are swapped on this
    // same thread, so the target's pointer holds until the handler returns.
    auto* self = static_cast<Server*>(data);
    const std::optional<Target> target = self->target_of_path(path);
    // This happens in normal use, when a client keeps a path while the window moves on.
    if (!target) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject",
                                                 "The object is no longer in the window.");
      return;
    }
    const std::string_view name(method);
    if (g_strcmp0(interface, kAccessible) == 0) return self->accessible_call(*target, name, parameters, invocation);
    if (g_strcmp0(interface, kApplication) == 0) {
      if (name == "GetLocale") {
        return g_dbus_method_invocation_return_value(invocation,
                                                     g_variant_new("(s)", self->served.snapshot.locale.c_str()));
      }
      // No bus of its own: clients talk to it over the accessibility bus.
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", ""));
    }
    // Tested before the null check below, because the window offers Component although it has no
    // object.
    if (g_strcmp0(interface, kComponent) == 0) return self->component_call(*target, name, parameters, invocation);
    // The interfaces from here on belong to objects alone.
    if (target->object == nullptr) return return_error(invocation, "The object has no such interface.");
    if (g_strcmp0(interface, kAction) == 0) return self->action_call(*target->object, name, parameters, invocation);
    if (g_strcmp0(interface, kText) == 0) return self->text_call(*target->object, name, parameters, invocation);
    if (g_strcmp0(interface, kEditableText) == 0) {
      return self->editable_text_call(*target->object, name, parameters, invocation);
    }
    if (g_strcmp0(interface, kSelection) == 0 && target->object->selection) {
      return self->selection_call(*target->object, name, parameters, invocation);
    }
    if (g_strcmp0(interface, kTable) == 0 && target->object->table) {
      return self->table_call(*target->object, name, parameters, invocation);
    }
    // A cell covers one row and one column, so its place is followed by the extents 1 and 1.
    if (g_strcmp0(interface, kTableCell) == 0 && target->object->cell && name == "GetRowColumnSpan") {
      const AccessibleObject::Cell& cell = *target->object->cell;
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(iiii)", cell.row, cell.column, 1, 1));
    }
    return_error(invocation, "The object has no such method.");
  }

  // Answers the calls that the application, the window and the objects have in common; the helpers
  // above hide the differences between them.
  void accessible_call(const Target& target, std::string_view name, GVariant* parameters,
                       GDBusMethodInvocation* invocation) {
    if (name == "GetChildAtIndex") {
      gint32 index = 0;
      g_variant_get(parameters, "(i)", &index);
      const std::vector<std::string> children = child_paths(target);
      // The sign is tested before the cast, which would turn -1 into a huge index.
      if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
        return return_error(invocation, "There is no child at that index.");
      }
      return g_dbus_method_invocation_return_value(invocation,
                                                   g_variant_new("((so))", g_dbus_connection_get_unique_name(bus),
                                                                 children[static_cast<std::size_t>(index)].c_str()));
    }
    if (name == "GetChildren") {
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("a(so)"));
      for (const std::string& child : child_paths(target)) {
        g_variant_builder_add(&builder, "(so)", g_dbus_connection_get_unique_name(bus), child.c_str());
      }
      // The builder is used up by this call and needs no clearing.
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(so))", &builder));
    }
    if (name == "GetIndexInParent") {
      // -1 remains for the application, whose place among the desktop's children is not known
      // here. The window is the application's single child, so its index is 0.
      gint32 index = -1;
      if (target.kind == Target::Kind::Window) index = 0;
      if (target.kind == Target::Kind::Object) {
        // assign files each object under its parent, so the object is in this list and the search
        // ends at its place: the third sibling gives 2.
        const std::vector<AccessibleId>& siblings = served.children_of(target.object->parent);
        index = static_cast<gint32>(std::find(siblings.begin(), siblings.end(), target.object->id) - siblings.begin());
      }
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", index));
    }
    if (name == "GetRelationSet") {
      // No relations are offered. The @ in the format takes the ready-made empty array as it is.
      return g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@a(ua(so)))", g_variant_new_array(G_VARIANT_TYPE("(ua(so))"), nullptr, 0)));
    }
    if (name == "GetRole") {
      return g_dbus_method_invocation_return_value(invocation,
                                                   g_variant_new("(u)", static_cast<guint32>(role_of(target))));
    }
    if (name == "GetRoleName" || name == "GetLocalizedRoleName") {
      // The plain and the localized name are the same text.
      const std::string role(accessible_role_name(role_of(target)));
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", role.c_str()));
    }
    if (name == "GetState") {
      return g_dbus_method_invocation_return_value(invocation,
                                                   g_variant_new("(@au)", states_variant(states_of(target))));
    }
    if (name == "GetAttributes") {
      // Stays empty for the application and the window. The type given to the builder is what
      // makes an empty dictionary possible.
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
      if (target.object != nullptr) {
        for (const auto& [key, value] : target.object->attributes) {
          g_variant_builder_add(&builder, "{ss}", key.c_str(), value.c_str());
        }
      }
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{ss})", &builder));
    }
    if (name == "GetApplication") {
      return g_dbus_method_invocation_return_value(
          invocation, g_variant_new("((so))", g_dbus_connection_get_unique_name(bus), kRootPath));
    }
    if (name == "GetInterfaces") {
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
      for (const char* interface : interfaces_of(target)) g_variant_builder_add(&builder, "s", interface);
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &builder));
    }
    return_error(invocation, "The object has no such method.");
  }

  void action_call(const AccessibleObject& object, std::string_view name, GVariant* parameters,
                   GDBusMethodInvocation* invocation) {
    // Handled before the index is unpacked, as it is the one method here without an argument.
    if (name == "GetActions") {
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("a(sss)"));
      for (const AccessibleAction& action : object.actions) {
        // The third string is the key binding, left empty as in GetKeyBinding.
        g_variant_builder_add(&builder, "(sss)", action.name.c_str(), action.description.c_str(), "");
      }
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(sss))", &builder));
    }
    gint32 index = 0;
    g_variant_get(parameters, "(i)", &index);
    // An index equal to the count is out of range too, so an object without actions refuses 0.
    if (index < 0 || static_cast<std::size_t>(index) >= object.actions.size()) {
      return return_error(invocation, "The object has no action at that index.");
    }
    const AccessibleAction& action = object.actions[static_cast<std::size_t>(index)];
    if (name == "DoAction") {
      // The window gets the action's tag and not its index, so the request does not depend on the
      // action's place in the list.
      return queue_awaited({object.id, AccessibleRequest::Kind::Action, action.tag, 0, {}}, invocation);
    }
    // GetKeyBinding matches neither test below and answers with this empty string.
    const char* text = "";
    if (name == "GetName" || name == "GetLocalizedName") text = action.name.c_str();
    if (name == "GetDescription") text = action.description.c_str();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", text));
  }

  void text_call(const AccessibleObject& object, std::string_view name, GVariant* parameters,
                 GDBusMethodInvocation* invocation) {
    const std::string& text = *object.text;
    if (name == "GetText") {
      gint32 start = 0;
      gint32 end = 0;
      g_variant_get(parameters, "(ii)", &start, &end);
      return g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(s)", accessible_text_range(text, start, end).c_str()));
    }
    if (name == "GetStringAtOffset" || name == "GetTextAtOffset" || name == "GetTextBeforeOffset" ||
        name == "GetTextAfterOffset") {
      gint32 offset = 0;
      guint32 unit = 0;
      g_variant_get(parameters, "(iu)", &offset, &unit);
      // Two numberings are in use: GetStringAtOffset sends a granularity from 0 to 4, the other
      // three a boundary type from 0 to 6. A larger number is brought down to the last one, so the
      // cast stays within the range.
      auto span_at = [&](gint32 at) {
        return name == "GetStringAtOffset"
                   ? accessible_text_at(text, at, static_cast<AccessibleTextGranularity>(std::min(unit, 4u)))
                   : accessible_text_at_boundary(text, at, static_cast<AccessibleTextBoundary>(std::min(unit, 6u)));
      };
      // The span around the offset is found first for all four methods; the ones for before and
      // after then step from its edges to the neighbour.
      AccessibleTextSpan span = span_at(offset);
      const gint32 length = accessible_text_length(text);
      // The neighbour is looked up at the offset just before this span's start: for a span from 4
      // to 7 that is 3. A span that starts at 0 has nothing before it, and the answer is an empty
      // one.
      if (name == "GetTextBeforeOffset") span = span.start > 0 ? span_at(span.start - 1) : AccessibleTextSpan{};
      if (name == "GetTextAfterOffset") {
        // The next span is looked up where this one ends: for 4 to 7 in a longer text at 7. At the
        // end of the text the answer is empty, with both offsets at its length.
        span = span.end < length ? span_at(span.end) : AccessibleTextSpan{"", length, length};
      }
      return g_dbus_method_invocation_return_value(invocation,
                                                   g_variant_new("(sii)", span.text.c_str(), span.start, span.end));
    }
    if (name == "GetCharacterAtOffset") {
      gint32 offset = 0;
      g_variant_get(parameters, "(i)", &offset);
      const std::string character = accessible_text_range(text, offset, offset + 1);
      // An empty range, as past the end of the text, answers 0; otherwise it is the code point,
      // such as 233 for "é".
      const gunichar code = character.empty() ? 0 : g_utf8_get_char(character.c_str());
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", static_cast<gint32>(code)));
    }
    const AccessibleObject::Caret caret = accessible_caret_of(object);
    // A start before the end makes a selection; equal offsets are a bare caret.
    const bool selected = caret.selection_start < caret.selection_end;
    if (name == "GetNSelections") {
      // A field has one selection at most, so the count is 0 or 1 and the one index that
      // GetSelection knows is 0.
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", selected ? 1 : 0));
    }
    if (name == "GetSelection") {
      gint32 index = 0;
      g_variant_get(parameters, "(i)", &index);
      // Another index, or no selection, answers with 0 and 0 and not with an error.
      const bool first = selected && index == 0;
      return g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(ii)", first ? caret.selection_start : 0, first ? caret.selection_end : 0));
    }
    if (name == "GetAttributes" || name == "GetAttributeRun") {
      // One run of plain text over the whole field.
      return g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@a{ss}ii)", empty_attributes(), 0, accessible_text_length(text)));
    }
    // Agrees with the empty attributes above: with none set, none has a value.
    if (name == "GetAttributeValue") return g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", ""));
    if (name == "GetDefaultAttributes" || name == "GetDefaultAttributeSet") {
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a{ss})", empty_attributes()));
    }
    return_error(invocation, "The object has no such method.");
  }

  void editable_text_call(const AccessibleObject& object, std::string_view name, GVariant* parameters,
                          GDBusMethodInvocation* invocation) {
    // Setting, inserting and deleting are all turned into the complete new text and sent as one
    // SetText request, so the window has a single kind of edit to carry out. The base is the text
    // of the served snapshot.
    const std::string& text = *object.text;
    std::string next;
    if (name == "SetTextContents") {
      const gchar* contents = nullptr;
      g_variant_get(parameters, "(&s)", &contents);
      // Copied, because contents points into the call's parameters.
      next = contents;
    } else if (name == "InsertText") {
      gint32 position = 0;
      const gchar* inserted = nullptr;
      gint32 length = 0;
      g_variant_get(parameters, "(i&si)", &position, &inserted, &length);
      const gint32 end = accessible_text_length(text);
      // A position outside the text goes to its nearer end: in "hello" 99 becomes 5 and -3 becomes
      // 0.
      position = std::clamp(position, 0, end);
      std::string piece = inserted;
      // The length limits how much is inserted, and a negative one takes the whole piece. "XYZ"
      // with length 2, put into "hello" at 1, gives "hXYello".
      if (length >= 0) piece = accessible_text_range(piece, 0, length);
      next = accessible_text_range(text, 0, position) + piece + accessible_text_range(text, position, -1);
    } else {
      gint32 start = 0;
      gint32 end = 0;
      g_variant_get(parameters, "(ii)", &start, &end);
      if (start < 0) start = 0;
      // Joins what lies before start to what lies from end on: deleting 1 to 3 in "hello" joins
      // "h" and "lo". A negative end stands for the end of the text, so nothing follows.
      next = accessible_text_range(text, 0, start) + (end < 0 ? std::string() : accessible_text_range(text, end, -1));
    }
    // The caller waits for the window's word, since the served text stays as it is until a later
    // snapshot brings the change.
    queue_awaited({object.id, AccessibleRequest::Kind::SetText, 0, 0, std::move(next)}, invocation);
  }

  // The target's rectangle in the window's coordinates, or none.
  std::optional<AccessibleExtents> extents_of(const Target& target) const {
    // In its own coordinates the window starts at 0, 0, so only its size has to come from the
    // snapshot.
    if (target.kind == Target::Kind::Window) {
      return AccessibleExtents{0, 0, served.snapshot.window_width, served.snapshot.window_height};
    }
    if (target.object != nullptr) return target.object->extents;
    return std::nullopt;
  }

  // Window coordinates as the coordinate type asks (0 the screen, 1 the
  // window, 2 the parent).
  AccessibleExtents in_coordinates(const Target& target, AccessibleExtents extents, guint32 type) const {
    // Screen coordinates add the window's place: x 10 in a window at 200 gives 210.
    if (type == 0) {
      extents.x += served.snapshot.window_x;
      extents.y += served.snapshot.window_y;
    } else if (type == 2 && target.object != nullptr && target.object->parent != 0) {
      // A parent without a rectangle leaves the window's coordinates. When the parent is the
      // window itself these are the parent's already, which is why id 0 is left out above.
      if (const AccessibleObject* parent = served.find(target.object->parent); parent && parent->extents) {
        extents.x -= parent->extents->x;
        extents.y -= parent->extents->y;
      }
    }
    return extents;
  }

  void component_call(const Target& target, std::string_view name, GVariant* parameters,
                      GDBusMethodInvocation* invocation) {
    const auto reply = [&](GVariant* value) { g_dbus_method_invocation_return_value(invocation, value); };
    // Found first for all the methods, because a target without a rectangle does not offer
    // Component.
    const std::optional<AccessibleExtents> own = extents_of(target);
    if (!own) return return_error(invocation, "The object has no such interface.");
    if (name == "GetExtents" || name == "GetPosition") {
      guint32 type = 0;
      g_variant_get(parameters, "(u)", &type);
      const AccessibleExtents at = in_coordinates(target, *own, type);
      // GetPosition returns two separate numbers and GetExtents one structure of four, hence the
      // second pair of brackets below.
      if (name == "GetPosition") return reply(g_variant_new("(ii)", at.x, at.y));
      return reply(g_variant_new("((iiii))", at.x, at.y, at.width, at.height));
    }
    // The size is the same in each coordinate type, so none is asked for.
    if (name == "GetSize") return reply(g_variant_new("(ii)", own->width, own->height));
    if (name == "Contains" || name == "GetAccessibleAtPoint") {
      gint32 x = 0;
      gint32 y = 0;
      guint32 type = 0;
      g_variant_get(parameters, "(iiu)", &x, &y, &type);
      // Converts the rectangle to the caller's coordinate type and leaves the point as it is. The
      // left and top edges are inside, the right and bottom ones are not: x 10 with width 5 covers
      // 10 to 14, so neighbours share no pixel.
      const auto inside = [&](const Target& of, const AccessibleExtents& extents) {
        const AccessibleExtents at = in_coordinates(of, extents, type);
        return x >= at.x && y >= at.y && x < at.x + at.width && y < at.y + at.height;
      };
      if (name == "Contains") return reply(g_variant_new("(b)", inside(target, *own) ? TRUE : FALSE));
      // The deepest child there, drawn last (over the others).
      const AccessibleId from = target.object != nullptr ? target.object->id : 0;
      // Stays empty when no child was hit, and the answer is then the null reference. Otherwise
      // each round goes one level down, with the child just hit as the next parent, until a round
      // hits nothing.
      std::optional<AccessibleId> found;
      for (AccessibleId parent = from;;) {
        std::optional<AccessibleId> hit;
        for (const AccessibleId child : served.children_of(parent)) {
          const AccessibleObject* object = served.find(child);
          // A child without a rectangle is passed over, along with what it contains.
          if (object != nullptr && object->extents && inside(Target{Target::Kind::Object, object}, *object->extents)) {
            // Overwritten by later children on purpose: where siblings overlap, the last in order
            // is the one on top.
            hit = child;
          }
        }
        if (!hit) break;
        found = parent = *hit;
      }
      return reply(g_variant_new("(@(so))", found ? reference(*found) : null_reference()));
    }
    if (name == "GetLayer") return reply(g_variant_new("(u)", 3u));  // a widget's layer
    if (name == "GetMDIZOrder") return reply(g_variant_new("(n)", static_cast<gint16>(0)));
    // Focus is not moved through this interface, so the answer is no.
    if (name == "GrabFocus") return reply(g_variant_new("(b)", FALSE));
    if (name == "GetAlpha") return reply(g_variant_new("(d)", 1.0));
    return_error(invocation, "The object has no such method.");
  }

  // Keeps this application's bus name beside the null path, so that a reference has its usual
  // shape.
  GVariant* null_reference() const { return g_variant_new("(so)", g_dbus_connection_get_unique_name(bus), kNullPath); }

  // Whether the table's row is selected: its cells' row object (those in view).
  bool row_selected(const AccessibleObject& table, std::int32_t row) const {
    // The first cell of the row found in view decides, and the rest are not looked at, as the
    // cells of one row share their row object. A row with no cell in view counts as not selected.
    for (std::int32_t column = 0; column < table.table->columns; ++column) {
      const AccessibleObject* cell = served.cell_at(table.id, row, column);
      if (cell == nullptr) continue;
      // The Selected state is read from the cell's parent and not from the cell.
      const AccessibleObject* holder = served.find(cell->parent);
      return holder != nullptr && holder->states.has(AccessibleState::Selected);
    }
    return false;
  }

  // Takes column 0 alone, so that a row appears once, and gets the rows in ascending order from
  // the map. Rows without a first cell in view do not appear.
  std::vector<std::int32_t> selected_rows(const AccessibleObject& table) const {
    std::vector<std::int32_t> rows;
    for (const auto& [place, id] : served.cells) {
      const auto& [owner, row, column] = place;
      if (owner != table.id || column != 0 || !row_selected(table, row)) continue;
      rows.push_back(row);
    }
    return rows;
  }

  void table_call(const AccessibleObject& object, std::string_view name, GVariant* parameters,
                  GDBusMethodInvocation* invocation) {
    const AccessibleObject::Table& table = *object.table;
    // At least 1, because it divides below and a table without columns would otherwise divide by
    // zero.
    const std::int32_t columns = std::max(table.columns, 1);
    // Answered before the numbers are unpacked, as these two have no arguments. For columns the
    // list stays empty.
    if (name == "GetSelectedRows" || name == "GetSelectedColumns") {
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("ai"));
      if (name == "GetSelectedRows") {
        for (const std::int32_t row : selected_rows(object)) g_variant_builder_add(&builder, "i", row);
      }
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &builder));
    }
    // The other methods take one or two numbers, and the arguments' type tells which. With one,
    // second stays 0.
    const bool two = g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)"));
    gint32 first = 0;
    gint32 second = 0;
    if (two) {
      g_variant_get(parameters, "(ii)", &first, &second);
    } else if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(i)"))) {
      g_variant_get(parameters, "(i)", &first);
    }
    const auto reply = [&](GVariant* value) { g_dbus_method_invocation_return_value(invocation, value); };
    if (name == "GetAccessibleAt") {
      // A cell out of view has no object, and the answer is then the null reference.
      const AccessibleObject* cell = served.cell_at(object.id, first, second);
      return reply(g_variant_new("(@(so))", cell != nullptr ? reference(cell->id) : null_reference()));
    }
    // Cells are numbered row by row. With 3 columns, row 2 and column 1 give 2 * 3 + 1 = 7, and
    // the two lines below turn 7 back into 7 / 3 = 2 and 7 % 3 = 1.
    if (name == "GetIndexAt") return reply(g_variant_new("(i)", first * columns + second));
    if (name == "GetRowAtIndex") return reply(g_variant_new("(i)", first / columns));
    if (name == "GetColumnAtIndex") return reply(g_variant_new("(i)", first % columns));
    if (name == "GetRowExtentAt" || name == "GetColumnExtentAt") return reply(g_variant_new("(i)", 1));
    // Meant for the two column methods below, where first is a column. For the others it is a row
    // or an index, and the header found is ignored.
    const bool header_known = first >= 0 && static_cast<std::size_t>(first) < table.column_headers.size();
    const AccessibleObject* header = header_known ? served.find(table.column_headers[first]) : nullptr;
    if (name == "GetColumnHeader") {
      return reply(g_variant_new("(@(so))", header != nullptr ? reference(header->id) : null_reference()));
    }
    // A column is described by the name of its header object, and by an empty text when it has
    // none.
    if (name == "GetColumnDescription")
      return reply(g_variant_new("(s)", header != nullptr ? header->name.c_str() : ""));
    if (name == "GetRowHeader") return reply(g_variant_new("(@(so))", null_reference()));
    if (name == "GetRowDescription") return reply(g_variant_new("(s)", ""));
    // IsSelected asks about a cell, but cells are selected with their row, so the column plays no
    // part.
    if (name == "IsRowSelected" || name == "IsSelected") {
      return reply(g_variant_new("(b)", row_selected(object, first) ? TRUE : FALSE));
    }
    if (name == "GetRowColumnExtentsAtIndex") {
      const std::int32_t row = first / columns;
      const std::int32_t column = first % columns;
      // An index outside the table makes both flags false, while the numbers are still sent
      // because the reply has a fixed shape. The column test matters for a table with 0 columns,
      // where the divisor was raised to 1.
      const bool known = first >= 0 && row < table.rows && column < table.columns;
      return reply(g_variant_new("(biiiib)", known ? TRUE : FALSE, row, column, 1, 1,
                                 known && row_selected(object, row) ? TRUE : FALSE));
    }
    // A column is never selected, and rows are selected through Selection.
    if (name == "IsColumnSelected" || name == "AddRowSelection" || name == "AddColumnSelection" ||
        name == "RemoveRowSelection" || name == "RemoveColumnSelection") {
      return reply(g_variant_new("(b)", FALSE));
    }
    return_error(invocation, "The object has no such method.");
  }

  // The container's children that can be selected, and those selected.
  std::vector<const AccessibleObject*> selectable_children(const AccessibleObject& object, bool selected_only) const {
    // Keeps the children's order, so the same index means the same selected child in
    // GetSelectedChild and DeselectSelectedChild, and NSelectedChildren counts the same list.
    std::vector<const AccessibleObject*> found;
    for (const AccessibleId id : served.children_of(object.id)) {
      const AccessibleObject* child = served.find(id);
      if (child == nullptr) continue;
      if (selected_only ? child->states.has(AccessibleState::Selected)
                        : child->states.has(AccessibleState::Selectable)) {
        found.push_back(child);
      }
    }
    return found;
  }

  void selection_call(const AccessibleObject& object, std::string_view name, GVariant* parameters,
                      GDBusMethodInvocation* invocation) {
    using Kind = AccessibleRequest::Kind;
    // These two have no argument and so come before the line that unpacks a number.
    if (name == "SelectAll") return queue_awaited({object.id, Kind::SelectAll, 0, 0, {}}, invocation);
    if (name == "ClearSelection") return queue_awaited({object.id, Kind::ClearSelection, 0, 0, {}}, invocation);
    gint32 index = 0;
    g_variant_get(parameters, "(i)", &index);
    const std::vector<AccessibleId>& children = served.children_of(object.id);
    // A child by its index among all the children.
    const AccessibleObject* child = index >= 0 && static_cast<std::size_t>(index) < children.size()
                                        ? served.find(children[static_cast<std::size_t>(index)])
                                        : nullptr;
    if (name == "GetSelectedChild" || name == "DeselectSelectedChild") {
      // Here the index counts the selected children only.
      const std::vector<const AccessibleObject*> selected = selectable_children(object, true);
      // With children A, B and C of which C alone is selected, index 0 means C here, while it
      // means A for the other methods.
      child = index >= 0 && static_cast<std::size_t>(index) < selected.size()
                  ? selected[static_cast<std::size_t>(index)]
                  : nullptr;
      if (name == "GetSelectedChild") {
        if (child == nullptr) {
          // No selected child at that index is an ordinary answer, so it is given as the null
          // reference and not as an error.
          return g_dbus_method_invocation_return_value(
              invocation, g_variant_new("((so))", g_dbus_connection_get_unique_name(bus), kNullPath));
        }
        return g_dbus_method_invocation_return_value(invocation, g_variant_new("(@(so))", reference(child->id)));
      }
    }
    if (name == "IsChildSelected") {
      // An index without a child counts as not selected.
      const bool selected = child != nullptr && child->states.has(AccessibleState::Selected);
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", selected ? TRUE : FALSE));
    }
    const bool select = name == "SelectChild";
    // DeselectSelectedChild comes through with child already set to the selected one, and from
    // here on goes the same way as DeselectChild.
    if (!select && name != "DeselectChild" && name != "DeselectSelectedChild") {
      return return_error(invocation, "The object has no such method.");
    }
    // A child that cannot be selected is refused at once.
    if (child == nullptr || !child->states.has(AccessibleState::Selectable)) {
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    }
    // The request names the child and not its container, so the window needs no index to find it.
    queue_awaited({child->id, select ? Kind::Select : Kind::Deselect, 0, 0, {}}, invocation);
  }

  static GVariant* get_property(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                                const gchar* property, GError** error, gpointer data) {
    // Looks the target up by its path, as method_call does. GDBus expects a value or an error, so
    // a null from property_of is turned into an error here.
    auto* self = static_cast<Server*>(data);
    const std::optional<Target> target = self->target_of_path(path);
    if (!target) {
      g_set_error_literal(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "The object is no longer in the window.");
      return nullptr;
    }
    GVariant* value = self->property_of(*target, interface, property);
    if (value == nullptr) g_set_error_literal(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "No such property.");
    return value;
  }

  // Gives a new value that GDBus takes over, or null for a property the target does not have. The
  // optional parts of an object are tested before they are read.
  GVariant* property_of(const Target& target, std::string_view interface, std::string_view property) const {
    const AccessibleObject* object = target.object;
    if (interface == kAccessible) {
      // The view has no promised end mark, so a string is made for GLib.
      if (property == "Name") return g_variant_new_string(std::string(name_of(target)).c_str());
      if (property == "Description") return g_variant_new_string(object != nullptr ? object->description.c_str() : "");
      if (property == "Parent") return parent_reference(target);
      if (property == "ChildCount") return g_variant_new_int32(static_cast<gint32>(child_paths(target).size()));
      if (property == "Locale") return g_variant_new_string(served.snapshot.locale.c_str());
      if (property == "AccessibleId")
        return g_variant_new_string(object != nullptr ? object->accessible_id.c_str() : "");
    }
    if (interface == kApplication) {
      if (property == "ToolkitName") return g_variant_new_string("Dear ImGui");
      if (property == "Version") return g_variant_new_string("1.86");
      if (property == "AtspiVersion") return g_variant_new_string("2.1");
      if (property == "Id") return g_variant_new_int32(application_id);
    }
    // The interfaces below need an object; the application and the window have been answered by
    // now.
    if (object == nullptr) return nullptr;
    if (interface == kAction && property == "NActions") {
      return g_variant_new_int32(static_cast<gint32>(object->actions.size()));
    }
    if (interface == kValue && object->value) {
      if (property == "MinimumValue") return g_variant_new_double(object->value->minimum);
      if (property == "MaximumValue") return g_variant_new_double(object->value->maximum);
      if (property == "MinimumIncrement") return g_variant_new_double(object->value->step);
      if (property == "CurrentValue") return g_variant_new_double(object->value->current);
      // No wording is offered beside the number.
      if (property == "Text") return g_variant_new_string("");
    }
    if (interface == kTable && object->table) {
      if (property == "NRows") return g_variant_new_int32(object->table->rows);
      if (property == "NColumns") return g_variant_new_int32(object->table->columns);
      if (property == "Caption" || property == "Summary") return null_reference();
      // Counts the list that GetSelectedRows returns, so rows out of view are left out of both.
      if (property == "NSelectedRows") return g_variant_new_int32(static_cast<gint32>(selected_rows(*object).size()));
      if (property == "NSelectedColumns") return g_variant_new_int32(0);
    }
    if (interface == kTableCell && object->cell) {
      // Matches the extents in GetRowColumnSpan.
      if (property == "ColumnSpan" || property == "RowSpan") return g_variant_new_int32(1);
      if (property == "Position") return g_variant_new("(ii)", object->cell->row, object->cell->column);
      if (property == "Table") return reference(object->cell->table);
    }
    if (interface == kSelection && object->selection && property == "NSelectedChildren") {
      return g_variant_new_int32(static_cast<gint32>(selectable_children(*object, true).size()));
    }
    if (interface == kText && object->text) {
      if (property == "CharacterCount") return g_variant_new_int32(accessible_text_length(*object->text));
      if (property == "CaretOffset") return g_variant_new_int32(accessible_caret_of(*object).offset);
    }
    return nullptr;
  }

  static gboolean set_property(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                               const gchar* property, GVariant* value, GError** error, gpointer data) {
    // Two properties can be written: the application's Id, which is kept here, and the current
    // value of an object that allows it, which goes to the window. Anything else ends in the
    // read-only error, since GDBus needs one set when FALSE is returned.
    auto* self = static_cast<Server*>(data);
    const std::optional<Target> target = self->target_of_path(path);
    if (target && target->kind == Target::Kind::Application && g_strcmp0(interface, kApplication) == 0 &&
        g_strcmp0(property, "Id") == 0) {
      self->application_id = g_variant_get_int32(value);
      return TRUE;
    }
    if (target && target->object != nullptr && target->object->value && target->object->value->settable &&
        g_strcmp0(interface, kValue) == 0 && g_strcmp0(property, "CurrentValue") == 0) {
      const double number = g_variant_get_double(value);
      // Infinity and NaN can arrive as doubles too, and are refused here before the window would
      // get them.
      if (!std::isfinite(number)) {
        g_set_error_literal(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "The value is not a number.");
        return FALSE;
      }
      // Queued without a waiting call: TRUE says that the request was passed on, and reading the
      // property gives the old value until a snapshot brings the new one.
      self->queue({target->object->id, AccessibleRequest::Kind::SetValue, 0, number, {}});
      return TRUE;
    }
    g_set_error_literal(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "The property cannot be set.");
    return FALSE;
  }

  // Runs inside the loop. g_main_loop_run then returns, and run goes on to its teardown.
  static gboolean quit(gpointer data) {
    g_main_loop_quit(static_cast<Server*>(data)->loop);
    return G_SOURCE_REMOVE;
  }
};

// The server is complete before its thread starts, so the thread may read on_change and options
// without a lock. It gets a bare pointer, which holds because the returned object owns the server
// and joins the thread before freeing it.
std::unique_ptr<AccessibilityBus> AccessibilityBus::start(std::function<void()> on_change,
                                                          AccessibilityBusOptions options) {
  auto server = std::make_unique<Server>();
  server->on_change = std::move(on_change);
  server->options = std::move(options);
  Server* raw = server.get();
  server->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<AccessibilityBus>(new AccessibilityBus(std::move(server)));
}

AccessibilityBus::AccessibilityBus(std::unique_ptr<Server> server) : server_(std::move(server)) {}

// Waits until the bus thread has finished its teardown. on_change can still be called before that,
// so what it uses must stay alive until this returns. It must not run from on_change itself, where
// the thread would wait for its own end.
AccessibilityBus::~AccessibilityBus() {
  // Quitting from inside the loop: a quit sent before the loop runs would be lost.
  run_in_loop(server_->context, &Server::quit, server_.get());
  server_->thread.join();
}

bool AccessibilityBus::enabled() const { return server_->enabled.load(); }

// Becomes true later than enabled(), once the registry has answered, and stays false when the bus
// cannot be reached.
bool AccessibilityBus::registered() const { return server_->registered.load(); }

// Leaves the newest snapshot for the bus thread and returns without waiting for it. Three
// publishes before that thread wakes lead to one take_snapshot, which serves the third.
void AccessibilityBus::publish(AccessibleTreeSnapshot snapshot) {
  bool wake = false;
  {
    std::lock_guard lock(server_->mutex);
    server_->latest = std::move(snapshot);
    // exchange gives the old flag: false means that no wake is on its way, so this call has to
    // send one. It is set under the same lock as latest, so no snapshot is left lying without a
    // wake.
    wake = !std::exchange(server_->snapshot_wake_pending, true);
  }
  // Sent after the lock is released, so that the bus thread does not wake only to wait for it.
  if (wake) run_in_loop(server_->context, &Server::take_snapshot, server_.get());
}

// Gives back the snapshot that was served before the current one, and gives it once; none until
// another has been replaced. The caller becomes its owner and may reuse its memory.
std::optional<AccessibleTreeSnapshot> AccessibilityBus::take_spent_snapshot() {
  std::lock_guard lock(server_->mutex);
  return std::exchange(server_->spent, std::nullopt);
}

// Empties the list, so a request is given out once, in the order received. Those with a serial
// other than 0 have a client waiting for answer.
std::vector<AccessibleRequest> AccessibilityBus::take_requests() {
  std::lock_guard lock(server_->mutex);
  return std::exchange(server_->requests, {});
}

// Reports the outcome of one request to the client that waits for it. An answer that comes after
// the timeout does no harm, as its serial is no longer found.
void AccessibilityBus::answer(std::uint64_t serial, bool carried_out) {
  if (serial == 0) return;
  bool wake = false;
  {
    std::lock_guard lock(server_->mutex);
    server_->answers.emplace_back(serial, carried_out);
    // As in publish, one wake covers the answers added until it runs.
    wake = !std::exchange(server_->answer_wake_pending, true);
  }
  if (wake) run_in_loop(server_->context, &Server::take_answers, server_.get());
}

}  // namespace quillmere::platform
