#pragma once
// SVG drawings drawn with librsvg. References inside the drawing resolve
// against a base file and load only from the folder of that file (and
// below), never from the network: a drawing cannot pull in other files of
// the machine.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "io_error.h"
#include "native/preview_details/color_image.h"

namespace quillmere::native {

enum class NativeSvgFit : std::uint8_t {
  LongerSide,  // the longer side becomes `box`, proportions kept
  Square,      // exactly box x box
};

// The drawing as RGBA; InvalidData with librsvg's message when it does not parse.
Result<NativeColorImage> native_render_svg(std::string_view svg, const std::filesystem::path& base_file,
                                           std::uint32_t box, NativeSvgFit fit);

}  // namespace quillmere::native
