#pragma once
// The picture of a file's content, made in this process where Quick Look's
// tool would have been run: the tool's contract is kept, "{input name}.png"
// left in the given folder, fitted to the size. JPEG, PNG, GIF and BMP
// pictures (never enlarged), SVG drawings and the first page of PDF
// documents (their longer side the size); other files get their type's icon.

#include <cstdint>
#include <filesystem>

#include "io_error.h"
#include "native/preview_details/color_image.h"

namespace quillmere::native {

// `input` is the file to draw (a prepared copy or the source itself);
// `source` is the item the user sees, which names the type and anchors an
// SVG's references. A picture the decoder refuses is InvalidData "Quick
// Look thumbnail failed for {path}: {reason}".
Result<NativeColorImage> native_generate_quicklook_picture(const std::filesystem::path& input,
                                                           const std::filesystem::path& source, std::uint32_t size,
                                                           const std::filesystem::path& output_folder);

}  // namespace quillmere::native
