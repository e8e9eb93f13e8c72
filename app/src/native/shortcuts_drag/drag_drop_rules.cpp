/*
 * Decides where dragged files may land, from paths, pointer positions and the frame's input
 * events. Nothing is remembered between calls: the outside hover, for one, is passed in and its
 * new value returned. Comparing two locations tries their text before resolving anything on disk,
 * and the hover and mark tests are plain arithmetic with edges counted as inside.
 */
#include "native/shortcuts_drag/drag_drop_rules.h"

#include <algorithm>
#include <system_error>

#include "operations/folder_lookups.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"

namespace quillmere::native {

namespace fs = std::filesystem;

bool native_same_location(const fs::path& a, const fs::path& b) {
  // Equal paths are one place even when nothing exists there. Past this line both must resolve, so
  // a missing path on either side gives false.
  if (a.native() == b.native() || paths_equal(a, b)) return true;
  std::error_code error;
  const fs::path canonical_a = fs::canonical(a, error);
  if (error) return false;
  const fs::path canonical_b = fs::canonical(b, error);
  if (error) return false;
  return canonical_a == canonical_b;
}

bool native_any_same_location(std::span<const fs::path> paths, const fs::path& folder) {
  const platform::SysResult<platform::FileStatus> target = platform::followed_status(folder);
  // Only a folder, or a link that may lead to one, can be the folder: the
  // paths' own types come from one read of their folder where many are
  // dropped from the same one, and only those are followed.
  FolderLookups own_types;
  // Without a status for the folder only equal paths can match, so the lookups would never be
  // used.
  if (target) {
    for (const fs::path& path : paths) own_types.expect(path);
  }
  for (const fs::path& path : paths) {
    if (path.native() == folder.native() || paths_equal(path, folder)) return true;
    if (!target) continue;  // the folder cannot be resolved: nothing else is the same
    const Result<EntryPresence> own = own_types.lookup(path);
    // A failed lookup does not rule the path out; it goes on to the status read below, which
    // settles it.
    if (own && (*own == EntryPresence::Missing || *own == EntryPresence::Other)) continue;
    const platform::SysResult<platform::FileStatus> status = platform::followed_status(path);
    // Both numbers must agree, as inodes repeat across devices. Agreement is still not the answer:
    // a bind mount shares both but has a canonical path of its own, so native_same_location has
    // the last word.
    if (!status || status->device != target->device || status->inode != target->inode) continue;
    // The same folder, or the same one seen through a bind mount.
    if (native_same_location(path, folder)) return true;
  }
  return false;
}

std::optional<NativeExternalDropRequest> native_external_drop_request_from_events(const shell::InputEventList& events) {
  std::optional<NativeExternalDropRequest> request;
  for (const shell::InputEvent& event : events) {
    if (event.kind != shell::InputEventKind::FileDropped) continue;
    // Made before the path is checked, so a drop whose paths are all left out still gives a
    // request with a position and an empty list. native_external_drop_goes_into_current_folder
    // turns such a request down.
    if (!request) request.emplace();
    request->position = ImVec2(event.x, event.y);
    const fs::path path(event.text);
    // A NUL inside the text would end the path early in system calls that take C strings.
    if (!path.is_absolute() || event.text.find('\0') != std::string::npos || !path_file_name(path)) continue;
    request->paths.push_back(path);
  }
  return request;
}

bool native_external_drop_is_inside(const NativeExternalDropRequest& request, ImVec2 min, ImVec2 max) {
  if (!request.position) return false;
  const ImVec2 at = *request.position;
  return at.x >= min.x && at.x <= max.x && at.y >= min.y && at.y <= max.y;
}

std::optional<ImVec2> native_outside_drag_position_after_events(std::optional<ImVec2> before,
                                                                const shell::InputEventList& events) {
  std::optional<ImVec2> position = before;
  for (const shell::InputEvent& event : events) {
    // Events apply in order, so a move that follows a leave in the same frame starts the hover
    // again.
    switch (event.kind) {
      case shell::InputEventKind::OutsideDragMoved: position = ImVec2(event.x, event.y); break;
      case shell::InputEventKind::OutsideDragLeft:
      case shell::InputEventKind::FileDropped: position.reset(); break;
      default: break;
    }
  }
  return position;
}

bool native_outside_drag_hovers(const std::optional<ImVec2>& position, ImVec2 min, ImVec2 max) {
  if (!position) return false;
  return position->x >= min.x && position->x <= max.x && position->y >= min.y && position->y <= max.y;
}

namespace {
constexpr float kNavigationDropMarkHeight = 22;
constexpr float kNavigationDropMarkInset = 14;
}  // namespace

std::pair<ImVec2, ImVec2> native_navigation_drop_mark_rect(ImVec2 min, ImVec2 max) {
  const float left = min.x + kNavigationDropMarkInset;
  // A row from x 100 to 300 gives a mark from 114 to 286. A row 20 wide would give a width of -8,
  // which is raised to 0.
  const float width = std::max(max.x - min.x - 2 * kNavigationDropMarkInset, 0.0f);
  return {ImVec2(left, min.y), ImVec2(left + width, min.y + kNavigationDropMarkHeight)};
}

bool native_navigation_drop_mark_hovered(ImVec2 pointer, ImVec2 min, ImVec2 max) {
  return pointer.x >= min.x && pointer.x <= max.x && pointer.y >= min.y &&
         pointer.y <= min.y + kNavigationDropMarkHeight;
}

NativeDropTargetLook native_drop_target_look(bool hovered, bool own_drag_carried, bool button_held, bool outside_hover,
                                             bool accepts) {
  // The two hovers exclude each other, one needing an own drag and the other its absence. An own
  // drag over a row that does not take it therefore shows None, not Refusing.
  const bool inside_hover = hovered && own_drag_carried && button_held;
  const bool outside = outside_hover && !own_drag_carried;
  if (outside) return accepts ? NativeDropTargetLook::Accepting : NativeDropTargetLook::Refusing;
  if (inside_hover && accepts) return NativeDropTargetLook::Accepting;
  return NativeDropTargetLook::None;
}

bool native_external_drop_goes_into_current_folder(const NativeExternalDropRequest& request,
                                                   const fs::path& current_folder, bool location_is_folder,
                                                   bool dialog_open,
                                                   const std::optional<FinderExternalDragRequest>& own_drag) {
  if (!location_is_folder || dialog_open || request.paths.empty()) return false;
  bool all_already_here = true;
  for (const fs::path& path : request.paths) {
    const std::optional<fs::path> parent = path_parent(path);
    // The item's parent is compared, not the item: with /a shown, dropping /a/x and /a/y does
    // nothing, but adding /b/z lets all three through. An item without a parent counts as coming
    // from elsewhere.
    if (!parent || !native_same_location(*parent, current_folder)) {
      all_already_here = false;
      break;
    }
  }
  if (all_already_here) return false;
  // The lists must agree in order as well as content, so the same items in another order count as
  // a new drop.
  return !(own_drag && own_drag->paths == request.paths);
}

bool native_drag_has_left_window(bool primary_button_held, std::optional<ImVec2> pointer, ImVec2 min, ImVec2 max) {
  if (!primary_button_held) return false;
  // With the button held, a missing position means outside. A pointer exactly on an edge is still
  // in the window.
  if (!pointer) return true;
  return pointer->x < min.x || pointer->x > max.x || pointer->y < min.y || pointer->y > max.y;
}

}  // namespace quillmere::native
