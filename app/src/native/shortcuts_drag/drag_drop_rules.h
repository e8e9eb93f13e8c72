#pragma once
// The rules of drag and drop inside the window that need no frame: where
// a drop from another program goes, when the window's own drag has come
// back, and when two paths are one place.

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>

#include "native/dialogs/drag_requests.h"
#include "shell/window_input.h"

namespace quillmere::native {

// True when the two paths are equal as text, or component by component,
// or both resolve to the same canonical path (a resolution error counts as
// different).
bool native_same_location(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether any of the paths is the same location as `folder`, by the same
// rule, with one status read per path instead of two canonical paths: only
// a path of the folder's own device and inode can resolve to its canonical
// path.
bool native_any_same_location(std::span<const std::filesystem::path> paths, const std::filesystem::path& folder);

// The files dropped in this frame's events, in order, with the pointer's
// position at the last of them; none when nothing was dropped. Dropped
// paths are outside input: a path that is not absolute or has no name of
// its own (the root, ".", "..") is left out.
std::optional<NativeExternalDropRequest> native_external_drop_request_from_events(const shell::InputEventList& events);

// Whether a folder drawn in `min`..`max` (edges included) is under the drop.
bool native_external_drop_is_inside(const NativeExternalDropRequest& request, ImVec2 min, ImVec2 max);

// Whether a drop that no folder took goes into the current folder: only in
// a folder location with no dialog open, when not every dropped item is
// already in that folder, and when the items are not exactly the window's
// own drag coming back from the other program.
bool native_external_drop_goes_into_current_folder(const NativeExternalDropRequest& request,
                                                   const std::filesystem::path& current_folder, bool location_is_folder,
                                                   bool dialog_open,
                                                   const std::optional<FinderExternalDragRequest>& own_drag);

// Where files from another program hover the window after this frame's
// events: a move puts them there; leaving, or dropping, ends the hover.
std::optional<ImVec2> native_outside_drag_position_after_events(std::optional<ImVec2> before,
                                                                const shell::InputEventList& events);

// Whether files from another program hover inside `min`..`max` (edges included).
bool native_outside_drag_hovers(const std::optional<ImVec2>& position, ImVec2 min, ImVec2 max);

// The mark of a navigation or folder-tree row (`min`..`max`) under the
// window's own drag: 22 points high from the row's top, 14 points in from
// either side (no narrower than nothing).
std::pair<ImVec2, ImVec2> native_navigation_drop_mark_rect(ImVec2 min, ImVec2 max);

// Whether the pointer marks that row: across its width and within 22
// points below its top, edges included (a taller row is marked only from
// its first line).
bool native_navigation_drop_mark_hovered(ImVec2 pointer, ImVec2 min, ImVec2 max);

// The drop-target look of a file row or item: none, the accepting look or
// the refusing one.
enum class NativeDropTargetLook : std::uint8_t { None, Accepting, Refusing };

// The look of a row, from whether the pointer is over it, whether the
// window's own drag is carried, whether the primary button is held, whether
// files from another program hover it, and whether it takes drops. An own
// drag marks only rows that take it while the button is held; files from
// another program mark every row they hover (the refusing look on a row
// that does not take them) while no own drag is carried.
NativeDropTargetLook native_drop_target_look(bool hovered, bool own_drag_carried, bool button_held, bool outside_hover,
                                             bool accepts);

// Whether a drag of the window's own, held with the primary button, has left
// the window: the pointer has no position or lies outside `min`..`max`.
bool native_drag_has_left_window(bool primary_button_held, std::optional<ImVec2> pointer, ImVec2 min, ImVec2 max);

}  // namespace quillmere::native
