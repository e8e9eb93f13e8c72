#include "shell/window_textures.h"

#include <SDL_opengl.h>

namespace quillmere::shell {

WindowTexture::~WindowTexture() {
  const GLuint name = static_cast<GLuint>(id_);
  glDeleteTextures(1, &name);
}

std::unique_ptr<WindowTexture> WindowTexture::upload(std::uint32_t width, std::uint32_t height,
                                                     const std::uint8_t* rgba) {
  if (width == 0 || height == 0 || !rgba) return nullptr;
  // Errors left by earlier calls must not be taken for this upload's.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return nullptr;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba);
  const bool failed = glGetError() != GL_NO_ERROR;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (failed) {
    glDeleteTextures(1, &name);
    return nullptr;
  }
  return std::unique_ptr<WindowTexture>(new WindowTexture(name, width, height));
}

}  // namespace quillmere::shell
