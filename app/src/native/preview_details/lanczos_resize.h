#pragma once
// Resampling of pictures with a Lanczos3 filter (a sinc windowed by a sinc
// three times as wide), widened by the reduction when shrinking so that
// every source pixel contributes. Weights that fall outside the picture are
// dropped and the rest renormalised, and colours are weighted by their alpha,
// so transparent pixels never bleed their colour into the result. The same
// arithmetic as ImageMagick's "-filter Lanczos -resize".

#include <cstdint>
#include <utility>

#include "native/preview_details/color_image.h"

namespace quillmere::native {

// Resamples to exactly width x height (each at least 1).
NativeColorImage native_lanczos3_resize(const NativeColorImage& source, std::uint32_t width, std::uint32_t height);

// The size that fits width x height into a box x box square keeping the
// proportions, never enlarging; each side at least 1.
std::pair<std::uint32_t, std::uint32_t> native_fit_within_box(std::uint32_t width, std::uint32_t height,
                                                              std::uint32_t box);

// The same fit, enlarging too: the longer side becomes `box`.
std::pair<std::uint32_t, std::uint32_t> native_scale_to_box(double width, double height, std::uint32_t box);

}  // namespace quillmere::native
