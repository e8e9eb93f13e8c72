#pragma once
// Files from another program hovering the window. The drag protocol's
// messages (XDND on X11: Enter, Position, Leave, Drop) become the input
// events "an outside drag is over (x, y)" and "it left"; only a drag that
// offers files is reported, and only the changes.

#include <cstdint>
#include <optional>
#include <utility>

#include "shell/window_input.h"

namespace quillmere::shell {

enum class OutsideDragMessageKind : std::uint8_t { Enter, Position, Leave, Drop };

struct OutsideDragMessage {
  OutsideDragMessageKind kind = OutsideDragMessageKind::Enter;
  bool offers_files = false;  // Enter: the drag carries a list of file URIs
  int root_x = 0;             // Position: the pointer on the screen
  int root_y = 0;
};

class OutsideDragHover {
 public:
  // The event the application gets for `message`, given the window's top
  // left on the screen; none when nothing it sees changes.
  std::optional<InputEvent> take(const OutsideDragMessage& message, int window_x, int window_y);
  bool hovering() const { return hovering_; }

 private:
  bool offers_files_ = false;
  bool hovering_ = false;
  std::optional<std::pair<int, int>> last_position_;
};

}  // namespace quillmere::shell
