#pragma once
// Pictures uploaded as OpenGL textures of the window's context: RGBA, linear
// filtering, no mipmaps. A texture is deleted when its handle goes, which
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

 private:
  WindowTexture(std::uintptr_t id, std::uint32_t width, std::uint32_t height)
      : id_(id), width_(width), height_(height) {}
  std::uintptr_t id_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace quillmere::shell
