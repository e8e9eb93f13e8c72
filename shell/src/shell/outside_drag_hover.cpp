/*
 * Turns drag messages into moved and left events, remembering between calls whether a hover is on:
 * a run of moves ends in one left event, whether Enter, Leave or Drop ends it.
 */
#include "shell/outside_drag_hover.h"

namespace quillmere::shell {

std::optional<InputEvent> OutsideDragHover::take(const OutsideDragMessage& message, int window_x, int window_y) {
  InputEvent event;
  switch (message.kind) {
    case OutsideDragMessageKind::Enter:
      // A new drag; a source that vanished without leaving ends the old one.
      offers_files_ = message.offers_files;
      last_position_.reset();
      if (!hovering_) return std::nullopt;
      hovering_ = false;
      event.kind = InputEventKind::OutsideDragLeft;
      return event;
    case OutsideDragMessageKind::Position: {
      if (!offers_files_) return std::nullopt;
      const std::pair<int, int> at(message.root_x - window_x, message.root_y - window_y);
      // The window-relative place is compared, so a still pointer over a moved window is reported
      // again.
      if (hovering_ && last_position_ == at) return std::nullopt;
      hovering_ = true;
      last_position_ = at;
      event.kind = InputEventKind::OutsideDragMoved;
      event.x = static_cast<float>(at.first);
      event.y = static_cast<float>(at.second);
      return event;
    }
    case OutsideDragMessageKind::Leave:
    case OutsideDragMessageKind::Drop:
      // With the offer cleared, a late Position reports nothing until another Enter offers files.
      offers_files_ = false;
      last_position_.reset();
      if (!hovering_) return std::nullopt;
      hovering_ = false;
      event.kind = InputEventKind::OutsideDragLeft;
      return event;
  }
  return std::nullopt;
}

}  // namespace quillmere::shell
