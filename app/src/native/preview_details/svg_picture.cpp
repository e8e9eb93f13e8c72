/*
 * Draws an SVG through the function table of a separately loaded module, so this code makes no
 * librsvg or cairo call itself. It chooses the sizing rule, passes it in as a callback and turns
 * the module's outcome into a Result.
 */
#include "native/preview_details/svg_picture.h"

#include <algorithm>
#include <string>

#include "native/preview_details/lanczos_resize.h"
#include "native/preview_details/svg_module_calls.h"
#include "platform/program_modules.h"

namespace quillmere::native {

namespace {

std::pair<std::uint32_t, std::uint32_t> longer_side_size(double width, double height, std::uint32_t box) {
  return native_scale_to_box(width, height, box);
}

std::pair<std::uint32_t, std::uint32_t> square_size(double, double, std::uint32_t box) { return {box, box}; }

}  // namespace

Result<NativeColorImage> native_render_svg(std::string_view svg, const std::filesystem::path& base_file,
                                           std::uint32_t box, NativeSvgFit fit) {
  const auto* calls =
      static_cast<const NativeSvgModuleCalls*>(platform::program_module_calls(kSvgModuleFile));
  if (calls == nullptr) return fail(ErrorKind::Unsupported, "SVG drawings cannot be drawn: the SVG module is missing");
  NativeColorImage image;
  std::string message;
  // The size rule goes in as a function because the drawing's proportions are known only after the
  // module has parsed it. A box of 0 is raised to 1, so the square rule never asks for an empty
  // picture.
  switch (calls->render(svg.data(), svg.size(), base_file.c_str(),
                        fit == NativeSvgFit::LongerSide ? longer_side_size : square_size,
                        std::max<std::uint32_t>(box, 1), &image, &message)) {
    case NativeSvgModuleOutcome::Drawn:
      return image;
    case NativeSvgModuleOutcome::Unreadable:
      return fail(ErrorKind::InvalidData, "SVG could not be read: " + message);
    case NativeSvgModuleOutcome::Undrawable:
      return fail(ErrorKind::InvalidData, "SVG could not be drawn: " + message);
    // Leaves the switch for the return below, which also catches a value outside the enum.
    case NativeSvgModuleOutcome::OutOfMemory:
      break;
  }
  return fail(ErrorKind::Other, "not enough memory to draw the SVG");
}

}  // namespace quillmere::native
