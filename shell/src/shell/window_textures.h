#pragma once
// Pictures uploaded as OpenGL textures of the window's context: RGBA, or
// 8-bit coverage for white pictures (drawn as white with that alpha, as the
// font atlas is), linear filtering, no mipmaps. A texture is deleted when its handle goes, which
// must happen on the interface thread while the window's context is current.

#include <cstdint>
#include <memory>

namespace quillmere::shell {

class WindowTexture {
 public:
  WindowTexture(const WindowTexture&) = delete;
  WindowTexture& operator=(const WindowTexture&) = delete;
  ~WindowTexture();

  // The GL texture name, as the interface toolkit takes it.
  std::uintptr_t id() const { return id_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // Uploads width x height unpremultiplied RGBA pixels; none when GL fails.
  static std::unique_ptr<WindowTexture> upload(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba);
  // Uploads width x height alpha values of a white picture: a quarter of the
  // RGBA texture's memory, and the same sampler state as the font atlas, so
  // the software renderer compiles no second pixel shader for it.
  static std::unique_ptr<WindowTexture> upload_white(std::uint32_t width, std::uint32_t height,
                                                     const std::uint8_t* alpha);

 private:
  static std::unique_ptr<WindowTexture> upload_pixels(std::uint32_t width, std::uint32_t height,
                                                      const std::uint8_t* pixels, bool white);
  WindowTexture(std::uintptr_t id, std::uint32_t width, std::uint32_t height)
      : id_(id), width_(width), height_(height) {}
  std::uintptr_t id_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace quillmere::shell
