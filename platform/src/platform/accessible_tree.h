#pragma once
// The window's accessible objects as the desktop's accessibility bus (AT-SPI)
// sees them: one snapshot of the whole tree, the requests an assistive
// technology makes of its objects, and the events that tell it what changed
// from one snapshot to the next. Plain values: the bus thread serves a
// snapshot while the window builds the next one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quillmere::platform {

// An object's number in its window; 0 is the window itself.
using AccessibleId = std::uint32_t;

// AT-SPI's role numbers (AtspiRole) for the roles the window has.
enum class AccessibleRole : std::uint32_t {
  CheckBox = 7,
  Dialog = 16,
  Frame = 23,
  Image = 27,
  Label = 29,
  List = 31,
  ListItem = 32,
  Menu = 33,
  MenuItem = 35,
  PageTab = 37,
  Panel = 39,
  PopupMenu = 41,
  PushButton = 43,
  RadioButton = 44,
  RadioMenuItem = 45,
  Slider = 51,
  StatusBar = 54,
  Table = 55,
  TableCell = 56,
  TableColumnHeader = 57,
  Text = 61,
  Tree = 65,
  Unknown = 67,
  Application = 75,
  TableRow = 90,
  TreeItem = 91,
};

// The role's name as AT-SPI spells it ("push button", "page tab").
std::string_view accessible_role_name(AccessibleRole role);

// AT-SPI's state numbers (AtspiStateType) the window reports.
enum class AccessibleState : std::uint8_t {
  Active = 1,
  Checked = 4,
  Collapsed = 5,
  Editable = 7,
  Enabled = 8,
  Expandable = 9,
  Expanded = 10,
  Focusable = 11,
  Focused = 12,
  Horizontal = 14,
  Selectable = 22,
  Selected = 23,
  Sensitive = 24,
  Showing = 25,
  SingleLine = 26,
  Visible = 30,
  Checkable = 41,
};

// The state's name in AT-SPI events ("focused", "single-line").
std::string_view accessible_state_name(AccessibleState state);

// A set of states, one bit per state number, as GetState reports them.
struct AccessibleStates {
  std::uint64_t bits = 0;
  bool has(AccessibleState state) const { return (bits >> static_cast<unsigned>(state)) & 1; }
  AccessibleStates& set(AccessibleState state, bool on = true) {
    const std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(state);
    bits = on ? (bits | bit) : (bits & ~bit);
    return *this;
  }
  bool operator==(const AccessibleStates&) const = default;
};

struct AccessibleValue {
  double current = 0;
  double minimum = 0;
  double maximum = 0;
  double step = 0;
  bool settable = false;
  bool operator==(const AccessibleValue&) const = default;
};

// One action of the Action interface; the tag comes back with the request.
struct AccessibleAction {
  std::string name;  // "click", "open", "increment"
  std::string description;
  std::uint32_t tag = 0;
  bool operator==(const AccessibleAction&) const = default;
};

// A rectangle in the window's coordinates (its client area's top left is 0, 0).
struct AccessibleExtents {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const AccessibleExtents&) const = default;
};

struct AccessibleObject {
  AccessibleId id = 0;      // never 0
  AccessibleId parent = 0;  // 0: a child of the window
  AccessibleRole role = AccessibleRole::Unknown;
  std::string name;
  std::string description;
  std::string accessible_id;  // the identifier for automation ("address-input")
  AccessibleStates states;
  std::optional<AccessibleValue> value;
  // The Text interface's content (a text field); editable adds EditableText.
  std::optional<std::string> text;
  bool text_editable = false;
  // Where the caret is in `text` and which characters [start, end) are
  // selected (start == end: none), counted as AT-SPI counts them; none: a
  // field not being edited, its caret at its end.
  struct Caret {
    std::int32_t offset = 0;
    std::int32_t selection_start = 0;
    std::int32_t selection_end = 0;
    bool operator==(const Caret&) const = default;
  };
  std::optional<Caret> caret;
  // A container whose children can be selected (a list): the Selection
  // interface, over the children that have the selectable state.
  bool selection = false;
  // A table (the Table interface): its rows and columns as the list it shows
  // counts them (its objects are only the rows in view), and its column
  // headers' objects in column order.
  struct Table {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::vector<AccessibleId> column_headers;
    bool operator==(const Table&) const = default;
  };
  std::optional<Table> table;
  // A cell of a table (the TableCell interface): its table and place.
  struct Cell {
    AccessibleId table = 0;
    std::int32_t row = 0;
    std::int32_t column = 0;
    bool operator==(const Cell&) const = default;
  };
  std::optional<Cell> cell;
  // Where it is drawn (the Component interface); none: nowhere known.
  std::optional<AccessibleExtents> extents;
  // What GetAttributes reports ("level", "posinset", "setsize" of a tree item).
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<AccessibleAction> actions;
  bool operator==(const AccessibleObject&) const = default;
};

// The window and its objects, parents before their children, each parent's
// children in the order they are drawn.
struct AccessibleTreeSnapshot {
  std::string application_name;
  std::string locale;  // the interface's language ("en", "ja")
  std::string window_title;
  AccessibleStates window_states;
  // The window's client area on the screen: its top left and size.
  std::int32_t window_x = 0;
  std::int32_t window_y = 0;
  std::int32_t window_width = 0;
  std::int32_t window_height = 0;
  std::vector<AccessibleObject> objects;
  bool operator==(const AccessibleTreeSnapshot&) const = default;
};

// What an assistive technology asked of an object. The window carries it out
// in its next frame. Selecting and deselecting a child is addressed to the
// child; selecting all and clearing to the container.
struct AccessibleRequest {
  enum class Kind : std::uint8_t { Action, SetValue, SetText, Select, Deselect, SelectAll, ClearSelection };
  AccessibleId target = 0;
  Kind kind = Kind::Action;
  std::uint32_t action_tag = 0;  // Action
  double number = 0;             // SetValue
  std::string text;              // SetText
  // Not 0: the client waits for the window to say whether it carried the
  // request out (AccessibilityBus::answer).
  std::uint64_t serial = 0;
  bool operator==(const AccessibleRequest&) const = default;
};

// One AT-SPI event of the org.a11y.atspi.Event.Object interface.
struct AccessibleEvent {
  enum class Kind : std::uint8_t {
    ChildrenChanged,
    StateChanged,
    PropertyChange,
    SelectionChanged,
    TextChanged,
    TextCaretMoved,
    TextSelectionChanged,
  };
  AccessibleId source = 0;
  Kind kind = Kind::StateChanged;
  std::string detail;  // "add", "focused", "accessible-name", "insert"
  std::int32_t detail1 = 0;
  std::int32_t detail2 = 0;
  // The event's value: nothing, a text, a number, or an object of the window.
  struct ObjectRef {
    AccessibleId id = 0;
    bool operator==(const ObjectRef&) const = default;
  };
  std::variant<std::monostate, std::string, double, ObjectRef> value;
  bool operator==(const AccessibleEvent&) const = default;
};

// The events that bring a client who saw `before` up to `after`: children
// removed and added, names, descriptions, values and texts changed, a text
// field's caret moved and its selection changed, states changed (focus last,
// so a screen reader speaks the object as it is now),
// and a selection change on each container whose children's selection moved.
std::vector<AccessibleEvent> accessible_tree_changes(const AccessibleTreeSnapshot& before,
                                                     const AccessibleTreeSnapshot& after);

// A text counted in characters (Unicode scalar values), as AT-SPI offsets are.
std::int32_t accessible_text_length(std::string_view text);

// A text object's caret as the Text interface reports it: where the window
// put it, else at the end of the text.
AccessibleObject::Caret accessible_caret_of(const AccessibleObject& object);
// The characters [start, end) of the text; an end past it (or -1) stops at its end.
std::string accessible_text_range(std::string_view text, std::int32_t start, std::int32_t end);

// The Text interface's boundaries and granularities.
enum class AccessibleTextBoundary : std::uint32_t {
  Char,
  WordStart,
  WordEnd,
  SentenceStart,
  SentenceEnd,
  LineStart,
  LineEnd
};
enum class AccessibleTextGranularity : std::uint32_t { Char, Word, Sentence, Line, Paragraph };

struct AccessibleTextSpan {
  std::string text;
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool operator==(const AccessibleTextSpan&) const = default;
};

// The span of a single-line text around `offset` (characters): a character, a
// word (letters and digits, with the spaces after it for a word-start boundary)
// or the whole line (a sentence, a line and a paragraph are the whole field).
AccessibleTextSpan accessible_text_at(std::string_view text, std::int32_t offset,
                                      AccessibleTextGranularity granularity);
AccessibleTextSpan accessible_text_at_boundary(std::string_view text, std::int32_t offset,
                                               AccessibleTextBoundary boundary);

}  // namespace quillmere::platform
