/*
 * Runs a mask's decoding and supplies the two runners that decide on which thread it happens.
 */
#include "native/icon_textures/icon_mask_decode.h"

#include "native/icon_textures/icon_texture_caches.h"
#include "platform/background_job.h"

namespace quillmere::native {

void NativeIconDecode::run() {
  image = native_icon_mask_image(png, whiten, size);
  // The release store comes last, so that a thread which reads `done` as true with acquire order
  // also sees the finished image.
  done.store(true, std::memory_order_release);
}

NativeIconDecodeRunner native_background_icon_decode_runner() {
  return [](std::function<void()> work) { platform::spawn_background_job(std::move(work)); };
}

NativeIconDecodeRunner native_inline_icon_decode_runner() {
  return [](std::function<void()> work) { work(); };
}

}  // namespace quillmere::native
