#pragma once
// The preview pane's state: its flags, the picture zoom, the one-entry
// caches of the text sample, the parsed Markdown and the archive summary,
// the PDF page state, and the background reads that fill the caches. The
// text size and the reading mode's list width are stored settings and live
// with the right pane (right_pane_state.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "native/preview_details/markdown_preview.h"
#include "native/preview_details/preview_file_reads.h"
#include "native/preview_details/preview_pane_rules.h"
#include "native/preview_details/preview_read_jobs.h"
#include "native/preview_details/styled_text_flow.h"

namespace quillmere::native {

// One file version and what was read of it; replaced on every miss.
template <class T>
struct NativePreviewFileCache {
  NativePreviewFileVersion version;
  T result;
};
using NativePreviewTextCache = NativePreviewFileCache<Result<NativeTextPreviewSample>>;
using NativeArchivePreviewCache = NativePreviewFileCache<Result<ArchivePreviewSummary>>;

// One block laid out at a width and a font size: its flow (text blocks) or
// its table cells (rows of flows, the header first), and its height.
struct NativeMarkdownBlockLayout {
  NativeFlowLayout flow;
  std::vector<std::vector<NativeFlowLayout>> cells;
  std::vector<float> row_heights;
  float height = 0;
};

struct NativeMarkdownPreviewCache {
  std::filesystem::path path;
  std::uint64_t text_hash = 0;
  NativeMarkdownPreviewDocument document;
  // The layout of every block for the width and size it was made at: made
  // again only when either changes, so a frame only draws.
  std::vector<NativeMarkdownBlockLayout> layouts;
  float layout_width = -1;
  float layout_font_size = -1;
};

// SipHash-1-3 with both keys zero over the bytes and one byte 0xFF: the
// Markdown cache's test that the sampled text is still the one parsed.
std::uint64_t native_markdown_text_hash(std::string_view text);

// The reads on background jobs, each end waking the window.
NativePreviewReadJobs native_preview_read_jobs_for_window();

struct NativePreviewPaneState {
  bool html_show_source = false;
  std::optional<std::filesystem::path> image_zoom_path;
  std::optional<float> image_zoom;  // none: fit

  std::optional<NativePreviewTextCache> text_cache;
  // The plain text view's layout, for the cached sample at a width and size.
  struct TextLayout {
    NativePreviewFileVersion version;
    float width = 0;
    float font_size = 0;
    NativeFlowLayout flow;
  };
  std::optional<TextLayout> text_layout;
  std::optional<NativeMarkdownPreviewCache> markdown_cache;
  std::optional<NativeArchivePreviewCache> archive_cache;
  std::optional<NativePreviewPdfPages> pdf_pages;
  // The last page count read, for the PDF version it belongs to.
  std::optional<std::pair<NativePreviewFileVersion, std::optional<std::size_t>>> pdf_page_count;
  // The archive whose complete listing was asked for by the header's copy
  // button: copied when its read ends.
  std::optional<NativePreviewFileVersion> awaited_listing;
  // The archive whose Extract All button was pressed: extracted once the
  // window is drawn.
  std::optional<std::filesystem::path> extract_requested;

  NativePreviewReadJobs reads = native_preview_read_jobs_for_window();

  // The cached sample of this version, if read.
  const Result<NativeTextPreviewSample>* text_sample(const NativePreviewFileVersion& version) const;
  const Result<ArchivePreviewSummary>* archive_summary(const NativePreviewFileVersion& version) const;
  // Puts a finished read into its cache; the complete listing of an awaited
  // archive is handed back for the clipboard.
  std::optional<Result<std::string>> accept_read(NativePreviewReadResult result);
};

}  // namespace quillmere::native
