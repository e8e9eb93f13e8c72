#pragma once
// The accessibility bridge as data: each frame the widgets describe themselves
// as nodes (role, label, identifier, value, states, actions) in one tree, and
// assistive technology acts on them through requests addressed to a node. A
// request submitted between frames is part of the next frame's input; the
// widget it is addressed to takes it out while it is drawn, and requests nobody
// takes are dropped at the end of that frame.
//
// Nodes are kept only while assistive technology is attached (a bridge says so);
// without it the node writers below write nothing and answer false, and the
// window draws as it would with no bridge at all.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmere::native {

using NativeAccessibilityNodeId = std::uint32_t;  // the widget's toolkit id

enum class NativeAccessibilityRole : std::uint8_t {
  Unknown,
  Window,
  Group,
  Button,
  CheckBox,
  TextField,
  StaticText,
  List,
  ListItem,
  Row,
  Tab,
  TreeItem,
  MenuItem,
  Splitter,  // a resize handle
  RadioButton,
  Dialog,
  Menu,
  StatusBar,
  Image,
  TextView,  // a read-only text of several lines (a preview)
  RadioMenuItem,
  Tree,
  Table,
  ColumnHeader,
  TableCell,  // a cell of a table's row, its text read as Text
};

// Select and Deselect are addressed to a child of a list, SelectAll and
// ClearSelection to the list.
enum class NativeAccessibilityAction : std::uint8_t {
  Click,
  Focus,
  Increment,
  Decrement,
  SetValue,
  CustomAction,
  Select,
  Deselect,
  SelectAll,
  ClearSelection,
  Expand,  // a tree item's
  Collapse,
};

// The custom action number of an item row that opens it.
inline constexpr std::uint32_t native_accessibility_open_action = 1;

struct NativeAccessibilityNode {
  NativeAccessibilityNodeId id = 0;
  NativeAccessibilityNodeId parent = 0;  // 0: the root
  // The toolkit window the node was added in (0 outside a frame): a node
  // without a parent of its own belongs to the nearest window that has a node.
  NativeAccessibilityNodeId window = 0;
  NativeAccessibilityRole role = NativeAccessibilityRole::Unknown;
  std::string label;
  std::string identifier;
  std::optional<std::string> text_value;
  std::optional<std::string> hint;  // a text field's placeholder or example
  std::optional<double> numeric_value;
  std::optional<double> min_value;
  std::optional<double> max_value;
  std::optional<double> step;
  bool enabled = true;
  bool selected = false;
  bool focused = false;
  bool hidden = false;  // drawn, but nothing a screen reader should stop on
  std::optional<bool> expanded;
  // A list whose selectable children assistive technology may select (it
  // takes SelectAll and ClearSelection, its children Select and Deselect).
  bool selection_container = false;
  // A tree item's place: its level (1 at the top) and its place among its
  // siblings (1-based) of how many.
  std::optional<int> level;
  std::optional<std::pair<int, int>> position;
  // A table: its rows and columns as the list it shows counts them, and its
  // column headers' nodes in column order.
  struct Table {
    int rows = 0;
    int columns = 0;
    std::vector<NativeAccessibilityNodeId> column_headers;
  };
  std::optional<Table> table;
  // A cell: its table's node and its row and column there.
  struct Cell {
    NativeAccessibilityNodeId table = 0;
    int row = 0;
    int column = 0;
  };
  std::optional<Cell> cell;
  // Where it is drawn, in the window's coordinates (left, top, right,
  // bottom): the toolkit item or window of the same id, when there is one.
  std::optional<std::array<float, 4>> rect;
  std::vector<NativeAccessibilityAction> actions;
  std::vector<std::uint32_t> custom_actions;
  // The spoken description of each custom action, in the same order.
  std::vector<std::string> custom_action_descriptions;
};

struct NativeAccessibilityRequest {
  NativeAccessibilityNodeId target = 0;
  NativeAccessibilityAction action = NativeAccessibilityAction::Click;
  // A set-value request carries a text or a number; a custom action its number.
  std::variant<std::monostate, std::string, double, std::uint32_t> data;
  // The bus's number for the request whose asker waits to hear whether it
  // was carried out (0: nobody waits).
  std::uint64_t serial = 0;
};

class NativeAccessibilityTree {
 public:
  // Starts a frame: the nodes are rebuilt, the requests submitted since the
  // last frame become this frame's.
  void begin_frame();

  // Adds a node, or gives the one with the same id added this frame (inactive: a scratch node, never kept).
  NativeAccessibilityNode& node(NativeAccessibilityNodeId id);
  const NativeAccessibilityNode* find(NativeAccessibilityNodeId id) const;
  const NativeAccessibilityNode* find_by_identifier(std::string_view identifier) const;
  std::span<const NativeAccessibilityNode> nodes() const { return {nodes_.data(), live_nodes_}; }

  // What a bridge calls: the request takes part in the next frame.
  void submit(NativeAccessibilityRequest request);

  // Whether assistive technology is attached and nodes are kept (a bridge
  // switches it on when it connects).
  bool active() const { return active_; }
  void set_active(bool active) { active_ = active; }

  // This frame's requests, in order; widgets remove the ones they take.
  std::vector<NativeAccessibilityRequest>& frame_requests() { return frame_requests_; }
  // The serials of the requests this frame began with (those a widget took
  // are no longer among frame_requests()).
  const std::vector<std::uint64_t>& frame_serials() const { return frame_serials_; }
  // Whether the frame began with requests: what they changed is drawn in the
  // frame after.
  bool frame_had_requests() const { return frame_had_requests_; }

 private:
  // The slot of `id` in positions_: its place in nodes_ plus one, 0 when free.
  std::uint32_t& position_slot(NativeAccessibilityNodeId id);
  // A node made empty for `id`, in the storage of an earlier frame's node
  // when there is one (its texts and lists keep their capacity).
  NativeAccessibilityNode& add_node(NativeAccessibilityNodeId id);

  // This frame's nodes are the first live_nodes_; those after them are an
  // earlier frame's, kept for their storage: a frame that draws what the last
  // one drew allocates nothing for its nodes.
  std::vector<NativeAccessibilityNode> nodes_;
  std::size_t live_nodes_ = 0;
  // Each node's place in nodes_: a frame writes hundreds of nodes, each
  // several times. Open addressing over ids (a power of two of slots, at
  // most half full), cleared each frame without freeing.
  std::vector<NativeAccessibilityNodeId> position_ids_;
  std::vector<std::uint32_t> positions_;
  std::vector<NativeAccessibilityRequest> pending_requests_;
  std::vector<NativeAccessibilityRequest> frame_requests_;
  std::vector<std::uint64_t> frame_serials_;
  bool frame_had_requests_ = false;
  bool active_ = false;
};

// The tree of this process's window.
NativeAccessibilityTree& native_accessibility_tree();

// Each writer answers whether it wrote (false while the tree is not active).

// Gives the widget's node an identifier text for automation ("rename-input",
// "tab-bar-undo"); its role stays as it is.
bool native_accessibility_id(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id, std::string identifier);

// A single-line text field's node: role, identifier, value, and the set-value
// action while the field is enabled. A field whose Enter carries out what it
// holds (the address bar) also offers that as its click, spoken "activate".
bool native_text_edit_accessibility(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                    std::string identifier, const std::string& text, bool enabled,
                                    bool confirmable = false);

// An item's node: a list-box option with its name and selected state, the
// identifier "file-entry-" and a lower-case hexadecimal hash of the path, and
// the custom action 1, open, described as the Open command is named.
bool native_file_entry_accessibility(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                     const std::string& path, const std::string& label, bool selected);

// A pane border's node: identifier "pane-resize-" and the pane's key, the
// width as its value with the pane's limits and a step of 10, and, while
// enabled, the increment, decrement and set-value actions.
bool native_pane_resize_accessibility(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                      std::string_view pane_key, std::string label, float width, float min_width,
                                      float max_width, bool enabled);

// The pop-up being drawn (the current toolkit window) as a menu named by its
// title: its rows are the menu's items.
bool native_menu_accessibility(NativeAccessibilityTree& tree, std::string title);

// A text drawn in the current toolkit window: a label node named by it, its
// id made from the text (apart from the ids of widgets labelled the same).
// None while the tree is off or for an empty text.
NativeAccessibilityNode* native_static_text_accessibility(NativeAccessibilityTree& tree, std::string_view text);

// A fact shown as a label and its value: two label nodes in that order, the
// value described by its label.
bool native_fact_accessibility(NativeAccessibilityTree& tree, std::string_view label, std::string_view value);

// "file-entry-" followed by the 16 hexadecimal digits of the path's FNV-1a
// hash (never 0: a hash of 0 becomes 1).
std::string native_file_entry_accessibility_identifier(const std::string& path);

}  // namespace quillmere::native
