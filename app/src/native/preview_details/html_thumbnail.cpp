#include "native/preview_details/html_thumbnail.h"

#include <algorithm>
#include <system_error>

#include "native/preview_details/thumbnail_files.h"
#include "native/preview_details/thumbnail_requests.h"
#include "paths/path_parts.h"
#include "platform/running_program.h"
#include "platform_result.h"
#include "text/utf8.h"

#ifndef QUILLMERE_HTML_RENDERER_PATH
#define QUILLMERE_HTML_RENDERER_PATH "quillmere-html-renderer"
#endif

namespace quillmere::native {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::size_t base_insertion_point(std::string_view page) {
  std::size_t start = 0;
  while (start < page.size() && is_ascii_space(page[start])) ++start;
  if (page.size() - start < 9 || !equals_ignoring_ascii_case(page.substr(start, 9), "<!doctype")) return 0;
  const auto close = page.find('>', start + 9);
  return close == std::string_view::npos ? 0 : close + 1;
}

std::string trimmed_line_ends(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::string native_html_base_href(const std::filesystem::path& folder) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string href = "file://";
  for (unsigned char byte : folder.native()) {
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '.' || byte == '/' || byte == '_' || byte == '~';
    if (kept) {
      href.push_back(static_cast<char>(byte));
    } else {
      href.push_back('%');
      href.push_back(hex[byte >> 4]);
      href.push_back(hex[byte & 0xf]);
    }
  }
  if (!href.ends_with('/')) href.push_back('/');
  return href;
}

std::optional<std::string> native_html_utf8_copy_text(std::string_view page, const std::filesystem::path& folder) {
  if (page.starts_with(byte_order_mark) || !is_valid_utf8(page)) return std::nullopt;
  const bool ascii = std::all_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::nullopt;

  std::string copy(byte_order_mark);
  copy.reserve(page.size() + 3 + 64);
  if (ascii_lower(page).find("<base") != std::string::npos) {
    copy.append(page);
    return copy;
  }
  const std::size_t point = base_insertion_point(page);
  copy.append(page.substr(0, point));
  copy.append("<base href=\"").append(native_html_base_href(folder)).append("\">");
  copy.append(page.substr(point));
  return copy;
}

Result<std::filesystem::path> native_prepare_html_input(const std::filesystem::path& source,
                                                        const std::filesystem::path& temporary_folder) {
  const auto parent = path_parent(source);
  const auto name = path_file_name_view(source);
  if (!parent || !name) return source;
  auto page = native_read_source_file(source);
  if (!page) return std::unexpected(page.error());
  auto copy = native_html_utf8_copy_text(*page, *parent);
  if (!copy) return source;
  const std::filesystem::path input = temporary_folder / native_fit_file_name(".zqm-utf8-", *name);
  if (auto written = native_write_cache_file(input, *copy); !written) return std::unexpected(written.error());
  return input;
}

std::filesystem::path native_html_renderer_program_path(const std::filesystem::path& executable,
                                                        const std::filesystem::path& built_renderer) {
  const auto folder = path_parent(executable);
  if (folder && path_file_name(*folder) == "MacOS") return *folder / "quillmere-html-renderer";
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
  auto run = run_quicklook_thumbnail_command(
      {renderer.string(), input.string(), output->string(), std::to_string(request.size),
       source_parent ? source_parent->string() : std::string(".")},
      limit);
  if (!run) return std::unexpected(run.error());
  if (run->exit_status != 0) {
    return fail(ErrorKind::Other, "HTML preview failed: " + trimmed_line_ends(lossy_utf8(run->standard_error)));
  }
  if (!native_read_valid_cached_thumbnail(*output)) {
    return fail(ErrorKind::Other, "HTML renderer did not create a valid PNG");
  }
  std::error_code moved;
  std::filesystem::rename(*output, request.output_path, moved);
  if (moved) return fail_code(moved);
  return request.output_path;
}

}  // namespace quillmere::native
