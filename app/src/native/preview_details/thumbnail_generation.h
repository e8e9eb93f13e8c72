#pragma once
// Making the picture of one thumbnail request and keeping its PNG in the
// disk cache, where later calls (of later runs too) find it. Runs on a
// worker thread of the thumbnail service.
//
// In order: a valid cached PNG; a resource (a Windows icon image, a PDF
// page); for Icon mode the theme's icon of the file's type; for Preview mode
// the picture of the content, made in a private temporary folder of the
// cache (SVG drawings with their fixed size removed, HTML through the
// renderer program, everything else by the in-process Quick Look generator).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "io_error.h"
#include "native/navigation/thumbnail_request.h"
#include "native/preview_details/color_image.h"
#include "native/preview_details/quicklook_command.h"
#include "native/preview_details/svg_intrinsic_size.h"

namespace quillmere::native {

// The Windows icon decoder's three generators (each creates the request's
// output folder, writes its output path and returns the PNG bytes). Unset
// ones answer Unsupported.
struct NativeIconResourceGenerators {
  std::function<Result<std::string>(const NativeThumbnailRequest&, std::size_t image_index)> ico_index;
  std::function<Result<std::string>(const NativeThumbnailRequest&, std::size_t group_index)> pe_icon_group;
  std::function<Result<std::string>(const NativeThumbnailRequest&, std::uint32_t resource_id)> pe_icon_group_resource;
};

struct NativeThumbnailGenerationTools {
  NativeIconResourceGenerators icon_resources;
  // The HTML renderer program; empty: the one of the running program.
  std::filesystem::path html_renderer;
  std::chrono::milliseconds renderer_time_limit = native_quicklook_time_limit;
};

Result<NativeColorImage> generate_thumbnail_color_image(const NativeThumbnailRequest& request,
                                                        const NativeThumbnailGenerationTools& tools);

}  // namespace quillmere::native
