#include "shell/outside_drag_hover.h"

#include <gtest/gtest.h>

namespace quillmere::shell {
namespace {

OutsideDragMessage enter(bool files) { return {OutsideDragMessageKind::Enter, files, 0, 0}; }
OutsideDragMessage position(int x, int y) { return {OutsideDragMessageKind::Position, false, x, y}; }
OutsideDragMessage leave() { return {OutsideDragMessageKind::Leave, false, 0, 0}; }
OutsideDragMessage drop() { return {OutsideDragMessageKind::Drop, false, 0, 0}; }

// The events a sequence of messages gives, as text: "moved x,y" or "left".
std::vector<std::string> events_of(const std::vector<OutsideDragMessage>& messages) {
  OutsideDragHover hover;
  std::vector<std::string> out;
  for (const OutsideDragMessage& message : messages) {
    // The window's top left is at (100, 50) on the screen.
    if (std::optional<InputEvent> event = hover.take(message, 100, 50)) {
      if (event->kind == InputEventKind::OutsideDragMoved) {
        out.push_back("moved " + std::to_string(static_cast<int>(event->x)) + "," +
                      std::to_string(static_cast<int>(event->y)));
      } else {
        EXPECT_EQ(event->kind, InputEventKind::OutsideDragLeft);
        out.push_back("left");
      }
    }
  }
  return out;
}

using Events = std::vector<std::string>;

TEST(OutsideDragHover, OnlyADragOfFilesIsReportedAndOnlyItsChanges) {
  // Positions are made the window's own; a repeated one says nothing new.
  EXPECT_EQ(events_of({enter(true), position(150, 80), position(150, 80), position(160, 90), leave()}),
            (Events{"moved 50,30", "moved 60,40", "left"}));
  EXPECT_EQ(events_of({enter(true), position(150, 80), drop()}), (Events{"moved 50,30", "left"}));
  // A drag of text, or positions with no Enter, hover nothing.
  EXPECT_EQ(events_of({enter(false), position(150, 80), leave()}), Events{});
  EXPECT_EQ(events_of({position(150, 80), leave()}), Events{});
  // A source that vanished without leaving: the next drag's Enter ends its hover.
  EXPECT_EQ(events_of({enter(true), position(150, 80), enter(false), position(150, 80)}),
            (Events{"moved 50,30", "left"}));
  // The same point after leaving is reported again.
  EXPECT_EQ(events_of({enter(true), position(150, 80), leave(), enter(true), position(150, 80)}),
            (Events{"moved 50,30", "left", "moved 50,30"}));
}

}  // namespace
}  // namespace quillmere::shell
