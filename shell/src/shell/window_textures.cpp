/*
 * Both public uploads go through one routine, which makes a texture name, fills it, checks GL's
 * error flag and only then wraps the name in a handle whose destructor deletes it. The texture
 * binding found on entry is put back, while the unpack row length and alignment are left at GL's
 * defaults of 0 and 4.
 */
#include "shell/window_textures.h"

#include <SDL_opengl.h>

#include "shell/frame_presentation.h"

namespace quillmere::shell {

WindowTexture::~WindowTexture() {
  const GLuint name = static_cast<GLuint>(id_);
  glDeleteTextures(1, &name);
}

std::unique_ptr<WindowTexture> WindowTexture::upload(std::uint32_t width, std::uint32_t height,
                                                     const std::uint8_t* rgba) {
  return upload_pixels(width, height, rgba, false);
}

std::unique_ptr<WindowTexture> WindowTexture::upload_white(std::uint32_t width, std::uint32_t height,
                                                           const std::uint8_t* alpha) {
  return upload_pixels(width, height, alpha, true);
}

std::unique_ptr<WindowTexture> WindowTexture::upload_pixels(std::uint32_t width, std::uint32_t height,
                                                            const std::uint8_t* pixels, bool white) {
  // GL accepts a null pointer and makes a texture with undefined contents, without an error, so
  // that case has to be refused here.
  if (width == 0 || height == 0 || !pixels) return nullptr;
  // Errors left by earlier calls must not be taken for this upload's.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return nullptr;
  glBindTexture(GL_TEXTURE_2D, name);
  // GL's default minifying filter wants mipmaps; with only level 0 uploaded the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (white) {
    // The renderer multiplies the vertex colour by the texel: white, with
    // the alpha from the one channel (as the font atlas's texture).
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // Rows of one-byte values are packed: with an alignment of 4, a picture 5 wide would be read
    // at offsets 0, 8, 16 instead of 0, 5, 10.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RED,
                 GL_UNSIGNED_BYTE, pixels);
  } else {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
  }
  // One check covers every call since the flags were cleared, such as a size beyond the driver's
  // limit.
  const bool failed = glGetError() != GL_NO_ERROR;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (failed) {
    glDeleteTextures(1, &name);
    return nullptr;
  }
  note_texture_made();
  return std::unique_ptr<WindowTexture>(new WindowTexture(name, width, height));
}

}  // namespace quillmere::shell
