#pragma once
// One item's response in a view, gathered from the toolkit items it is made
// of (an icon tile's picture and name, a row's area): whether the pointer
// is over it, a click, a double-click press, a secondary click, and the
// start and end of a primary-button drag. A click is a release on the part
// that took the press without a drag past the toolkit's threshold, and not
// the release of a double-click press.

#include <imgui.h>
#include <imgui_internal.h>

#include "native/file_list/file_item_interaction_state.h"

namespace quillmere::native {

struct NativeFileItemResponse {
  ImRect rect;  // the union of the parts
  bool any_part = false;
  bool hovered = false;
  bool clicked = false;
  bool double_clicked = false;
  bool secondary_clicked = false;
  bool held = false;  // a part holds the primary button
  bool drag_started = false;
  bool drag_stopped = false;
  ImGuiID dragged_part = 0;
  // The primary button had been down this long when the drag was recognised.
  float drag_press_seconds = 0;

  // Adds the toolkit item just submitted (its return value as `pressed`).
  void add_last_item(NativeFileItemInteractionState& interaction, bool pressed);
};

// A part that may be pressed and dragged: an invisible button of the size,
// sensing the primary and secondary buttons, added to the response.
void native_add_item_part(NativeFileItemResponse& response, NativeFileItemInteractionState& interaction,
                          const char* id, ImVec2 size);

// Called once a frame before the views: a drag whose part was not drawn
// when the button went up ends there.
void native_forget_finished_item_drag(NativeFileItemInteractionState& interaction);

}  // namespace quillmere::native
