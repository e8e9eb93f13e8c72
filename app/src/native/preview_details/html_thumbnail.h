#pragma once
// Pictures of HTML files, drawn by the renderer program
// (quillmere-html-renderer): the page is handed over as UTF-8 with a byte
// order mark and a base element where that helps the renderer read it, the
// program draws it into a square PNG in the generation's temporary folder,
// and the PNG moves into the disk cache.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"
#include "native/navigation/thumbnail_request.h"
#include "native/preview_details/html_utf8_copy.h"
#include "native/preview_details/quicklook_command.h"

namespace quillmere::native {

// The renderer's input: the source, or its UTF-8 copy ".zqm-utf8-{name}"
// written into `temporary_folder`.
Result<std::filesystem::path> native_prepare_html_input(const std::filesystem::path& source,
                                                        const std::filesystem::path& temporary_folder);

// For an installed program the renderer of its own folder
// (lib/quillmere/quillmere-html-renderer), else the one the build made.
std::filesystem::path native_html_renderer_program_path(const std::filesystem::path& executable,
                                                        const std::filesystem::path& built_renderer);
// The renderer for the running program.
Result<std::filesystem::path> native_html_renderer_program();

// Runs `renderer` on `input` at the request's size, checks the PNG it left in
// `temporary_folder` and moves it to the request's output path.
Result<std::filesystem::path> generate_quicklook_thumbnail(
    const std::filesystem::path& temporary_folder, const std::filesystem::path& input,
    const NativeThumbnailRequest& request, const std::filesystem::path& renderer,
    std::chrono::milliseconds limit = native_quicklook_time_limit);

}  // namespace quillmere::native
