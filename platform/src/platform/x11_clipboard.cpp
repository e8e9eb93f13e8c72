/*
 * Runs an X11 selection owner and reader on a thread of its own. Public calls queue a command
 * under the mutex and wake the thread through an eventfd; results come back through promises,
 * callbacks and atomics. The thread's loop takes the commands, runs one write or read at a time,
 * dispatches X events and enforces deadlines. A write goes through three steps: a property change
 * that yields a server time, taking the selection at that time, and the XFixes report that
 * completes it. Closing sets a flag, wakes the thread and joins it before the connection is freed.
 */
#include "platform/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/background_job.h"
#include "platform/x11_clipboard_connection.h"

namespace quillmere::platform {
namespace {

// Xlib reports errors to one handler for the whole process. Ours takes the
// errors of the clipboards' own connections (a requestor window that went
// away) and hands every other one to the handler that was there before.
std::mutex registry_mutex;
std::vector<X11Clipboard::Connection*> registry;
XErrorHandler previous_error_handler = nullptr;
// Keeps the installation to one time: a second one would record on_x_error as its own predecessor,
// and a foreign error would then recurse without end.
bool error_handler_installed = false;

int on_x_error(Display* display, XErrorEvent* error) {
  {
    std::lock_guard lock(registry_mutex);
    for (X11Clipboard::Connection* connection : registry) {
      if (connection->display == display) {
        // Only noted here, because an Xlib error handler must not send requests;
        // handle_failed_resources acts on it after the current event. Returning 0 lets the program
        // go on, where Xlib's default handler would exit.
        connection->failed_resources.push_back(error->resourceid);
        return 0;
      }
    }
  }
  // Reached with the registry lock released, so the earlier handler runs without it.
  return previous_error_handler != nullptr ? previous_error_handler(display, error) : 0;
}

void register_connection(X11Clipboard::Connection* connection) {
  std::lock_guard lock(registry_mutex);
  if (!error_handler_installed) {
    previous_error_handler = XSetErrorHandler(on_x_error);
    error_handler_installed = true;
  }
  registry.push_back(connection);
}

void unregister_connection(X11Clipboard::Connection* connection) {
  std::lock_guard lock(registry_mutex);
  std::erase(registry, connection);
}

// Adds one to the eventfd's counter, which makes the thread's poll return. Callers change the
// shared state first, so the woken thread finds it.
void wake(int fd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(fd, &one, sizeof one);
}

// 4 MiB, the upper bound for one chunk however large the server's requests may be.
constexpr std::size_t largest_chunk = std::size_t{4} << 20;

}  // namespace

X11Clipboard::Connection::~Connection() {
  if (display != nullptr) {
    // Leaves the registry first, so that the error handler cannot reach a connection that is being
    // destroyed.
    unregister_connection(this);
    if (window != 0) XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  if (wake_fd >= 0) ::close(wake_fd);
}

// Every early return destroys `connection`, whose destructor releases whatever was set up by then;
// no thread runs yet at those points. The display is used by the caller's thread here and by the
// clipboard's thread once that has started.
SysResult<std::unique_ptr<X11Clipboard>> X11Clipboard::open(const std::string& display_name) {
  XInitThreads();
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (connection->display == nullptr) return sys_fail(ENXIO);
  Display* display = connection->display;
  register_connection(connection.get());

  int error_base = 0;
  int major = 0;
  int minor = 0;
  // The event base is chosen by the server at run time; dispatch adds XFixesSelectionNotify to it
  // to recognise the owner reports.
  if (!XFixesQueryExtension(display, &connection->xfixes_event_base, &error_base) ||
      !XFixesQueryVersion(display, &major, &minor) || major < 1) {
    return sys_fail(ENOTSUP);
  }

  // The order is fixed: the code below picks the atoms by index. One XInternAtoms call fetches
  // them all in a single round trip.
  const char* names[] = {"CLIPBOARD",
                         "TARGETS",
                         "TIMESTAMP",
                         "MULTIPLE",
                         "INCR",
                         "ATOM",
                         "INTEGER",
                         "QUILLMERE_CLIPBOARD_TIME",
                         "QUILLMERE_CLIPBOARD_0",
                         "QUILLMERE_CLIPBOARD_1",
                         "QUILLMERE_CLIPBOARD_2",
                         "QUILLMERE_CLIPBOARD_3",
                         "QUILLMERE_CLIPBOARD_4",
                         "QUILLMERE_CLIPBOARD_5",
                         "QUILLMERE_CLIPBOARD_6",
                         "QUILLMERE_CLIPBOARD_7",
                         "XdndAware",
                         "XdndSelection",
                         "XdndEnter",
                         "XdndPosition",
                         "XdndStatus",
                         "XdndLeave",
                         "XdndDrop",
                         "XdndFinished",
                         "XdndTypeList",
                         "XdndActionCopy",
                         "XdndActionMove",
                         "XdndActionList",
                         "QUILLMERE_DRAG_TIME"};
  // 8 fixed names and 8 read properties put the first drag atom at index 16; with the 13 drag
  // names that makes 29, which the assertion checks. A name added in the middle shifts every index
  // after it.
  constexpr std::size_t drag_atoms = 8 + clipboard_read_property_count;
  static_assert(std::size(names) == drag_atoms + 13);
  Atom atoms[std::size(names)] = {};
  XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
  ClipboardAtoms& known = connection->atoms;
  known.clipboard = atoms[0];
  known.targets = atoms[1];
  known.timestamp = atoms[2];
  known.multiple = atoms[3];
  known.incr = atoms[4];
  known.atom = atoms[5];
  known.integer = atoms[6];
  known.timestamp_property = atoms[7];
  for (std::size_t i = 0; i < clipboard_read_property_count; ++i) known.read_properties[i] = atoms[8 + i];
  const Atom* xdnd = atoms + drag_atoms;
  known.xdnd_aware = xdnd[0];
  known.xdnd_selection = xdnd[1];
  known.xdnd_enter = xdnd[2];
  known.xdnd_position = xdnd[3];
  known.xdnd_status = xdnd[4];
  known.xdnd_leave = xdnd[5];
  known.xdnd_drop = xdnd[6];
  known.xdnd_finished = xdnd[7];
  known.xdnd_type_list = xdnd[8];
  known.xdnd_action_copy = xdnd[9];
  known.xdnd_action_move = xdnd[10];
  known.xdnd_action_list = xdnd[11];
  known.drag_time_property = xdnd[12];

  // Never mapped, so its place and size do not matter; it serves as selection owner and as holder
  // of the properties.
  connection->window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
  // Without this mask no PropertyNotify would arrive for our window, and neither a write's server
  // time nor the chunks of an incremental read would be seen.
  XSelectInput(display, connection->window, PropertyChangeMask);
  XFixesSelectSelectionInput(display, connection->window, known.clipboard,
                             XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);

  // Zero means that the server lacks big requests, so the ordinary limit applies. Both are counted
  // in units of four bytes.
  long request_units = XExtendedMaxRequestSize(display);
  if (request_units == 0) request_units = XMaxRequestSize(display);
  const auto request_bytes = static_cast<std::size_t>(request_units) * 4;
  // The 1024 bytes leave room for the request's own header. With 65535 units, 262140 bytes give a
  // chunk of 261116; a limit of 2048 bytes or less is halved instead, so the subtraction cannot
  // underflow.
  connection->max_chunk = std::min(largest_chunk, request_bytes > 2048 ? request_bytes - 1024 : request_bytes / 2);
  // Waits until the server has processed the setup, so owner changes are being reported by the
  // time open returns.
  XSync(display, False);

  connection->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (connection->wake_fd < 0) return sys_fail(errno);

  // The plain pointer stays valid when the unique_ptr moves into the X11Clipboard, because the
  // Connection itself does not move.
  Connection* running = connection.get();
  try {
    connection->thread = std::thread([running] { running->run(); });
  } catch (...) {
    fail_to_spawn_thread();
  }
  return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(connection)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11Clipboard::~X11Clipboard() {
  {
    std::lock_guard lock(connection_->mutex);
    connection_->stopping = true;
  }
  wake(connection_->wake_fd);
  // The join must come before connection_ is destroyed: the thread uses the Connection to its last
  // line, and destroying a joinable std::thread ends the program.
  if (connection_->thread.joinable()) connection_->thread.join();
}

std::uint64_t X11Clipboard::change_count() const { return connection_->changes.load(); }

bool X11Clipboard::owns_clipboard() const { return connection_->owned.load(); }

// Must not be called on the clipboard's thread, which would then wait for work that only it can
// do.
SysStatus X11Clipboard::write(std::vector<ClipboardTarget> targets, std::chrono::milliseconds limit) {
  // Shared with the command, so that the thread can still set a result after this call has timed
  // out and returned.
  auto done = std::make_shared<std::promise<SysStatus>>();
  std::future<SysStatus> outcome = done->get_future();
  {
    std::lock_guard lock(connection_->mutex);
    connection_->commands.emplace_back(WriteCommand{std::move(targets), limit, done});
  }
  wake(connection_->wake_fd);
  if (outcome.wait_for(limit) != std::future_status::ready) return sys_fail(ETIMEDOUT);
  return outcome.get();
}

void X11Clipboard::read(std::vector<std::string> targets, ClipboardReadLimits limits, ClipboardReadCallback done) {
  {
    std::lock_guard lock(connection_->mutex);
    connection_->commands.emplace_back(ReadCommand{std::move(targets), limits, std::move(done)});
  }
  wake(connection_->wake_fd);
}

SysStatus X11Clipboard::start_drag(DragOutOffer offer, std::function<void()> changed) {
  // The exchange tests and sets in one step, so of two simultaneous callers only one gets past it.
  if (connection_->drag_busy.exchange(true)) return sys_fail(EBUSY);
  {
    std::lock_guard lock(connection_->mutex);
    // Drops an end that nobody took, so that take_drag_end cannot report the previous drag for
    // this one.
    connection_->drag_end.reset();
    connection_->queued_drag = DragCommand{std::move(offer), std::move(changed)};
  }
  wake(connection_->wake_fd);
  return {};
}

DragOutState X11Clipboard::drag_state() const { return connection_->drag_state.load(); }

std::optional<DragOutEnd> X11Clipboard::take_drag_end() {
  std::lock_guard lock(connection_->mutex);
  // Leaves none behind, which is why an end is handed out only once.
  return std::exchange(connection_->drag_end, std::nullopt);
}

// Has no timeout of its own and relies on the callback running. On the clipboard's thread it would
// block forever, since that thread has to carry out the read.
ClipboardReadResult X11Clipboard::read_and_wait(std::vector<std::string> targets, ClipboardReadLimits limits) {
  auto done = std::make_shared<std::promise<ClipboardReadResult>>();
  std::future<ClipboardReadResult> outcome = done->get_future();
  read(std::move(targets), limits, [done](ClipboardReadResult result) { done->set_value(std::move(result)); });
  return outcome.get();
}

// -- The thread

void X11Clipboard::Connection::run() {
  while (take_commands()) {
    start_next_command();
    // Commands are started between events too, so that one finished by an event makes way for the
    // next without waiting for the queue of events to run dry.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      dispatch(event);
      handle_failed_resources();
      start_next_command();
    }
    check_deadlines(ClipboardClock::now());
    check_drag_deadlines(ClipboardClock::now());
    start_next_command();
    XFlush(display);
    // Xlib may have moved events from the socket into its own queue during the calls above. poll
    // sees only the socket and could sleep while they wait.
    if (XPending(display) > 0) continue;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    ::poll(fds, 2, poll_timeout_ms(ClipboardClock::now()));
    if ((fds[1].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      // Resets the counter to zero, so several wakes cost one pass. Commands are taken after this
      // read, and a wake that comes later makes the descriptor readable again, so none is missed.
      [[maybe_unused]] ssize_t got = ::read(wake_fd, &count, sizeof count);
    }
  }
  // Closing: whatever still waits is cancelled.
  {
    std::lock_guard lock(mutex);
    // take_commands returned before moving these, so they join the older ones here and are
    // cancelled in order, with the mutex released before any callback runs.
    for (ClipboardCommand& command : commands) waiting.push_back(std::move(command));
    commands.clear();
  }
  if (write) finish_write(sys_fail(ECANCELED));
  if (read) finish_read(sys_fail(ECANCELED));
  if (drag) {
    leave_drag_target();
    end_drag({.kind = DragOutEndKind::Cancelled, .root_x = drag->root_x, .root_y = drag->root_y});
  }
  for (ClipboardCommand& command : waiting) {
    if (auto* writing = std::get_if<WriteCommand>(&command)) writing->done->set_value(sys_fail(ECANCELED));
    if (auto* reading = std::get_if<ReadCommand>(&command)) reading->done(sys_fail(ECANCELED));
  }
  waiting.clear();
  if (content) {
    // Passing the time of our ownership makes the server ignore this if another program has taken
    // the selection since.
    XSetSelectionOwner(display, atoms.clipboard, None, content->time);
    content.reset();
    owned = false;
  }
  for (const OutgoingTransfer& transfer : transfers) XSelectInput(display, transfer.requestor, NoEventMask);
  transfers.clear();
  XSync(display, False);
}

bool X11Clipboard::Connection::take_commands() {
  std::optional<DragCommand> dragging;
  {
    std::lock_guard lock(mutex);
    if (stopping) return false;
    for (ClipboardCommand& command : commands) waiting.push_back(std::move(command));
    commands.clear();
    dragging = std::exchange(queued_drag, std::nullopt);
  }
  // Begun after the lock is released, so the drag code may take the mutex itself.
  if (dragging) begin_drag(std::move(*dragging));
  return true;
}

void X11Clipboard::Connection::start_next_command() {
  // Holds commands back while one is active. The loop repeats when the command just begun leaves
  // neither a write nor a read active.
  while (!write && !read && !waiting.empty()) {
    ClipboardCommand command = std::move(waiting.front());
    waiting.pop_front();
    if (auto* writing = std::get_if<WriteCommand>(&command)) {
      begin_write(std::move(*writing));
    } else {
      begin_read(std::move(std::get<ReadCommand>(command)));
    }
  }
}

void X11Clipboard::Connection::dispatch(XEvent& event) {
  // The drag code sees each event first, and what it claims goes no further.
  if (dispatch_drag_event(event)) return;
  if (event.type == xfixes_event_base + XFixesSelectionNotify) {
    on_selection_owner_change(event);
    return;
  }
  switch (event.type) {
    case SelectionRequest: serve(event.xselectionrequest); break;
    case SelectionClear: on_selection_clear(event.xselectionclear); break;
    case SelectionNotify: on_selection_notify(event.xselection); break;
    case PropertyNotify: {
      const XPropertyEvent& property = event.xproperty;
      if (property.window != window) {
        // A requestor deletes the property once it has taken a chunk, which is the signal to send
        // the next one.
        if (property.state == PropertyDelete) continue_transfer(property);
      } else if (property.atom == atoms.timestamp_property) {
        // Only the first change counts; once the ownership is taken, a further report must not
        // take it again.
        if (write && !write->owner_set) take_ownership(property.time);
      } else if (read && property.atom == read->property && property.state == PropertyNewValue) {
        on_read_property(property);
      }
      break;
    }
    default: break;
  }
}

void X11Clipboard::Connection::handle_failed_resources() {
  if (failed_resources.empty()) return;
  // Moved out first, so errors that arrive while transfers are dropped collect in the emptied
  // member for the next round.
  std::vector<XID> failed = std::move(failed_resources);
  failed_resources.clear();
  for (XID resource : failed) drop_transfers_to(static_cast<Window>(resource));
}

void X11Clipboard::Connection::check_deadlines(ClipboardClock::time_point now) {
  if (read && now >= read->deadline) finish_read(sys_fail(ETIMEDOUT));
  if (write && now >= write->deadline) finish_write(sys_fail(ETIMEDOUT));
  // Collected first, so that transfers is not altered while the loop walks through it.
  std::vector<Window> idle;
  for (const OutgoingTransfer& transfer : transfers) {
    if (now - transfer.last_activity >= clipboard_transfer_idle_limit) idle.push_back(transfer.requestor);
  }
  for (Window requestor : idle) drop_transfers_to(requestor);
}

// Finds the earliest of the read, write, transfer and drag deadlines. -1 lets poll sleep until an
// event or a wake, and 0 means that a deadline has already passed.
int X11Clipboard::Connection::poll_timeout_ms(ClipboardClock::time_point now) const {
  std::optional<ClipboardClock::time_point> next;
  if (read) next = read->deadline;
  if (write && (!next || write->deadline < *next)) next = write->deadline;
  for (const OutgoingTransfer& transfer : transfers) {
    const auto at = transfer.last_activity + clipboard_transfer_idle_limit;
    if (!next || at < *next) next = at;
  }
  if (std::optional<ClipboardClock::time_point> dragging = next_drag_deadline()) {
    if (!next || *dragging < *next) next = dragging;
  }
  if (!next) return -1;
  if (*next <= now) return 0;
  // Rounded up: 0.4 ms left becomes 1, where rounding down to 0 would spin until the deadline. The
  // cap of a minute keeps the value within an int; a longer wait is simply computed again.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
  return static_cast<int>(std::min<long long>(wait, 60'000));
}

// Asks the server once per name and then answers from the map, which saves a round trip. False
// makes the server create an atom that does not exist yet.
Atom X11Clipboard::Connection::atom_for(const std::string& name) {
  if (auto found = atoms_by_name.find(name); found != atoms_by_name.end()) return found->second;
  const Atom atom = XInternAtom(display, name.c_str(), False);
  atoms_by_name.emplace(name, atom);
  return atom;
}

// -- Ownership

void X11Clipboard::Connection::begin_write(WriteCommand command) {
  // Computed before the command is moved away. The change requested below appends zero bytes,
  // which alters nothing but still yields a PropertyNotify with the server's time; dispatch passes
  // that to take_ownership.
  const auto deadline = ClipboardClock::now() + command.limit;
  write.emplace();
  write->command = std::move(command);
  write->deadline = deadline;
  // The server's time of a change to our own window's property is the time
  // the ownership is taken at (ICCCM: never CurrentTime).
  XChangeProperty(display, window, atoms.timestamp_property, atoms.integer, 8, PropModeAppend, nullptr, 0);
}

void X11Clipboard::Connection::take_ownership(Time time) {
  XSetSelectionOwner(display, atoms.clipboard, window, time);
  // XSetSelectionOwner reports no refusal, for instance when the time is older than the current
  // owner's, so the owner is asked for.
  if (XGetSelectionOwner(display, atoms.clipboard) != window) {
    finish_write(sys_fail(EBUSY));
    return;
  }
  auto owned_content = std::make_shared<OwnedContent>();
  owned_content->time = time;
  for (ClipboardTarget& target : write->command.targets) {
    OfferedTarget offered;
    offered.atom = atom_for(target.name);
    offered.target = std::move(target);
    // Data given up front is shared from now on; a target with `make` keeps null bytes until a
    // program asks for it.
    if (!offered.target.make) offered.bytes = std::make_shared<const std::string>(std::move(offered.target.data));
    owned_content->targets.push_back(std::move(offered));
  }
  content = std::move(owned_content);
  owned = true;
  // The write is not finished yet: on_selection_owner_change completes it when the report with
  // this time arrives.
  write->owner_set = true;
  write->time = time;
}

void X11Clipboard::Connection::finish_write(SysStatus status) {
  write->command.done->set_value(status);
  write.reset();
}

void X11Clipboard::Connection::on_selection_owner_change(const XEvent& event) {
  const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
  if (notify.selection != atoms.clipboard) return;
  // Counted before the write is finished, so a caller returning from write already sees its own
  // change in change_count.
  changes.fetch_add(1);
  // Owner and time must both match, so the report of an earlier write that timed out cannot
  // complete this one.
  if (write && write->owner_set && notify.subtype == XFixesSetSelectionOwnerNotify && notify.owner == window &&
      notify.selection_timestamp == write->time) {
    finish_write({});
  }
}

void X11Clipboard::Connection::on_selection_clear(const XSelectionClearEvent& event) {
  if (event.selection != atoms.clipboard || !content) return;
  // A clear that reports an owner older than our newest ownership came
  // before it.
  if (event.time != CurrentTime && event.time < content->time) return;
  // Gives up only this reference; an incremental transfer under way holds its bytes through its
  // own shared_ptr and can go on.
  content.reset();
  owned = false;
}

}  // namespace quillmere::platform
