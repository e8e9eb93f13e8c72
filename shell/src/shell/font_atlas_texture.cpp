#include "shell/font_atlas_texture.h"

#include <SDL_opengl.h>
#include <imgui.h>

#include <cstdint>

#include "shell/frame_presentation.h"

namespace quillmere::shell {

namespace {

GLuint& atlas_texture() {
  static GLuint name = 0;
  return name;
}

}  // namespace

void release_font_atlas_texture() {
  GLuint& name = atlas_texture();
  if (name != 0) glDeleteTextures(1, &name);
  name = 0;
}

bool upload_font_atlas_texture(ImFontAtlas& atlas) {
  // An atlas with colour glyphs is built in RGBA only; asking it for alpha
  // would build it again.
  const bool colour = atlas.TexPixelsRGBA32 != nullptr;
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  if (colour) {
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  } else {
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  }
  release_font_atlas_texture();
  atlas.SetTexID(nullptr);
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return false;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (colour) {
    // Colour glyphs as they are, monochrome ones white with their coverage
    // as alpha (the toolkit's builder writes them so).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else {
    // The renderer multiplies the vertex colour by the texel: white, with the
    // coverage as alpha.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  }
  const bool failed = glGetError() != GL_NO_ERROR;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (failed) {
    glDeleteTextures(1, &name);
    return false;
  }
  note_texture_made();
  atlas_texture() = name;
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name)));
  // The pixels live on the GPU now.
  atlas.ClearTexData();
  return true;
}

}  // namespace quillmere::shell
