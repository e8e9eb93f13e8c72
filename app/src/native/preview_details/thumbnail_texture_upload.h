#pragma once
// The thumbnail service's ties to the window: OpenGL textures, and the frame
// it reads the pass number from and asks for repaints.

#include "native/preview_details/thumbnail_cache.h"

namespace quillmere::shell {
class WindowFrame;
}

namespace quillmere::native {

// Uploads with glTexImage2D into the window's context (linear filtering).
NativeThumbnailUploader native_gl_thumbnail_uploader();

// The window's frame as the service sees it: ImGui's frame count as the pass
// number, repaints through the window shell.
class NativeWindowThumbnailFrame final : public NativeThumbnailFrame {
 public:
  explicit NativeWindowThumbnailFrame(shell::WindowFrame& frame) : frame_(frame) {}
  std::uint64_t pass_number() const override;
  void request_repaint() override;
  void request_repaint_after(std::chrono::milliseconds delay) override;

 private:
  shell::WindowFrame& frame_;
};

}  // namespace quillmere::native
