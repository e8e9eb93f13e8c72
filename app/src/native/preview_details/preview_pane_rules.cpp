/*
 * Arithmetic and choices whose results follow from their arguments alone; only
 * native_sync_preview_pdf_pages changes anything, the page state its caller owns. Several
 * functions settle NaN, zero or negative sizes before they scale or clamp. For the reading mode,
 * the stored list width, or else the default, is held under the maximum for the body.
 */
#include "native/preview_details/preview_pane_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "text/utf8.h"

namespace quillmere::native {

namespace {

bool positive_finite(float value) { return std::isfinite(value) && value > 0; }

}  // namespace

// The first matching rule wins, so the order settles overlaps: a folder with a picture request
// gets Picture, not Folder, and text by kind or extension does not wait for a sample.
NativePreviewChoice native_preview_choice(const FileEntry& entry, const NativePreviewChoiceInputs& inputs) {
  if (!inputs.preview_handlers) return NativePreviewChoice::HandlersDisabled;
  const bool other_file = !entry.is_dir && entry.kind == FileKind::Other;
  if (inputs.text_by_kind_or_extension || (other_file && inputs.other_sample_is_text.value_or(false))) {
    if (!inputs.html_show_source && inputs.is_html) return NativePreviewChoice::HtmlPicture;
    return NativePreviewChoice::Text;
  }
  // An unread sample stops here; falling through would show Picture or Unavailable for a file that
  // may turn out to be text.
  if (other_file && !inputs.other_sample_is_text) return NativePreviewChoice::Waiting;
  if (!entry.is_dir && entry.kind == FileKind::Archive && inputs.extractable_archive) {
    return NativePreviewChoice::Archive;
  }
  if (inputs.has_picture_request) return NativePreviewChoice::Picture;
  if (entry.is_dir) return NativePreviewChoice::Folder;
  return NativePreviewChoice::Unavailable;
}

std::uint32_t native_preview_requested_size(float area_width, float area_height, float pixels_per_point) {
  const float pixels = std::max({area_width, area_height, 0.0f}) * std::max(pixels_per_point, 1.0f);
  // Negated so that a NaN size also gets the smallest class. An area of 300 x 200 points at scale
  // 2 has 600 pixels on its longer side and gets 640.
  if (!(pixels > 320)) return 320;
  if (pixels <= 640) return 640;
  if (pixels <= 1024) return 1024;
  return 2048;
}

float native_preview_fit_scale(float picture_width, float picture_height, float area_width, float area_height) {
  if (!(picture_width > 0) || !(picture_height > 0)) return 1;
  // The smaller ratio keeps the whole picture inside: 400 x 200 into 200 x 200 gives 0.5, not 1.
  return std::min(area_width / picture_width, area_height / picture_height);
}

float native_preview_zoom_after(NativePreviewZoomButton button, std::optional<float> zoom, float pixels_per_point,
                                float fit) {
  float next = 1;
  switch (button) {
    case NativePreviewZoomButton::ZoomIn:
      next = zoom.value_or(1.0f) * 1.25f;
      break;
    case NativePreviewZoomButton::ZoomOut:
      next = zoom.value_or(1.0f) * 0.8f;
      break;
    case NativePreviewZoomButton::ActualPixels:
      // Dividing by the fit makes the zoom relative to the fit scale: at 2 pixels per point and a
      // fit of 0.5 the result is 1.
      next = 1.0f / std::max(pixels_per_point, 1.0f) / fit;
      break;
  }
  // std::clamp would hand a NaN back unchanged.
  if (std::isnan(next)) next = 1;
  return std::clamp(next, 0.1f, 8.0f);
}

float native_preview_text_size_step(float size, int direction) {
  const float base = positive_finite(size) ? size : native_preview_text_default_size;
  return std::clamp(base + static_cast<float>(direction), 11.0f, 32.0f);
}

std::string native_preview_text_size_label(float size) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, size);
  if (error != std::errc()) return "12 pt";
  return std::string(buffer, end) + " pt";
}

float native_markdown_heading_size(float font, int level) {
  // At font 12, level 1 gives 12 + 1.4 * 6 = 20.4 and level 6 gives 13.4.
  return std::min(font + 1.4f * static_cast<float>(7 - level), 32.0f);
}

float native_markdown_table_max_height(float font, std::size_t rows, float available_height) {
  const float row = std::max(font + 10, 24.0f);
  // At font 12, three rows need 24 * 4 + 30 = 126 and twenty need 24 * 12 + 30 = 318. The rows are
  // limited before the header is added, so the count cannot wrap.
  return std::min(row * static_cast<float>(std::min<std::size_t>(rows, 11) + 1) + 30,
                  std::max(available_height, 120.0f));
}

float native_archive_table_width(float available_width) {
  if (std::isnan(available_width)) return 420;
  return std::clamp(available_width, 420.0f, 760.0f);
}

bool native_path_is_pdf(const std::filesystem::path& path) {
  const std::string extension = path.extension().native();
  return is_valid_utf8(extension) && ascii_lower(extension) == ".pdf";
}

std::optional<std::pair<std::size_t, std::size_t>> native_sync_preview_pdf_pages(
    std::optional<NativePreviewPdfPages>& state, const FileEntry& entry, std::optional<std::size_t> known_count) {
  if (entry.is_dir) return std::nullopt;
  const std::filesystem::path path = entry.path();
  if (!native_path_is_pdf(path)) return std::nullopt;
  const bool current = state && state->path.native() == path.native() && state->modified == entry.modified;
  if (!current) {
    state = NativePreviewPdfPages{path, entry.modified, known_count, 0};
  } else if (!state->page_count && known_count) {
    // A count that arrives later is filled in without going back to the first page.
    state->page_count = known_count;
  }
  if (!state->page_count || *state->page_count <= 1) return std::nullopt;
  const std::size_t count = *state->page_count;
  // Only the returned page is limited, the stored one stays. The count is at least 2 here, so
  // count - 1 cannot wrap.
  return std::pair(std::min(state->current_page, count - 1), count);
}

NativePreviewDetailsSplit native_preview_details_split(float area_height, float thickness, float stored_height) {
  const float content = std::min(std::max(area_height - thickness, 0.0f), std::max(area_height, 0.0f));
  constexpr float kEdge = 120;
  if (!(content > 2 * kEdge)) return {content / 2, content / 2, content / 2};
  const float wanted = positive_finite(stored_height) ? stored_height : 260;
  // An area of 500 with a thickness of 10 leaves 490, so the range is 120 to 370. The test above
  // keeps the bounds in order, as std::clamp requires.
  return {std::clamp(wanted, kEdge, content - kEdge), kEdge, content - kEdge};
}

NativeFolderPreviewGeometry native_folder_preview_geometry(float available_width, float available_height,
                                                           std::size_t summary_lines) {
  NativeFolderPreviewGeometry geometry;
  geometry.icon_edge = std::clamp(std::min(available_width, available_height) / 2, 48.0f, 128.0f);
  // Two summary lines under an icon of 128 take 128 + 12 + 3 * 22 = 206; a height of 300 then
  // leaves 47 above.
  const float content = geometry.icon_edge + 12 + static_cast<float>(summary_lines + 1) * 22;
  const float space = std::max((available_height - content) / 2, 8.0f);
  geometry.top_space = std::round(space * 32) / 32;
  return geometry;
}

float native_expanded_text_preview_max_list_width(float body_width) {
  if (!std::isfinite(body_width) || body_width <= 0) return 360;
  // The floor of 160 comes last so that the bounds in native_expanded_text_preview_list_width
  // cannot cross: a body of 400 gives 80, raised to 160.
  return std::max(std::min(body_width - 320, 420.0f), 160.0f);
}

float native_expanded_text_preview_default_list_width(float body_width) {
  if (!std::isfinite(body_width) || body_width <= 0) return 180;
  return std::clamp(0.22f * body_width, 180.0f, 220.0f);
}

float native_expanded_text_preview_list_width(std::optional<float> stored, float body_width) {
  const float wanted = stored && positive_finite(*stored) ? *stored : native_expanded_text_preview_default_list_width(body_width);
  const float width = std::clamp(wanted, 160.0f, native_expanded_text_preview_max_list_width(body_width));
  return std::min(width, std::max(body_width, 0.0f));
}

float native_expanded_text_preview_information_height(float viewer_height) {
  if (!std::isfinite(viewer_height) || viewer_height <= 0) return 56;
  return std::clamp(0.11f * viewer_height, 56.0f, 88.0f);
}

NativeExpandedListRowMetrics native_expanded_text_preview_row_metrics(float text_scale, bool compact) {
  NativeExpandedListRowMetrics metrics{compact ? 22.0f : 24.0f, compact ? 3.0f : 4.0f};
  // Within one float step of 1 the base sizes stay; otherwise a scale just above 1 would round 24
  // up to 25.
  if (std::abs(text_scale - 1) > std::ldexp(1.0f, -23)) {
    metrics.height = std::ceil(text_scale * metrics.height);
    // The gap never shrinks: scale 0.8 in compact rows lowers the height to 18 but keeps the gap
    // at 3.
    metrics.gap = std::max(std::ceil(text_scale * metrics.gap), metrics.gap);
  }
  return metrics;
}

bool native_expanded_text_preview_width_storable(float width) { return positive_finite(width); }

}  // namespace quillmere::native
