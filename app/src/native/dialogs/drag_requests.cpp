/*
 * Turns a drag payload into the request that hands it to other programs, leaving pasteboard_types
 * and clipboard_fallback at their defaults.
 */
#include "native/dialogs/drag_requests.h"

namespace quillmere::native {

Result<FinderExternalDragRequest> FinderExternalDragRequest::from_payload(const DragDropPayload& payload) {
  if (payload.paths.empty()) return fail(ErrorKind::InvalidInput, "no selected file to drag to other apps");
  FinderExternalDragRequest request;
  request.paths = payload.paths;
  request.urls = payload.urls;
  request.effect = payload.effect;
  return request;
}

}  // namespace quillmere::native
