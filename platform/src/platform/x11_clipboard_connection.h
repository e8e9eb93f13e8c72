#pragma once
// Inside the X11 clipboard: the connection, its window and atoms, and the
// state its thread keeps. Only the clipboard's own sources include this
// header (Xlib's macros must not reach the rest of the program).

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/x11_clipboard.h"
#include "platform/x11_drag_source.h"

namespace quillmere::platform {

using ClipboardClock = std::chrono::steady_clock;

// A property of our window per read, in turn, so that the late answer to a
// read that timed out is never taken for the answer to the next one.
inline constexpr std::size_t clipboard_read_property_count = 8;
// An incremental transfer to a program that stops taking chunks is dropped.
inline constexpr std::chrono::seconds clipboard_transfer_idle_limit{10};

struct ClipboardAtoms {
  Atom clipboard = 0;
  Atom targets = 0;
  Atom timestamp = 0;
  Atom multiple = 0;
  Atom incr = 0;
  Atom atom = 0;
  Atom integer = 0;
  Atom timestamp_property = 0;
  Atom read_properties[clipboard_read_property_count] = {};
  // Drags out of the window (XDND).
  Atom xdnd_aware = 0;
  Atom xdnd_selection = 0;
  Atom xdnd_enter = 0;
  Atom xdnd_position = 0;
  Atom xdnd_status = 0;
  Atom xdnd_leave = 0;
  Atom xdnd_drop = 0;
  Atom xdnd_finished = 0;
  Atom xdnd_type_list = 0;
  Atom xdnd_action_copy = 0;
  Atom xdnd_action_move = 0;
  Atom xdnd_action_list = 0;
  Atom drag_time_property = 0;
};

// A target as offered: its atom and its bytes, made on demand.
struct OfferedTarget {
  Atom atom = 0;
  ClipboardTarget target;
  std::shared_ptr<const std::string> bytes;  // once known
  bool refused = false;                      // `make` gave nothing
};

struct OwnedContent {
  Time time = 0;  // of the ownership, from the server
  std::vector<OfferedTarget> targets;
};

// An incremental transfer to one requestor's property.
struct OutgoingTransfer {
  Window requestor = 0;
  Atom property = 0;
  Atom type = 0;
  std::shared_ptr<const std::string> bytes;
  std::size_t offset = 0;
  bool last_chunk_sent = false;  // the zero-length end follows the next delete
  ClipboardClock::time_point last_activity;
};

struct WriteCommand {
  std::vector<ClipboardTarget> targets;
  std::chrono::milliseconds limit{0};
  std::shared_ptr<std::promise<SysStatus>> done;
};

struct ReadCommand {
  std::vector<std::string> targets;
  ClipboardReadLimits limits;
  ClipboardReadCallback done;
};

using ClipboardCommand = std::variant<WriteCommand, ReadCommand>;

struct DragCommand {
  DragOutOffer offer;
  std::function<void()> changed;
};

// The window under the pointer, as the drag sees it.
struct DragPointerTarget {
  Window xdnd_window = 0;  // the XdndAware window, when there is one
  long version = 0;
  bool origin = false;  // the window the drag started in
};

enum class DragPhase : std::uint8_t {
  WaitingForTime,  // for the server time of a property change of our window
  Running,         // the pointer and the keyboard are ours
  AwaitingFinish,  // dropped: the target converts, then sends XdndFinished
};

struct DragSession {
  DragCommand command;
  DragPhase phase = DragPhase::WaitingForTime;
  ClipboardClock::time_point deadline;  // of the current phase's wait
  Time time = 0;                        // of the selection's ownership
  Time last_event_time = 0;
  bool keyboard_grabbed = false;
  Window image_window = 0;
  Pixmap image_pixmap = 0;
  bool image_mapped = false;
  int hot_x = 0;
  int hot_y = 0;
  int root_x = 0;
  int root_y = 0;
  DragPointerTarget target;
  // The target's answer to the last position; a newer position waits for it.
  bool awaiting_status = false;
  ClipboardClock::time_point status_deadline;
  std::optional<std::pair<int, int>> waiting_position;
  bool accepted = false;
  Atom accepted_action = 0;
  bool release_waits_for_status = false;
};

struct ActiveWrite {
  WriteCommand command;
  bool owner_set = false;  // false: waiting for the server time of our property change
  Time time = 0;
  ClipboardClock::time_point deadline;
};

struct ActiveRead {
  ReadCommand command;
  std::vector<Atom> target_atoms;
  std::size_t target_index = 0;
  Atom property = 0;
  bool incremental = false;
  std::string bytes;
  ClipboardClock::time_point deadline;
};

struct X11Clipboard::Connection {
  Display* display = nullptr;
  Window window = 0;
  int xfixes_event_base = 0;
  ClipboardAtoms atoms;
  std::size_t max_chunk = 0;  // bytes one property change may carry
  int wake_fd = -1;

  std::mutex mutex;  // guards `commands` and `stopping`
  std::deque<ClipboardCommand> commands;
  bool stopping = false;

  std::atomic<std::uint64_t> changes{0};
  std::atomic<bool> owned{false};

  // The thread's own.
  std::unordered_map<std::string, Atom> atoms_by_name;
  std::deque<ClipboardCommand> waiting;
  std::shared_ptr<OwnedContent> content;
  std::optional<ActiveWrite> write;
  std::optional<ActiveRead> read;
  std::size_t next_read_property = 0;
  std::vector<OutgoingTransfer> transfers;
  // The drag out of the window, and what XdndSelection offers meanwhile.
  std::optional<DragCommand> queued_drag;  // guarded by `mutex`
  std::atomic<DragOutState> drag_state{DragOutState::Idle};
  std::atomic<bool> drag_busy{false};
  std::optional<DragOutEnd> drag_end;  // guarded by `mutex`
  std::optional<DragSession> drag;
  std::shared_ptr<OwnedContent> drag_content;
  // Windows that the server reported as gone (errors on requests to them).
  std::vector<XID> failed_resources;

  std::thread thread;

  ~Connection();

  void run();
  // Takes the queued commands; false once the clipboard is closing.
  bool take_commands();
  void start_next_command();
  void dispatch(XEvent& event);
  void handle_failed_resources();
  void check_deadlines(ClipboardClock::time_point now);
  int poll_timeout_ms(ClipboardClock::time_point now) const;
  Atom atom_for(const std::string& name);

  // Ownership (x11_clipboard.cpp).
  void begin_write(WriteCommand command);
  void take_ownership(Time time);
  void finish_write(SysStatus status);
  void on_selection_owner_change(const XEvent& event);
  void on_selection_clear(const XSelectionClearEvent& event);

  // Dragging out of the window (x11_drag_source.cpp).
  void begin_drag(DragCommand command);
  void start_running_drag(Time time);
  bool dispatch_drag_event(XEvent& event);
  void drag_moved(int root_x, int root_y, Time time);
  void drag_released(Time time);
  void drag_status(const XClientMessageEvent& message);
  void drag_finished(const XClientMessageEvent& message);
  void check_drag_deadlines(ClipboardClock::time_point now);
  std::optional<ClipboardClock::time_point> next_drag_deadline() const;
  DragPointerTarget drag_target_at(int root_x, int root_y);
  void send_drag_position();
  void send_xdnd(Window target, Atom type, long l1, long l2, long l3, long l4);
  void leave_drag_target();
  void let_go_of_input();
  void send_release_to_origin(Time time);
  void end_drag(DragOutEnd end);
  void set_drag_state(DragOutState state);
  void show_drag_image();
  void move_drag_image();
  void hide_drag_image();

  // Answering other programs (x11_clipboard_serving.cpp).
  void serve(const XSelectionRequestEvent& request);
  bool serve_target(OwnedContent& served, const XSelectionRequestEvent& request, Atom property);
  // The offered target's bytes, made now when they are made on demand; null
  // when it is not offered or its maker gave nothing.
  std::shared_ptr<const std::string> offered_bytes(OfferedTarget& offered);
  void continue_transfer(const XPropertyEvent& event);
  void drop_transfers_to(Window requestor);
  void drop_transfers_to_property(Window requestor, Atom property);

  // Reading (x11_clipboard_reading.cpp).
  void begin_read(ReadCommand command);
  void read_from_memory(ReadCommand command);
  void request_current_target();
  void on_selection_notify(const XSelectionEvent& event);
  void on_read_property(const XPropertyEvent& event);
  void finish_read(ClipboardReadResult result);
};

struct TakenProperty {
  Atom type = 0;  // None: the property is missing
  int format = 0;
  std::string bytes;  // the data of an 8-bit property
};

// Reads a whole property of `window` and deletes it; EFBIG when it holds
// more than `limit` bytes (it is deleted all the same).
SysResult<TakenProperty> take_property(Display* display, Window window, Atom property, std::size_t limit);

}  // namespace quillmere::platform
