#pragma once
// Built-in masks decoded off the interface thread. A 512-pixel kind mask
// takes milliseconds to inflate, whiten and resize, too long for a frame:
// the caches hand the work to a runner (the window's runs it on a job
// thread), draw their fallback meanwhile and upload the picture in a later
// frame, a frame's uploads held to a budget of pixels.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "native/preview_details/color_image.h"

namespace quillmere::native {

// One mask's decoding: asked on the interface thread, run once by a
// runner, its picture read back once `done` is set.
struct NativeIconDecode {
  std::span<const unsigned char> png;  // the program's own bytes, alive for its whole run
  bool whiten = true;
  std::optional<std::uint32_t> size;
  std::optional<NativeColorImage> image;  // written before `done`; none when the bytes did not decode
  std::atomic<bool> done{false};
  // A view drew its fallback for want of this picture, so the window is
  // drawn again until it is uploaded.
  bool wanted = false;

  void run();
};

// Runs a decode's work somewhere; tests hold the work and run it when they choose.
using NativeIconDecodeRunner = std::function<void(std::function<void()> work)>;
// Each piece of work on a job thread of its own.
NativeIconDecodeRunner native_background_icon_decode_runner();
// The work at once, on the caller's thread.
NativeIconDecodeRunner native_inline_icon_decode_runner();

// The pixels a frame may upload: one 512-pixel mask, or many small ones. The
// first upload of a frame always fits, whatever its size.
inline constexpr std::uint64_t native_icon_upload_pixels_per_frame = 512 * 512;

struct NativeIconUploadBudget {
  std::uint64_t pixels_left = native_icon_upload_pixels_per_frame;
  bool uploaded = false;

  void begin_frame() { *this = {}; }
  bool allows(const NativeColorImage& image) const { return !uploaded || image.pixel_count() <= pixels_left; }
  void spend(const NativeColorImage& image) {
    uploaded = true;
    pixels_left -= std::min<std::uint64_t>(pixels_left, image.pixel_count());
  }
};

}  // namespace quillmere::native
