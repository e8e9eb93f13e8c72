#pragma once
// SVG drawings handed to the preview generator without their fixed size.

#include <string>
#include <string_view>

namespace quillmere::native {

// An SVG's root element without its width and height attributes when it has
// a viewBox, so the drawing fills the box its viewBox describes; any other
// text comes back unchanged.
std::string native_svg_stripped_intrinsic_size(std::string_view text);

}  // namespace quillmere::native
