/*
 * Turns an HTML file into a cached PNG by running a separate renderer program. The input is
 * prepared first: either the source itself or a UTF-8 copy in the temporary folder. The renderer's
 * path comes from the running executable's location or from the build.
 * generate_quicklook_thumbnail then runs the program under a time limit, checks the picture, and
 * only after that renames it to the requested output path. Every failure comes back as an error in
 * the Result.
 */
#include "native/preview_details/html_thumbnail.h"

#include <algorithm>
#include <system_error>

#include "native/preview_details/thumbnail_files.h"
#include "native/preview_details/thumbnail_requests.h"
#include "paths/path_parts.h"
#include "platform/program_layout.h"
#include "platform/running_program.h"
#include "platform_result.h"
#include "text/utf8.h"

#ifndef QUILLMERE_HTML_RENDERER_PATH
#define QUILLMERE_HTML_RENDERER_PATH "quillmere-html-renderer"
#endif

namespace quillmere::native {

namespace {

std::string trimmed_line_ends(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

Result<std::filesystem::path> native_prepare_html_input(const std::filesystem::path& source,
                                                        const std::filesystem::path& temporary_folder) {
  const auto parent = path_parent(source);
  const auto name = path_file_name_view(source);
  // Without a parent there is no folder for the base element, and without a name none for the
  // copy, so the source is used directly.
  if (!parent || !name) return source;
  auto page = native_read_source_file(source);
  if (!page) return std::unexpected(page.error());
  auto copy = native_html_utf8_copy_text(*page, *parent);
  // No text means the page needs no copy; this is not an error.
  if (!copy) return source;
  const std::filesystem::path input = temporary_folder / native_fit_file_name(".zqm-utf8-", *name);
  if (auto written = native_write_cache_file(input, *copy); !written) return std::unexpected(written.error());
  return input;
}

std::filesystem::path native_html_renderer_program_path(const std::filesystem::path& executable,
                                                        const std::filesystem::path& built_renderer) {
  // An installed program uses the renderer beside its own parts, so the path fixed at build time
  // matters only outside an installation.
  if (const auto installed = platform::installed_folder_of(executable)) {
    return *installed / platform::kInstalledPartsFolder / "quillmere-html-renderer";
  }
  return built_renderer;
}

Result<std::filesystem::path> native_html_renderer_program() {
  auto executable = from_platform(platform::running_executable_path());
  if (!executable) return std::unexpected(executable.error());
  return native_html_renderer_program_path(*executable, QUILLMERE_HTML_RENDERER_PATH);
}

Result<std::filesystem::path> generate_quicklook_thumbnail(const std::filesystem::path& temporary_folder,
                                                           const std::filesystem::path& input,
                                                           const NativeThumbnailRequest& request,
                                                           const std::filesystem::path& renderer,
                                                           std::chrono::milliseconds limit) {
  auto output = native_quicklook_thumbnail_output_path(temporary_folder, input);
  if (!output) return std::unexpected(output.error());
  const auto source_parent = path_parent(request.source);
  // The source's folder is passed separately because the input may be a copy lying in the
  // temporary folder.
  auto run = run_quicklook_thumbnail_command(
      {renderer.string(), input.string(), output->string(), std::to_string(request.size),
       source_parent ? source_parent->string() : std::string(".")},
      limit);
  if (!run) return std::unexpected(run.error());
  if (run->exit_status != 0) {
    return fail(ErrorKind::Other, "HTML preview failed: " + trimmed_line_ends(lossy_utf8(run->standard_error)));
  }
  // A zero exit status alone is not enough: the file must also read back as a valid picture before
  // it can enter the cache.
  if (!native_read_valid_cached_thumbnail(*output)) {
    return fail(ErrorKind::Other, "HTML renderer did not create a valid PNG");
  }
  std::error_code moved;
  // A rename does not cross file systems, so the temporary folder must be on the same one as the
  // output path; otherwise the error is returned.
  std::filesystem::rename(*output, request.output_path, moved);
  if (moved) return fail_code(moved);
  return request.output_path;
}

}  // namespace quillmere::native
