#pragma once
// The window's accessibility tree on the desktop's accessibility bus: each
// frame's nodes become the bus's accessible objects (roles, names, states,
// values, texts and actions), and what assistive technology asks of them
// becomes requests of the next frame, which the widgets take as the tree
// describes. The bus itself is platform/accessibility_bus.h, on a thread of
// its own; the tree is active only while the desktop says assistive
// technology is enabled.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "native/accessibility/accessibility_tree.h"
#include "platform/accessibility_bus.h"

namespace quillmere::native {

// A toolkit window that nodes were added in: its parent window (0 for a
// window of its own) and whether it is a pop-up (a menu).
struct NativeToolkitWindow {
  NativeAccessibilityNodeId parent = 0;
  bool popup = false;
};
using NativeToolkitWindows = std::unordered_map<NativeAccessibilityNodeId, NativeToolkitWindow>;

// What the window adds to its nodes for the bus.
struct NativeAccessibleWindowFacts {
  std::string application_name;
  std::string locale;
  std::string title;
  bool focused = true;  // the window has the keyboard
  // The toolkit widget being edited: a text field with this id has the focus.
  NativeAccessibilityNodeId active_widget = 0;
  // Its caret and selection while it is a text field being edited.
  std::optional<platform::AccessibleObject::Caret> active_caret = std::nullopt;
  // The window's client area: its top left on the screen and its size.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The tree as the bus's objects. A node belongs to its parent when it names
// one, else to the nearest window around it that has a node of its own (a
// region, a dialog); a pop-up with no node becomes a menu of its own. Hidden
// nodes are left out.
platform::AccessibleTreeSnapshot native_accessible_tree_snapshot(const NativeAccessibilityTree& tree,
                                                                 const NativeToolkitWindows& windows,
                                                                 const NativeAccessibleWindowFacts& facts);

// The same written over `snapshot`, whose objects keep the storage of their
// texts and lists: a frame like the last allocates nothing for it.
void native_fill_accessible_tree_snapshot(const NativeAccessibilityTree& tree, const NativeToolkitWindows& windows,
                                          const NativeAccessibleWindowFacts& facts,
                                          platform::AccessibleTreeSnapshot& snapshot);

// The caret and selection of the toolkit's text field being edited; none
// when no text field is.
std::optional<platform::AccessibleObject::Caret> native_toolkit_text_caret();

// The bus's requests as the tree's: actions by the tag their object gave
// them, a value as a number, a text as a text value.
std::vector<NativeAccessibilityRequest> native_tree_requests(const std::vector<platform::AccessibleRequest>& requests);

struct NativeAccessibilityBridgeState {
  // Starts the bus (none: the window never joins it, as in tests).
  std::function<std::unique_ptr<platform::AccessibilityBus>()> start_bus;
  std::unique_ptr<platform::AccessibilityBus> bus;
  bool first_frame_drawn = false;
  bool window_focused = true;
  // What was published last: an unchanged frame publishes nothing.
  std::optional<platform::AccessibleTreeSnapshot> published;
  // The snapshot each frame is written into: one the bus has done with.
  platform::AccessibleTreeSnapshot building;
  // Clicks no widget took, handed to the toolkit as activations one a frame.
  std::vector<NativeAccessibilityRequest> waiting_activations;
  // The activation the toolkit carries out in the frame being drawn: its
  // asker hears after that frame whether the widget was pressed.
  std::optional<NativeAccessibilityRequest> activation_in_flight;
};

// Before a frame is drawn: the bus starts once the first frame is there;
// the tree follows the bus's switch, and the requests that came in become
// this frame's.
void native_accessibility_bridge_before_frame(NativeAccessibilityBridgeState& bridge, NativeAccessibilityTree& tree);

// After the frame is drawn: each request a widget took this frame is answered
// as carried out, one nobody took as not; a click that no widget took
// activates the toolkit widget it was meant for in the next frame (answered
// by whether the toolkit pressed it), and the tree is published when it
// changed. True when another frame should follow at once (the bus to start,
// an activation to carry out, what this frame's requests changed to show).
bool native_accessibility_bridge_after_frame(NativeAccessibilityBridgeState& bridge, NativeAccessibilityTree& tree,
                                             NativeAccessibleWindowFacts facts);

}  // namespace quillmere::native
