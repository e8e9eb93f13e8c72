/*
 * Turns decoded RGBA pictures into window textures behind shared handles, so that a texture lives
 * until its last holder lets go, and answers the service's frame questions from ImGui and the
 * window's frame.
 */
#include "native/preview_details/thumbnail_texture_upload.h"

#include <imgui.h>

#include "shell/window_shell.h"
#include "shell/window_textures.h"

namespace quillmere::native {

namespace {

class GlThumbnailTexture final : public NativeThumbnailTexture {
 public:
  explicit GlThumbnailTexture(std::unique_ptr<shell::WindowTexture> texture) : texture_(std::move(texture)) {}
  std::uintptr_t id() const override { return texture_->id(); }

 private:
  std::unique_ptr<shell::WindowTexture> texture_;
};

}  // namespace

NativeThumbnailUploader native_gl_thumbnail_uploader() {
  return [](const NativeColorImage& image, const std::string&) -> NativeThumbnailTextureHandle {
    auto texture = shell::WindowTexture::upload(image.width, image.height, image.rgba.data());
    // A failed upload becomes a null handle, never a handle around an empty texture whose id()
    // would dereference null.
    if (!texture) return nullptr;
    return std::make_shared<GlThumbnailTexture>(std::move(texture));
  };
}

std::uint64_t NativeWindowThumbnailFrame::pass_number() const {
  // Needs a current ImGui context, which NativeThumbnailRepaints::pass_number does not.
  return static_cast<std::uint64_t>(ImGui::GetFrameCount());
}

void NativeWindowThumbnailFrame::request_repaint() { frame_.request_repaint(); }

void NativeWindowThumbnailFrame::request_repaint_after(std::chrono::milliseconds delay) {
  frame_.request_repaint_after(delay);
}

}  // namespace quillmere::native
