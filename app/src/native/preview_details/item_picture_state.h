#pragma once
// The pictures the item views draw: the built-in kind icons as textures and
// the window's thumbnail service. Both are made when the window first draws
// an item, so a window that never shows a picture (a test, a benchmark of
// the frame loop) starts no worker and uploads nothing.

#include <memory>

namespace quillmere::native {

class NativeFileListRowIconTextureCache;
class NativeThumbnailCache;

struct NativeItemPictureState {
  NativeItemPictureState();
  ~NativeItemPictureState();
  NativeItemPictureState(NativeItemPictureState&&) noexcept;
  NativeItemPictureState& operator=(NativeItemPictureState&&) noexcept;

  std::unique_ptr<NativeFileListRowIconTextureCache> row_icons;
  std::unique_ptr<NativeThumbnailCache> thumbnails;
  // Whether pictures may be asked for at all; off where no GL context exists.
  bool enabled = true;
};

}  // namespace quillmere::native
