/*
 * Uploads a tiny picture to a real OpenGL context, then reads its size, filter and pixels back
 * from the texture. The fixture opens a hidden window and makes a context current before the test,
 * or skips the test when no display is set. The GL calls in the test body act on that context, so
 * the handle is dropped and checked before TearDown destroys it.
 */
#include "native/preview_details/thumbnail_texture_upload.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "picture_fixtures.h"

namespace quillmere::native {
namespace {

// A hidden window with the same kind of context the window shell makes.
class GlContext : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "OpenGL needs a display";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Attributes apply to windows and contexts created later, so they come before both calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window_ = SDL_CreateWindow("textures", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window_) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_TRUE(context_) << SDL_GetError();
  }
  void TearDown() override {
    // TearDown also runs after a skip or a failed assertion in SetUp, when either pointer may
    // still be null.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

TEST_F(GlContext, PicturesBecomeTexturesThatGoWithTheirHandle) {
  NativeColorImage image = testing::solid_image(3, 2, {10, 20, 30, 40});
  // Pixel 5 of 6 starts at byte 20, so a flipped or shifted upload cannot compare equal.
  image.rgba[4 * 5 + 0] = 250;  // the last pixel differs
  const NativeThumbnailUploader upload = native_gl_thumbnail_uploader();
  NativeThumbnailTextureHandle texture = upload(image, "quicklook:Icon:3:/a");
  ASSERT_TRUE(texture);
  const auto name = static_cast<GLuint>(texture->id());
  ASSERT_TRUE(glIsTexture(name));

  glBindTexture(GL_TEXTURE_2D, name);
  GLint width = 0, height = 0, filter = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(filter, GL_LINEAR);
  std::vector<std::uint8_t> back(image.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back, image.rgba);
  glBindTexture(GL_TEXTURE_2D, 0);

  // The plain number in name outlives the handle, so GL can still be asked about it.
  texture.reset();
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_FALSE(upload(NativeColorImage{}, "empty"));
}

}  // namespace
}  // namespace quillmere::native
