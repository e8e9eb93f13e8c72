#pragma once
// The calls of the SVG module (quillmere-svg.so, svg_picture_module.cpp), to
// which native_render_svg forwards.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "native/preview_details/color_image.h"

namespace quillmere::native {

inline constexpr const char* kSvgModuleFile = "quillmere-svg.so";

enum class NativeSvgModuleOutcome : std::uint8_t { Drawn, Unreadable, Undrawable, OutOfMemory };

struct NativeSvgModuleCalls {
  // Draws the drawing at the size `size_for` makes of its own proportions
  // (width, height); `message` is librsvg's when it does not parse or draw.
  NativeSvgModuleOutcome (*render)(const char* svg, std::size_t svg_size, const char* base_file,
                                   std::pair<std::uint32_t, std::uint32_t> (*size_for)(double width, double height,
                                                                                      std::uint32_t box),
                                   std::uint32_t box, NativeColorImage* image, std::string* message);
};

}  // namespace quillmere::native
