/*
 * Defines the special members of NativeItemPictureState here, where both held classes are
 * complete, because unique_ptr needs a complete type to delete its object.
 */
#include "native/preview_details/item_picture_state.h"

#include "native/preview_details/thumbnail_cache.h"

namespace quillmere::native {

class NativeFileListRowIconTextureCache {};

NativeItemPictureState::NativeItemPictureState() = default;
NativeItemPictureState::~NativeItemPictureState() = default;
NativeItemPictureState::NativeItemPictureState(NativeItemPictureState&&) noexcept = default;
NativeItemPictureState& NativeItemPictureState::operator=(NativeItemPictureState&&) noexcept = default;

}  // namespace quillmere::native
