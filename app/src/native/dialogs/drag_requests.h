#pragma once
// The two requests of drags that cross the window's edge: a drag of the
// window's items handed over to other programs (FinderExternalDragRequest)
// and files dropped onto the window from another program that no folder
// under the pointer has taken yet (NativeExternalDropRequest).

#include <imgui.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/payload.h"
#include "io_error.h"

namespace quillmere::native {

struct FinderExternalDragRequest {
  std::vector<std::filesystem::path> paths;
  std::vector<std::string> urls;  // one per path, same order
  std::array<std::string_view, 3> pasteboard_types{"public.file-url", "text/uri-list", "public.utf8-plain-text"};
  DropEffect effect = DropEffect::Copy;
  // Set: the hand-off puts the items on the clipboard instead of dragging.
  bool clipboard_fallback = false;

  // Copies of the payload's paths and URLs with its effect; a payload
  // without paths is InvalidInput "no selected file to drag to other apps".
  static Result<FinderExternalDragRequest> from_payload(const DragDropPayload& payload);
};

struct NativeExternalDropRequest {
  std::vector<std::filesystem::path> paths;  // in the order the system gave them
  std::optional<ImVec2> position;            // the pointer's in the frame of the drop
  DropEffect effect = DropEffect::Copy;      // always: files from outside are copied
};

}  // namespace quillmere::native
