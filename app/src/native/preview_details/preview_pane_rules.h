#pragma once
// The preview pane's rules that need no frame: which preview an entry gets,
// the picture's size classes and zoom, the text size steps, the Markdown
// sizes, the archive table's widths, the PDF page state, the folder view's
// geometry and the widths of the expanded text reading mode. Sizes are
// points unless they say pixels.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "model/file_entry.h"

namespace quillmere::native {

// -- The choice of preview
enum class NativePreviewChoice : std::uint8_t {
  HandlersDisabled,
  HtmlPicture,
  Text,
  Archive,
  Picture,
  Folder,
  Unavailable,
  Waiting,  // the kind-Other text test has not read its sample yet
};

struct NativePreviewChoiceInputs {
  bool preview_handlers = true;
  bool html_show_source = false;
  bool text_by_kind_or_extension = false;  // native_text_preview_supported_for_entry
  // For a file of kind Other: whether its sample is text; none while unread.
  std::optional<bool> other_sample_is_text;
  bool is_html = false;
  bool extractable_archive = false;
  bool has_picture_request = false;  // a Preview request at 320 pixels
};
NativePreviewChoice native_preview_choice(const FileEntry& entry, const NativePreviewChoiceInputs& inputs);

// -- Pictures
// The pixel size class (320, 640, 1024, 2048) of an area at a screen scale.
std::uint32_t native_preview_requested_size(float area_width, float area_height, float pixels_per_point);
// The scale that fits a w x h pixel picture into the area (may enlarge).
float native_preview_fit_scale(float picture_width, float picture_height, float area_width, float area_height);
enum class NativePreviewZoomButton : std::uint8_t { ZoomOut, ActualPixels, ZoomIn };
// The zoom after a button, limited to 0.1 ... 8.
float native_preview_zoom_after(NativePreviewZoomButton button, std::optional<float> zoom, float pixels_per_point,
                                float fit);

// -- Text
inline constexpr float native_preview_text_default_size = 12;
// A- and A+: one point from the size (12 when it is not a positive finite
// number), limited to 11 ... 32.
float native_preview_text_size_step(float size, int direction);
// The shortest decimal form of the size followed by " pt".
std::string native_preview_text_size_label(float size);

// -- Markdown
float native_markdown_heading_size(float font, int level);
// The table's scroll height: the header and up to eleven rows.
float native_markdown_table_max_height(float font, std::size_t rows, float available_height);

// -- Archive table
inline constexpr float native_archive_table_type_width = 72;
inline constexpr float native_archive_table_size_width = 140;
float native_archive_table_width(float available_width);

// -- PDF pages: the page count of the selected PDF and the page shown.
struct NativePreviewPdfPages {
  std::filesystem::path path;
  std::optional<FileTime> modified;
  std::optional<std::size_t> page_count;  // none: does not open, is locked, or not read yet
  std::size_t current_page = 0;
};
bool native_path_is_pdf(const std::filesystem::path& path);
// Follows the entry: a different path or time starts again at the first
// page with the count `count_for` gives (read on a job: none until known).
// Gives (page, count) for a PDF of more than one page.
std::optional<std::pair<std::size_t, std::size_t>> native_sync_preview_pdf_pages(
    std::optional<NativePreviewPdfPages>& state, const FileEntry& entry, std::optional<std::size_t> known_count);

// -- The split between the preview and the information under it
struct NativePreviewDetailsSplit {
  float preview_height = 0;
  float min_height = 0;  // the splitter's range
  float max_height = 0;
};
// For an area `area_height` high with a splitter `thickness` thick: the
// stored height (260 when not a positive finite number) within 120 points
// of either end; in an area of 240 points or less, halves that do not move.
NativePreviewDetailsSplit native_preview_details_split(float area_height, float thickness, float stored_height);

// -- Folder view
struct NativeFolderPreviewGeometry {
  float icon_edge = 0;
  float top_space = 0;
};
NativeFolderPreviewGeometry native_folder_preview_geometry(float available_width, float available_height,
                                                           std::size_t summary_lines);

// -- The expanded text reading mode
float native_expanded_text_preview_max_list_width(float body_width);
float native_expanded_text_preview_default_list_width(float body_width);
// The list's width from the stored one (ignored unless positive and finite).
float native_expanded_text_preview_list_width(std::optional<float> stored, float body_width);
float native_expanded_text_preview_information_height(float viewer_height);
struct NativeExpandedListRowMetrics {
  float height = 24;
  float gap = 4;
};
NativeExpandedListRowMetrics native_expanded_text_preview_row_metrics(float text_scale, bool compact);
// A dragged width is stored only when it is a positive finite number.
bool native_expanded_text_preview_width_storable(float width);

}  // namespace quillmere::native
