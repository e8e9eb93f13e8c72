// The preview pane's body: which preview the selected entry gets, and each
// kind drawn. File content is never read here: the reads run on background
// jobs (preview_details/preview_read_jobs.h) and the frame draws what their
// one-entry caches hold, or the "being prepared" message meanwhile.
//   [SECTION] Drawing helpers: faces, sizes, styled flows
//   [SECTION] Reads and the choice of preview
//   [SECTION] Messages
//   [SECTION] Text and its controls
//   [SECTION] Markdown
//   [SECTION] Archives
//   [SECTION] PDF pages and the header's controls
// Pictures and folders are drawn by preview_pictures_render.cpp.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "native/app/native_quillmere_app.h"
#include "native/app_state/native_quillmere_state.h"
#include "native/dialogs/dialog_frame.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/preview_details/thumbnail_requests.h"
#include "native/theme/text_size_scope.h"
#include "native/theme/visuals.h"
#include "native/toolbar/widget_response.h"
#include "shell/text_drawing.h"
#include "shell/window_fonts.h"

namespace quillmere::native {

// [SECTION] Drawing helpers: faces, sizes, styled flows
namespace {

using Style = NativeMarkdownInlineStyle;

// These distances are plain pixels: unlike font sizes they do not pass through font_pixels, so
// they stay the same when the text scale grows. layout_block adds them into the heights and the
// drawing code uses them again for positions, so a change must suit both.
constexpr float kMarkdownBlockSpace = 4;
constexpr float kMarkdownTableSpace = 6;
constexpr float kPrefixGap = 6;
constexpr float kCodeMarginX = 8;
constexpr float kCodeMarginY = 6;
constexpr float kTableRowGap = 6;
constexpr float kArchiveCellInset = 6;
constexpr float kArchiveFrameMargin = 12;
const ImU32 kLinkColor = IM_COL32(0, 95, 184, 255);

// Packs the clip rectangle as x and y for the top left corner, z and w for the bottom right. The
// visibility tests below therefore compare against clip.y for the top edge and clip.w for the
// bottom.
ImVec4 clip_of(ImDrawList& draw) {
  const ImVec2 min = draw.GetClipRectMin();
  const ImVec2 max = draw.GetClipRectMax();
  return ImVec4(min.x, min.y, max.x, max.y);
}

// Link, strikethrough and plain text take the default branch and get the regular face; draw_flow
// adds their colour or line. A face that was not loaded falls back to the regular one, and that
// one to the toolkit's current font.
ImFont* face_for(Style style) {
  const shell::InterfaceFonts& fonts = shell::interface_fonts();
  ImFont* face = nullptr;
  switch (style) {
    case Style::Bold:
      face = fonts.bold;
      break;
    case Style::Emphasis:
      face = fonts.italic;
      break;
    case Style::Code:
      face = fonts.monospace;
      break;
    default:
      break;
  }
  if (face == nullptr) face = fonts.regular;
  return face != nullptr ? face : ImGui::GetFont();
}

// Points of the design to the toolkit's font pixels (the text scale).
float font_pixels(float points) { return points * native_current_effective_text_scale(); }
// Rounded up so that lines step by whole pixels: 12 pixels give 15.6, so 16.
float line_height_for(float pixels) { return std::ceil(pixels * 1.3f); }

// The italic and monospace faces hold Latin letters only: a character they
// lack is drawn with the regular face (merged with the CJK one). Calls `draw`
// with each stretch of text and the face that draws it.
template <class Draw>
void for_each_face_span(ImFont* face, std::string_view text, Draw&& draw) {
  const shell::InterfaceFonts& fonts = shell::interface_fonts();
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // The short way out: pure ASCII needs no fallback, and the regular and bold faces draw whatever
  // they are given. Empty text also lands here, so `draw` is then called once with an empty
  // stretch.
  if (ascii || fonts.regular == nullptr || face == fonts.regular || face == fonts.bold) {
    draw(face, text);
    return;
  }
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  const char* span = at;
  ImFont* span_face = nullptr;
  while (at < end) {
    unsigned int c = 0;
    // At least one byte is consumed whatever the decoder returns, so the loop ends on malformed
    // text too.
    const int length = std::max(ImTextCharFromUtf8(&c, at, end), 1);
    // ASCII stays in the asked face without a glyph lookup. Take "ab", two Hangul letters and "c"
    // in a monospace face without Hangul: `draw` is called three times, with the monospace face,
    // the regular one and the monospace one again.
    ImFont* chosen = c < 0x80 || face->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr ? face : fonts.regular;
    // span_face is null before the first character, which keeps an empty stretch from being sent
    // ahead of the text.
    if (span_face != nullptr && chosen != span_face) {
      draw(span_face, std::string_view(span, static_cast<std::size_t>(at - span)));
      span = at;
    }
    span_face = chosen;
    at += length;
  }
  // The loop sends a stretch only when the face changes, so the last one is still owed here.
  if (span_face != nullptr && span < end) draw(span_face, std::string_view(span, static_cast<std::size_t>(end - span)));
}

// Measures through the same split into faces that add_text draws with. Were the two to differ,
// wrapped pieces would overlap or leave gaps, and link underlines would miss the end of their
// text.
float text_width(ImFont* face, float pixels, std::string_view text) {
  float width = 0;
  for_each_face_span(face, text, [&](ImFont* span_face, std::string_view span) {
    width += span_face->CalcTextSizeA(pixels, FLT_MAX, 0, span.data(), span.data() + span.size()).x;
  });
  return width;
}

// Draws text in its face from begin and end pointers (never through a
// format string, so "%" and NUL bytes stay text).
void add_text(ImDrawList& draw, ImFont* face, float pixels, ImVec2 at, ImU32 color, std::string_view text) {
  for_each_face_span(face, text, [&](ImFont* span_face, std::string_view span) {
    shell::draw_text(draw, span_face, pixels, at, color, span.data(), span.data() + span.size());
    // `at` is this function's own copy. Moving it by the width just drawn starts the next stretch
    // where this one ended.
    at.x += span_face->CalcTextSizeA(pixels, FLT_MAX, 0, span.data(), span.data() + span.size()).x;
  });
}

// The callback the flow layout measures with. It holds the pixel size by value, so it stays usable
// after this function returns, and it picks the face per style, so one line can mix bold, code and
// plain text.
NativeFlowMeasure measure_at(float pixels) {
  return [pixels](Style style, std::string_view text) { return text_width(face_for(style), pixels, text); };
}

// One run for each segment, in the same order. Laid-out pieces refer to runs by index, so the list
// built for drawing has to match the one built for layout.
std::vector<NativeStyledRun> runs_of(const NativeMarkdownInlineSegments& segments) {
  std::vector<NativeStyledRun> runs;
  runs.reserve(segments.size());
  for (const auto& segment : segments) runs.push_back({segment.text, segment.style});
  return runs;
}

NativeFlowLayout layout_runs(const std::vector<NativeStyledRun>& runs, float width, float pixels) {
  return native_layout_styled_runs(runs, width, line_height_for(pixels), measure_at(pixels));
}

// Draws the laid-out pieces, skipping the lines outside the clip rectangle.
void draw_flow(ImDrawList& draw, const NativeFlowLayout& flow, const std::vector<NativeStyledRun>& runs,
               ImVec2 origin, float pixels, ImU32 text_color) {
  const ImVec4 clip = clip_of(draw);
  const float line = line_height_for(pixels);
  for (const NativeFlowPiece& piece : flow.pieces) {
    const float y = origin.y + piece.y;
    if (y + line < clip.y) continue;
    // Leaving the loop here depends on the pieces being ordered from top to bottom; a piece above
    // the clip is merely skipped, since later ones may still show.
    if (y > clip.w) break;
    // A piece holds no text, just a run index and byte offsets. `runs` must therefore be the same
    // list the flow was laid out from, or these offsets point into the wrong text.
    const NativeStyledRun& run = runs[piece.run];
    const char* begin = run.text.data() + piece.begin;
    const char* end = run.text.data() + piece.end;
    // Centres the glyphs in the taller line: 20 pixel text in a 26 pixel line starts 3 pixels
    // down.
    const ImVec2 at(origin.x + piece.x, y + (line - pixels) / 2);
    const ImU32 color = run.style == Style::Link ? kLinkColor : text_color;
    add_text(draw, face_for(run.style), pixels, at, color, std::string_view(begin, static_cast<std::size_t>(end - begin)));
    if (run.style == Style::Link) {
      draw.AddLine(ImVec2(at.x, at.y + pixels), ImVec2(at.x + piece.width, at.y + pixels), color, 1);
    } else if (run.style == Style::Strikethrough) {
      // A little below the middle of the glyph box: for 20 pixel text the line runs 11 pixels
      // under its top.
      const float middle = at.y + pixels * 0.55f;
      draw.AddLine(ImVec2(at.x, middle), ImVec2(at.x + piece.width, middle), color, 1);
    }
  }
}

// Allocates the flow's rectangle at the cursor and draws it when visible.
void show_flow(const NativeFlowLayout& flow, const std::vector<NativeStyledRun>& runs, float pixels,
               ImU32 text_color, float min_height = 0) {
  // The origin is read first because Dummy moves the cursor. Dummy in turn has to come before
  // IsItemVisible, which asks about the last item. The size is reserved even when nothing is
  // drawn, so scrolling keeps its full range.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(std::max(flow.width, 1.0f), std::max(flow.height, min_height)));
  if (ImGui::IsItemVisible()) draw_flow(*ImGui::GetWindowDrawList(), flow, runs, origin, pixels, text_color);
}

ImU32 text_color() { return ImGui::GetColorU32(ImGuiCol_Text); }
ImU32 weak_color() { return ImGui::GetColorU32(ImGuiCol_TextDisabled); }

// A label from begin and end pointers, wrapped at the region's width.
void wrapped_label(std::string_view text) {
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

void weak_label(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  wrapped_label(text);
  ImGui::PopStyleColor();
}

// Compares the spelling alone, without touching the disk: "a/./b" equals "a/b", while a symbolic
// link and its target count as different.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a.lexically_normal() == b.lexically_normal();
}

// The prefix of list items, tasks and quotes, in the face its style draws.
struct BlockPrefix {
  std::string text;
  Style style = Style::Plain;
  // Draws the prefix in the disabled text colour; of the prefixes below, the quote bar is the one
  // that sets it.
  bool weak = false;
};

// Returns nothing for kinds without a prefix. layout_block and show_markdown_preview dereference
// the result unchecked in their shared case for tasks, bullets, numbers and quotes, so a kind
// added to that case needs a prefix here as well.
std::optional<BlockPrefix> block_prefix(const NativeMarkdownPreviewBlock& block) {
  switch (block.kind) {
    case NativeMarkdownBlockKind::Task:
      // The code style gives both boxes the monospace face, so done and open tasks indent their
      // text equally.
      return BlockPrefix{block.done ? "[x]" : "[ ]", Style::Code, false};
    case NativeMarkdownBlockKind::Bullet:
      return BlockPrefix{"\xE2\x80\xA2", Style::Plain, false};
    case NativeMarkdownBlockKind::Numbered:
      // The indent is measured from this text, so an item numbered "10." starts further right than
      // one numbered "9.".
      return BlockPrefix{std::to_string(block.number) + ".", Style::Plain, false};
    case NativeMarkdownBlockKind::Quote:
      return BlockPrefix{"|", Style::Plain, true};
    default:
      return std::nullopt;
  }
}

// The heading is one bold run made from block.text, not from the inline segments. Layout and
// drawing both call this, which keeps their run indexes in step.
std::vector<NativeStyledRun> heading_runs(const NativeMarkdownPreviewBlock& block) {
  return {NativeStyledRun{block.text, Style::Bold}};
}

// Used by layout and drawing alike, so the piece offsets refer to block.code in both.
std::vector<NativeStyledRun> code_runs(const NativeMarkdownPreviewBlock& block) {
  return {NativeStyledRun{block.code, Style::Code}};
}

// The frame of code blocks and tables: the inactive widgets' fill and the
// non-interactive border, square corners.
void paint_code_frame(ImDrawList& draw, ImVec2 min, ImVec2 max) {
  draw.AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg));
  draw.AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border));
}

// The width left for columns: 400 gives 374, and a very narrow pane still gives 1. The cached cell
// layouts and show_markdown_table both go through it, so their columns come out equally wide.
float table_layout_width(float width) { return std::max(std::max(width, 1.0f) - 26, 1.0f); }

// The measuring half of the Markdown preview: it wraps one block at the given width and works out
// the height it takes, and show_markdown_preview draws from that result later. Each case has a
// counterpart in the drawing switch there; indents, margins and font sizes must agree between the
// two, or text runs out of its frame or over the next block.
NativeMarkdownBlockLayout layout_block(const NativeMarkdownPreviewDocument& document, std::size_t index, float width,
                                       float font) {
  const NativeMarkdownPreviewBlock& block = document.blocks[index];
  const float pixels = font_pixels(font);
  NativeMarkdownBlockLayout layout;
  switch (block.kind) {
    case NativeMarkdownBlockKind::Heading: {
      const float heading = font_pixels(native_markdown_heading_size(font, block.level));
      layout.flow = layout_runs(heading_runs(block), width, heading);
      // A heading with no text still takes one line.
      layout.height = std::max(layout.flow.height, line_height_for(heading)) + kMarkdownBlockSpace;
      break;
    }
    case NativeMarkdownBlockKind::Paragraph:
      layout.flow = layout_runs(runs_of(document.block_segments[index]), width, pixels);
      layout.height = layout.flow.height + kMarkdownBlockSpace;
      break;
    case NativeMarkdownBlockKind::Task:
    case NativeMarkdownBlockKind::Bullet:
    case NativeMarkdownBlockKind::Numbered:
    case NativeMarkdownBlockKind::Quote: {
      const BlockPrefix prefix = *block_prefix(block);
      const float indent = text_width(face_for(prefix.style), pixels, prefix.text) + kPrefixGap;
      // The text is wrapped in what the prefix leaves over, and drawn shifted right by the same
      // indent, so continuation lines start under the text rather than under the prefix.
      layout.flow = layout_runs(runs_of(document.block_segments[index]), width - indent, pixels);
      // No block space is added here, so the items of a list sit close together.
      layout.height = std::max(layout.flow.height, line_height_for(pixels));
      break;
    }
    case NativeMarkdownBlockKind::Code: {
      layout.flow = layout_runs(code_runs(block), width - 2 * kCodeMarginX, pixels);
      // The language name gets its own line, one point smaller than the text but at least 10: a
      // font of 12 gives 11. Without a language no line is reserved.
      const float language = block.language ? line_height_for(font_pixels(std::max(font - 1, 10.0f))) : 0;
      // With no language and a flow 48 high this is 12 + 0 + 48 + 4 = 64. The last 4 lie below the
      // frame, which therefore ends at 60.
      layout.height = 2 * kCodeMarginY + language + layout.flow.height + kMarkdownBlockSpace;
      break;
    }
    case NativeMarkdownBlockKind::Rule:
      // This reads the real item spacing, because show_markdown_preview lays blocks out before it
      // sets the spacing to zero for drawing.
      layout.height = ImGui::GetStyle().ItemSpacing.y + 1;
      break;
    case NativeMarkdownBlockKind::Table: {
      const NativeMarkdownTableLayout columns =
          native_markdown_table_layout(block.header, block.rows, table_layout_width(width));
      const std::size_t count = columns.column_widths.size();
      // The first column's width serves for each column, here and when the table is drawn. A table
      // without columns gets 1, though no cell then uses it.
      const float column = count > 0 ? columns.column_widths.front() : 1;
      // cells[0] is the header and cells[r + 1] is block.rows[r]; row_heights runs parallel to it.
      // The reference must not be used once the loop below grows `cells`, as that may move the
      // elements.
      auto& header = layout.cells.emplace_back();
      float header_height = line_height_for(pixels);
      for (std::size_t c = 0; c < count; ++c) {
        std::vector<NativeStyledRun> runs;
        if (c < block.header.size()) runs.push_back({block.header[c], Style::Bold});
        header.push_back(layout_runs(runs, column, pixels));
        header_height = std::max(header_height, header.back().height);
      }
      layout.row_heights.push_back(header_height);
      for (std::size_t r = 0; r < block.rows.size(); ++r) {
        auto& row = layout.cells.emplace_back();
        float row_height = line_height_for(pixels);
        for (std::size_t c = 0; c < count; ++c) {
          std::vector<NativeStyledRun> runs;
          // A row shorter than the table gets empty cells, so it still has `count` of them; cells
          // beyond `count` are not laid out. The header is treated the same way.
          if (c < block.rows[r].size()) runs = runs_of(document.table_cell_segments[index][r][c]);
          row.push_back(layout_runs(runs, column, pixels));
          row_height = std::max(row_height, row.back().height);
        }
        layout.row_heights.push_back(row_height);
      }
      float content = 0;
      // Each row brings a gap after it. A header and two rows, 16 high each, make 3 * (16 + 6) =
      // 66, and the margins below bring the frame to 78. The note about omitted rows adds its own
      // line and 4 more pixels.
      for (const float height : layout.row_heights) content += height + kTableRowGap;
      if (block.omitted_rows > 0) content += 4 + line_height_for(font_pixels(std::max(font - 1, 10.0f)));
      layout.height = content + 2 * kCodeMarginY;  // the frame's content; the scroll area caps what shows
      break;
    }
  }
  return layout;
}

}  // namespace

// [SECTION] Reads and the choice of preview

void NativeQuillmereApp::take_preview_reads() {
  // Takes in whatever has finished, so several reads that end between two frames are handled in
  // one go.
  while (auto result = preview_pane.reads.take_result()) {
    const std::filesystem::path path = result->key.version.path;
    // The result is moved away here and must not be used afterwards. Three answers come back:
    // nothing, when there is no listing to copy; an error, which goes to the status message; or
    // the listing's text, which goes to the clipboard.
    std::optional<Result<std::string>> listing = preview_pane.accept_read(std::move(*result));
    if (!listing) continue;
    if (!*listing) {
      status.error_message = listing->error().display_text();
      continue;
    }
    copy_archive_preview_text(**listing);
  }
}

// Gives the version that the pane's caches and read requests are keyed by. `error` may be null,
// and it is written only when the metadata read fails; on a network volume it is left alone.
std::optional<NativePreviewFileVersion> NativeQuillmereApp::preview_file_version(const FileEntry& entry,
                                                                                 std::string* error) {
  const std::filesystem::path path = entry.path();
  // A hung network mount would hang the frame in the metadata read: the
  // listed size and time stand in there.
  if (native_path_is_on_network_volume(path)) return native_preview_listed_version(entry);
  auto version = native_preview_file_version(path);
  if (!version) {
    if (error != nullptr) *error = version.error().display_text();
    return std::nullopt;
  }
  return std::move(*version);
}

// Has three outcomes that callers must tell apart. A pointer means the read is done, though the
// Result behind it may hold an error. Null with `error` filled means the metadata could not be
// read. Null with `error` still empty means the read is under way, so `error` has to be empty when
// passed in.
const Result<NativeTextPreviewSample>* NativeQuillmereApp::preview_text_sample(const FileEntry& entry,
                                                                               std::string& error) {
  const std::optional<NativePreviewFileVersion> version = preview_file_version(entry, &error);
  if (!version) return nullptr;
  if (const auto* sample = preview_pane.text_sample(*version)) return sample;
  // Until the sample arrives, each frame that asks for it comes through here and makes the same
  // request again.
  preview_pane.reads.request({NativePreviewReadKind::TextSample, *version});
  return nullptr;
}

void NativeQuillmereApp::show_entry_preview_thumbnail(const FileEntry& entry) {
  // Finished reads are taken in before anything is looked up, so a sample that has just arrived
  // counts in this frame's choice.
  take_preview_reads();
  NativePreviewChoiceInputs inputs;
  inputs.preview_handlers = folder_options.folder_options_view.preview_handlers;
  inputs.html_show_source = preview_pane.html_show_source;
  inputs.text_by_kind_or_extension = native_text_preview_supported_for_entry(entry);
  const std::filesystem::path path = entry.path();
  std::string sample_error;
  // A content sample is asked for only when neither the kind nor the extension settles the matter,
  // which spares folders and known kinds the background read.
  if (inputs.preview_handlers && !inputs.text_by_kind_or_extension && !entry.is_dir &&
      entry.kind == FileKind::Other) {
    const auto* sample = preview_text_sample(entry, sample_error);
    if (sample != nullptr) {
      inputs.other_sample_is_text = *sample && (*sample)->is_text;
    } else if (!sample_error.empty()) {
      // A file whose metadata cannot be read counts as not being text. While the read is still
      // pending, neither branch runs and the input keeps its initial value.
      inputs.other_sample_is_text = false;
    }
  }
  inputs.is_html = !entry.is_dir && native_path_is_html(path);
  inputs.extractable_archive = !entry.is_dir && native_is_extractable_archive_path(path);
  const std::optional<NativeThumbnailRequest> picture =
      native_preview_thumbnail_request_for_entry_at_size(entry, thumbnails.root(), 320);
  inputs.has_picture_request = picture.has_value();
  switch (native_preview_choice(entry, inputs)) {
    case NativePreviewChoice::HandlersDisabled:
      show_centered_preview_message(native_text("preview.handlers_disabled"));
      return;
    case NativePreviewChoice::Waiting:
      // Despite its name, this key is the message for a read still in progress; the text and
      // archive previews use it the same way.
      show_centered_preview_message(native_text("preview.thumbnail_unavailable"));
      return;
    case NativePreviewChoice::Text:
      show_text_preview(entry);
      return;
    case NativePreviewChoice::Archive:
      show_archive_preview(entry);
      return;
    case NativePreviewChoice::HtmlPicture:
      if (const auto page = native_html_preview_request_for_entry_at_size(entry, thumbnails.root(), 320)) {
        show_image_preview(entry, *page);
      } else {
        // Where no picture request can be made for the page, its source is shown instead.
        show_text_preview(entry);
      }
      return;
    case NativePreviewChoice::Picture:
      // The dereference depends on native_preview_choice answering Picture only when
      // has_picture_request was set.
      show_image_preview(entry, *picture);
      return;
    case NativePreviewChoice::Folder:
      show_folder_preview(entry);
      return;
    case NativePreviewChoice::Unavailable:
      show_centered_preview_message(native_text("preview.unavailable"));
      return;
  }
}

// [SECTION] Messages

void NativeQuillmereApp::show_centered_preview_message(const std::string& text) {
  const float width = ImGui::GetContentRegionAvail().x;
  // The width of the widest line once the text is wrapped to the region. The text is centred as
  // one block of that width, so its wrapped lines share a left edge.
  const float text_width_points = ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, width).x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((width - text_width_points) / 2, 0.0f));
  // The wrap position counts from the window's left, so it is taken after the cursor has moved.
  // Text 100 wide in a region of 300 starts 100 in and wraps at 201; the extra pixel keeps
  // rounding from breaking the last word onto a new line.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::min(text_width_points, std::max(width, 1.0f)) + 1);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

void NativeQuillmereApp::show_preview_empty_selection_message() {
  ImGui::Dummy(ImVec2(0, 7));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 16);
  // Setting the cursor's X moves just the next item. The group makes that X the left edge for what
  // follows, so the title and the body are both indented.
  ImGui::BeginGroup();
  {
    // The size and face last until the closing brace, so the body below starts from the normal
    // text again.
    NativeTextSizeScope title(17, shell::interface_fonts().bold);
    ImGui::TextUnformatted(native_text("common.no_selected_item").c_str());
  }
  ImGui::Dummy(ImVec2(0, 2));
  {
    NativeTextSizeScope body(12.5f);
    weak_label(native_text("preview.empty.body"));
  }
  ImGui::EndGroup();
}

// [SECTION] Text and its controls

bool NativeQuillmereApp::selected_entry_supports_expanded_text_preview() {
  if (!right_pane.preview_pane_shown() || !folder_options.folder_options_view.preview_handlers) return false;
  const std::optional<FileEntry> entry = selected_entry();
  if (!entry) return false;
  if (native_text_preview_supported_for_entry(*entry)) return true;
  if (entry->is_dir || entry->kind != FileKind::Other) return false;
  // The reason for a failure is not shown here. A failed read and a pending one both answer no, so
  // asking for the large view before the sample has arrived leaves it off.
  std::string error;
  const auto* sample = preview_text_sample(*entry, error);
  return sample != nullptr && *sample && (*sample)->is_text;
}

// Drawn in one of two places: in the pane's header while the text is small, and by
// show_text_preview_toolbar once it is expanded. show_preview_header_controls works out the row's
// width from the same labels, so a control added or renamed here must be changed there too.
void NativeQuillmereApp::show_text_preview_controls() {
  if (layout.expanded_text_preview && right_pane.preview_pane_shown()) {
    if (ImGui::Button("\xEC\xA4\x84\xEC\x9D\xB4\xEA\xB8\xB0")) layout.expanded_text_preview = false;
  } else if (ImGui::Button("\xED\x81\xAC\xEA\xB2\x8C \xEB\xB3\xB4\xEA\xB8\xB0")) {
    // Asks rather than simply setting true: with no selection, or one that is not text, the view
    // stays small.
    layout.expanded_text_preview = selected_entry_supports_expanded_text_preview();
  }
  const std::optional<FileEntry> entry = selected_entry();
  const bool html = entry && !entry->is_dir && native_path_is_html(entry->path());
  ImGui::SameLine();
  // A rendered HTML page is a picture, so the text size buttons would do nothing; the row ends
  // after the switch to the source.
  if (html && !preview_pane.html_show_source) {
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    if (ImGui::Button(native_text("preview.html_show_source").c_str())) preview_pane.html_show_source = true;
    return;
  }
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  // A reference, so the buttons change the pane's own setting and the next layout picks it up.
  float& size = right_pane.preview_text_font_size;
  if (ImGui::Button("A-")) size = native_preview_text_size_step(size, -1);
  ImGui::SameLine();
  const std::string label = native_preview_text_size_label(size);
  ImGui::TextUnformatted(label.data(), label.data() + label.size());
  ImGui::SameLine();
  if (ImGui::Button("A+")) size = native_preview_text_size_step(size, +1);
  if (html) {
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    if (ImGui::Button(native_text("preview.html_show_rendered").c_str())) preview_pane.html_show_source = false;
  }
}

void NativeQuillmereApp::show_text_preview_toolbar() {
  show_text_preview_controls();
  ImGui::Dummy(ImVec2(0, 6));
}

void NativeQuillmereApp::show_text_preview(const FileEntry& entry) {
  if (layout.expanded_text_preview && right_pane.preview_pane_shown()) show_text_preview_toolbar();
  std::string error;
  const Result<NativeTextPreviewSample>* sample = preview_text_sample(entry, error);
  // No sample and no error means the read is still running. This test has to precede the next one,
  // which would report the same null as a failure.
  if (sample == nullptr && error.empty()) {
    show_centered_preview_message(native_text("preview.thumbnail_unavailable"));
    return;
  }
  if (sample == nullptr || !*sample) {
    // A null sample leaves the metadata error in place; otherwise the read itself failed and
    // carries its own message.
    if (sample != nullptr) error = sample->error().display_text();
    wrapped_label(native_format_text("preview.text_unavailable", {{"error", error}}));
    return;
  }
  // A file named as text that holds zero bytes is not text: shown as one it
  // would be a wall of replacement characters.
  if ((*sample)->holds_zero_byte) {
    show_centered_preview_message(native_text("preview.unavailable"));
    return;
  }
  const std::string& text = (*sample)->text;
  if (text.empty()) {
    native_dialog_text(native_text("preview.empty_file"));
    return;
  }
  if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
    // The preview as a text a screen reader reads line by line, named by its item.
    NativeAccessibilityNode& node = tree.node(ImGui::GetID("preview-text"));
    node.role = NativeAccessibilityRole::TextView;
    node.label = native_display_name_for_entry(entry, folder_options.folder_options_view);
    node.identifier = "preview-text";
    node.text_value = text;
  }
  const std::filesystem::path path = entry.path();
  if (native_markdown_preview_supported_for_path(path)) {
    show_markdown_preview(path, text);
    return;
  }
  // Text that is not Markdown has no use for the parsed document, so it and its block layouts are
  // released.
  preview_pane.markdown_cache.reset();
  // The clamp affects what is drawn and leaves the stored setting as it is.
  const float size = std::clamp(right_pane.preview_text_font_size, 11.0f, 32.0f);
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  // A sample has just been handed out, so text_cache is taken to be filled. Its version ties the
  // layout to the content shown.
  const NativePreviewFileVersion& version = preview_pane.text_cache->version;
  // From here on `layout` means the cached text layout and hides the member of that name, which
  // the start of this function uses for the expanded flag.
  auto& layout = preview_pane.text_layout;
  // Wrapping a long text is costly, so it is redone only when the file's version, the width or the
  // size differs from the cached one. The widths are compared exactly, so dragging the pane's edge
  // lays the text out anew at each step.
  if (!layout || !(layout->version == version) || layout->width != width || layout->font_size != size) {
    const std::vector<NativeStyledRun> runs = {{text, Style::Plain}};
    layout = NativePreviewPaneState::TextLayout{version, width, size, layout_runs(runs, width, font_pixels(size))};
  }
  // The cached flow holds offsets and no text, so an equal run list is made again for drawing.
  const std::vector<NativeStyledRun> runs = {{text, Style::Plain}};
  show_flow(layout->flow, runs, font_pixels(size), text_color());
}

// [SECTION] Markdown

void NativeQuillmereApp::show_markdown_preview(const std::filesystem::path& path, const std::string& text) {
  // The hash is taken on each call and, with the path, decides whether the parsed document still
  // fits. A file that changed on disk but kept the same text is not parsed again.
  const std::uint64_t hash = native_markdown_text_hash(text);
  auto& cache = preview_pane.markdown_cache;
  if (!cache || cache->text_hash != hash || !same_path(cache->path, path)) {
    // The layout width and size start at -1. The real ones are at least 1 and 11, so the test
    // below fails and a new document is laid out in this same frame.
    cache = NativeMarkdownPreviewCache{path, hash, native_markdown_preview_document(text), {}, -1, -1};
  }
  const float font = std::clamp(right_pane.preview_text_font_size, 11.0f, 32.0f);
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  if (cache->layout_width != width || cache->layout_font_size != font) {
    cache->layouts.clear();
    cache->layouts.reserve(cache->document.blocks.size());
    // Blocks out of sight are laid out too, since their heights are needed to place the ones below
    // and to size the scroll range.
    for (std::size_t i = 0; i < cache->document.blocks.size(); ++i) {
      cache->layouts.push_back(layout_block(cache->document, i, width, font));
    }
    cache->layout_width = width;
    cache->layout_font_size = font;
  }
  const float pixels = font_pixels(font);
  const ImVec4 clip = clip_of(*ImGui::GetWindowDrawList());
  const NativeMarkdownPreviewDocument& document = cache->document;
  const float saved_spacing = ImGui::GetStyle().ItemSpacing.y;
  // The gaps between blocks are already part of their heights, so the toolkit must add none, or
  // the positions would drift from the layout. This changes the style shared by the whole window,
  // so a way out of this function added later must restore it too.
  ImGui::GetStyle().ItemSpacing.y = 0;
  for (std::size_t i = 0; i < document.blocks.size(); ++i) {
    const NativeMarkdownPreviewBlock& block = document.blocks[i];
    const NativeMarkdownBlockLayout& layout = cache->layouts[i];
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Blocks out of sight only take their place.
    const bool table = block.kind == NativeMarkdownBlockKind::Table;
    // The Dummy keeps the scroll range steady. Tables are left out of this shortcut because they
    // may take less than layout.height: show_markdown_table caps them, and what it reserves has to
    // be the same in and out of sight.
    if (!table && (origin.y > clip.w || origin.y + layout.height < clip.y)) {
      ImGui::Dummy(ImVec2(1, layout.height));
      continue;
    }
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    switch (block.kind) {
      case NativeMarkdownBlockKind::Heading: {
        // Worked out just as layout_block does it, so the drawn glyphs match the measured pieces.
        const float heading = font_pixels(native_markdown_heading_size(font, block.level));
        draw_flow(draw, layout.flow, heading_runs(block), origin, heading, text_color());
        ImGui::Dummy(ImVec2(std::max(layout.flow.width, 1.0f), layout.height));
        break;
      }
      case NativeMarkdownBlockKind::Paragraph:
        draw_flow(draw, layout.flow, runs_of(document.block_segments[i]), origin, pixels, text_color());
        ImGui::Dummy(ImVec2(std::max(layout.flow.width, 1.0f), layout.height));
        break;
      case NativeMarkdownBlockKind::Task:
      case NativeMarkdownBlockKind::Bullet:
      case NativeMarkdownBlockKind::Numbered:
      case NativeMarkdownBlockKind::Quote: {
        const BlockPrefix prefix = *block_prefix(block);
        ImFont* face = face_for(prefix.style);
        const float indent = text_width(face, pixels, prefix.text) + kPrefixGap;
        const float line = line_height_for(pixels);
        shell::draw_text(draw, face, pixels, ImVec2(origin.x, origin.y + (line - pixels) / 2),
                         prefix.weak ? weak_color() : text_color(), prefix.text.data(),
                         prefix.text.data() + prefix.text.size());
        draw_flow(draw, layout.flow, runs_of(document.block_segments[i]), ImVec2(origin.x + indent, origin.y),
                  pixels, text_color());
        ImGui::Dummy(ImVec2(indent + layout.flow.width, layout.height));
        break;
      }
      case NativeMarkdownBlockKind::Code: {
        // Takes the block space off again so that it lies outside the frame: a block 64 high at y
        // 100 has its frame end at 160.
        const float frame_bottom = origin.y + layout.height - kMarkdownBlockSpace;
        paint_code_frame(draw, origin, ImVec2(origin.x + width, frame_bottom));
        ImVec2 at(origin.x + kCodeMarginX, origin.y + kCodeMarginY);
        if (block.language) {
          const float small = font_pixels(std::max(font - 1, 10.0f));
          shell::draw_text(draw, face_for(Style::Plain), small, at, weak_color(), block.language->data(),
                           block.language->data() + block.language->size());
          // Moves the code down by the same line height that layout_block added for the language.
          at.y += line_height_for(small);
        }
        draw_flow(draw, layout.flow, code_runs(block), at, pixels, text_color());
        ImGui::Dummy(ImVec2(width, layout.height));
        break;
      }
      case NativeMarkdownBlockKind::Rule: {
        const float y = origin.y + layout.height / 2;
        draw.AddLine(ImVec2(origin.x, y), ImVec2(origin.x + width, y), ImGui::GetColorU32(ImGuiCol_Separator));
        ImGui::Dummy(ImVec2(width, layout.height));
        break;
      }
      case NativeMarkdownBlockKind::Table:
        // No Dummy follows here: the table moves the cursor itself, by its capped height and the
        // space after it.
        show_markdown_table(block, document.table_cell_segments[i], layout, i, font);
        break;
    }
  }
  ImGui::GetStyle().ItemSpacing.y = saved_spacing;
}

// Draws a table from its cached cell layouts inside a child window of limited height. The frame
// and rows are placed at full height and move with the child's scroll offset. `cells` holds body
// rows only, while layout.cells also has the header in front, hence the r - 1 below.
void NativeQuillmereApp::show_markdown_table(const NativeMarkdownPreviewBlock& block,
                                             const std::vector<std::vector<NativeMarkdownInlineSegments>>& cells,
                                             const NativeMarkdownBlockLayout& layout, std::size_t index, float font) {
  const float pixels = font_pixels(font);
  // The same expression the caller laid the blocks out with; the columns fit the cached cells as
  // long as both see the same region.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const float max_height =
      native_markdown_table_max_height(font, block.rows.size(), ImGui::GetContentRegionAvail().y);
  const float height = std::min(layout.height, max_height);
  ImGui::PushID("native_markdown_table_scroll");
  // The block's index keeps the "scroll" children of several tables apart, so each table remembers
  // its own scroll position.
  ImGui::PushID(static_cast<int>(index));
  // Without a scrollbar the child still scrolls with the wheel; the bar painted further down hints
  // at it. EndChild is due whatever BeginChild returns.
  ImGui::BeginChild("scroll", ImVec2(width, height), false, ImGuiWindowFlags_NoScrollbar);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 frame_min = ImGui::GetCursorScreenPos();
  const ImVec2 frame_max(frame_min.x + width, frame_min.y + layout.height);
  paint_code_frame(draw, frame_min, frame_max);
  const NativeMarkdownTableLayout columns =
      native_markdown_table_layout(block.header, block.rows, table_layout_width(width));
  const float column = columns.column_widths.empty() ? 1 : columns.column_widths.front();
  const ImVec4 clip = clip_of(draw);
  float y = frame_min.y + kCodeMarginY;
  for (std::size_t r = 0; r < layout.cells.size(); ++r) {
    const float row_height = layout.row_heights[r];
    if (y > clip.w) break;
    if (y + row_height >= clip.y) {
      // Shades rows 2, 4 and so on; row 0 is the header and stays plain. The fill reaches half a
      // row gap above and below the text, 3 pixels each way.
      if (r % 2 == 0 && r > 0) {
        draw.AddRectFilled(ImVec2(frame_min.x + kCodeMarginX / 2, y - kTableRowGap / 2),
                           ImVec2(frame_min.x + kCodeMarginX + columns.total_width, y + row_height + kTableRowGap / 2),
                           ImGui::GetColorU32(ImGuiCol_TableRowBgAlt));
      }
      for (std::size_t c = 0; c < layout.cells[r].size(); ++c) {
        std::vector<NativeStyledRun> runs;
        if (r == 0) {
          if (c < block.header.size()) runs.push_back({block.header[c], Style::Bold});
        } else if (c < block.rows[r - 1].size()) {
          runs = runs_of(cells[r - 1][c]);
        }
        const float x = frame_min.x + kCodeMarginX + static_cast<float>(c) * (column + native_markdown_table_column_gap);
        // Keeps a word too wide for its column out of the next one. The `true` intersects this
        // with the child's own clip, so half-scrolled rows stay inside the frame.
        draw.PushClipRect(ImVec2(x, y), ImVec2(x + column, y + row_height), true);
        draw_flow(draw, layout.cells[r][c], runs, ImVec2(x, y), pixels, text_color());
        draw.PopClipRect();
      }
    }
    // Runs for rows above the visible part too, since the position of each row follows from the
    // heights before it.
    y += row_height + kTableRowGap;
  }
  if (block.omitted_rows > 0) {
    const std::string more = "... " + std::to_string(block.omitted_rows) + " more rows";
    // y has already moved past the last row's gap. Taking the gap off and adding 4 starts the note
    // 4 pixels below that row.
    shell::draw_text(draw, face_for(Style::Plain), font_pixels(std::max(font - 1, 10.0f)),
                     ImVec2(frame_min.x + kCodeMarginX, y + 4 - kTableRowGap), weak_color(), more.data(),
                     more.data() + more.size());
  }
  // Drawing into the draw list reserves nothing. This item gives the child its full content
  // height, without which there would be nothing to scroll.
  ImGui::Dummy(ImVec2(width, layout.height));
  // The bar that says the table goes on below, at the visible frame's right.
  const float scroll = ImGui::GetScrollY();
  const float visible_right = std::min(frame_max.x, clip.z);
  // frame_min moves up as the child scrolls, so adding the scroll offset pins the bar to the
  // visible top. It is 3 pixels wide, from 7 to 4 pixels left of the visible edge.
  const ImVec2 bar_min(std::max(visible_right - 7, frame_min.x), frame_min.y + scroll);
  const ImVec2 bar_max(visible_right - 4, frame_min.y + scroll + std::min(height, layout.height));
  // The bar shows only when the table is taller than its window. It spans the whole visible height
  // and does not follow the scroll position.
  if (width > 0 && layout.height > 0 && bar_max.x > bar_min.x && layout.height > height) {
    const bool dark = native_style_is_dark(ImGui::GetStyle());
    draw.AddRectFilled(bar_min, bar_max, dark ? IM_COL32(118, 118, 118, 255) : IM_COL32(128, 128, 128, 255));
  }
  ImGui::EndChild();
  ImGui::PopID();
  ImGui::PopID();
  // Drawn after the child has ended, so the space belongs to the outer flow. The caller has set
  // the item spacing to zero, so no more than this is added.
  ImGui::Dummy(ImVec2(0, kMarkdownTableSpace));
}

// [SECTION] Archives

void NativeQuillmereApp::copy_archive_preview_text(const std::string& text) {
  // Serves both the whole listing and a single clicked name. The window's clipboard function may
  // be unset, which is reported like a failed write. Success also clears an older error message.
  Status written = window.write_clipboard_text ? window.write_clipboard_text(text)
                                               : Status(fail(ErrorKind::Unsupported, "clipboard is not available"));
  if (!written) {
    status.error_message = written.error().display_text();
    return;
  }
  status.toast = std::pair(native_text("toast.clipboard.path_copied"), now());
  status.error_message.reset();
}

void NativeQuillmereApp::request_archive_listing_copy(const FileEntry& entry) {
  std::string error;
  const std::optional<NativePreviewFileVersion> version = preview_file_version(entry, &error);
  if (!version) {
    status.error_message = error;
    return;
  }
  // The copy finishes later: the listing comes back through take_preview_reads, which puts it on
  // the clipboard. Just one awaited version is kept, so asking for another archive replaces the
  // first.
  preview_pane.awaited_listing = *version;
  preview_pane.reads.request({NativePreviewReadKind::ArchiveListing, *version});
}

void NativeQuillmereApp::show_archive_preview(const FileEntry& entry) {
  std::string error;
  const std::optional<NativePreviewFileVersion> version = preview_file_version(entry, &error);
  const Result<ArchivePreviewSummary>* summary = nullptr;
  if (version) {
    summary = preview_pane.archive_summary(*version);
    if (summary == nullptr) {
      // The summary is read in the background. This request and the message repeat on each frame
      // until it arrives.
      preview_pane.reads.request({NativePreviewReadKind::ArchiveSummary, *version});
      show_centered_preview_message(native_text("preview.thumbnail_unavailable"));
      return;
    }
    if (!*summary) error = summary->error().display_text();
  }
  // The dereference after this block depends on both failures above having left their text in
  // `error`: with no version, `summary` is still null.
  if (!error.empty()) {
    wrapped_label(native_format_text("preview.archive_unavailable", {{"error", error}}));
    return;
  }
  const ArchivePreviewSummary& listed = **summary;
  ImGui::TextUnformatted(
      native_count_text(listed.total_entries, "preview.archive_count_one", "preview.archive_count").c_str());
  // Extracted as a double-click extracts it, after the window is drawn.
  const std::string extract_label = native_text("command.extract_all");
  // GetItemID means the last item drawn, so the two calls that use it must directly follow the
  // button. A click from a screen reader counts like one with the mouse.
  const bool extract = ImGui::Button(extract_label.c_str()) || native_take_accessibility_click(ImGui::GetItemID());
  native_button_accessibility(ImGui::GetItemID(), extract_label, true, std::nullopt, "preview-extract-all");
  if (extract) preview_pane.extract_requested = entry.path();
  if (listed.entries.empty()) {
    weak_label(native_text("preview.archive_empty"));
    return;
  }
  if (std::optional<std::string> name = show_native_archive_preview_table(listed.entries)) {
    copy_archive_preview_text(*name);
  }
  if (listed.truncated) {
    // The number here is that of the rows listed, while the count above the table is the archive's
    // total.
    weak_label(native_format_text("preview.archive_truncated", {{"count", std::to_string(listed.entries.size())}}));
  }
}

bool NativeQuillmereApp::extract_archive_asked_by_preview() {
  // The request is emptied before the extraction starts, so one click extracts once, even if it
  // fails.
  const std::optional<std::filesystem::path> archive = std::exchange(preview_pane.extract_requested, std::nullopt);
  if (!archive) return false;
  if (Status extracted = extract_archive_from_file_view(*archive); !extracted) {
    status.error_message = extracted.error().display_text();
  }
  // True says that a request was handled, not that it succeeded; a failure is in the status
  // message.
  return true;
}

// Works in two passes: the first wraps each cell to find the row heights, the second draws the
// rows in sight. Returns the name clicked in this frame, if there was one; the caller copies it.
std::optional<std::string> NativeQuillmereApp::show_native_archive_preview_table(
    const std::vector<ArchivePreviewEntry>& entries) {
  std::optional<std::string> clicked;
  ImGui::Indent(kArchiveFrameMargin);
  const float available = std::max(ImGui::GetContentRegionAvail().x - kArchiveFrameMargin, 1.0f);
  const float table_width = native_archive_table_width(available);
  // The type and size columns are fixed and the name column takes the rest. The table may be wider
  // than its child window, which then scrolls sideways.
  const float widths[3] = {table_width - native_archive_table_type_width - native_archive_table_size_width,
                           native_archive_table_type_width, native_archive_table_size_width};
  ImFont* face = face_for(Style::Plain);
  const float pixels = font_pixels(12);
  const float line = ImGui::GetFontSize();
  // Row heights first, so the scroll area is no taller than its rows.
  struct Row {
    std::string cells[3];
    float height = 0;
  };
  std::vector<Row> rows;
  rows.reserve(entries.size() + 1);
  // The headings are row 0, so entry i is row i + 1.
  rows.push_back({{native_text("sort.name"), native_text("sort.type"), native_text("sort.size")}, 0});
  for (const ArchivePreviewEntry& entry : entries) {
    rows.push_back({{native_archive_entry_name(entry), native_archive_entry_type(entry), native_archive_entry_size(entry)},
                    0});
  }
  float content_height = 0;
  for (Row& row : rows) {
    float tallest = line;
    for (int c = 0; c < 3; ++c) {
      const float wrap = std::max(widths[c] - 2 * kArchiveCellInset, 1.0f);
      const std::string& text = row.cells[c];
      tallest = std::max(tallest, face->CalcTextSizeA(pixels, FLT_MAX, wrap, text.data(), text.data() + text.size()).y);
    }
    // A row is as tall as its tallest wrapped cell plus the inset above and below: text 16 high
    // makes a row of 28.
    row.height = tallest + 2 * kArchiveCellInset;
    content_height += row.height;
  }
  // Leaves room for the horizontal scrollbar below the last row. The child is as tall as its
  // content, so vertical scrolling is left to the pane around it.
  const float scroll_height = content_height + ImGui::GetStyle().ScrollbarSize;
  // With spacing the rows would add up to more than content_height and show gaps in the shading.
  // It is popped after EndChild, so it covers the child's whole content.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::BeginChild("native_archive_preview_horizontal", ImVec2(std::min(available, 760.0f), scroll_height), false,
                    ImGuiWindowFlags_HorizontalScrollbar);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec4 clip = clip_of(draw);
  const ImU32 strong = ImGui::GetColorU32(ImGuiCol_Text);
  const ImU32 normal = ImGui::GetColorU32(ImGuiCol_Text, 0.9f);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const Row& row = rows[r];
    if (top.y > clip.w || top.y + row.height < clip.y) {
      ImGui::Dummy(ImVec2(table_width, row.height));
      continue;
    }
    if (r % 2 == 0) {
      draw.AddRectFilled(top, ImVec2(top.x + table_width, top.y + row.height),
                         ImGui::GetColorU32(ImGuiCol_TableRowBgAlt));
    }
    float left = top.x;
    for (int c = 0; c < 3; ++c) {
      const float wrap = std::max(widths[c] - 2 * kArchiveCellInset, 1.0f);
      const std::string& text = row.cells[c];
      float x = left + kArchiveCellInset;
      // Sizes are right-aligned, measured with the same wrap width they are drawn with.
      if (c == 2) x = left + widths[c] - kArchiveCellInset -
                      face->CalcTextSizeA(pixels, FLT_MAX, wrap, text.data(), text.data() + text.size()).x;
      draw.PushClipRect(ImVec2(left, top.y), ImVec2(left + widths[c], top.y + row.height), true);
      shell::draw_text(draw, face, pixels, ImVec2(x, top.y + kArchiveCellInset), r == 0 ? strong : normal, text.data(),
                       text.data() + text.size(), wrap);
      draw.PopClipRect();
      left += widths[c];
    }
    if (r > 0) {
      ImGui::PushID("archive_name");
      // Row numbers tell the buttons apart even when two entries have the same name.
      ImGui::PushID(static_cast<int>(r));
      // The name is already painted, so an invisible button over its cell takes the click without
      // changing the look.
      if (ImGui::InvisibleButton("##name", ImVec2(widths[0], row.height))) clicked = row.cells[0];
      if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", native_text("preview.archive_copy_name").c_str());
      }
      ImGui::PopID();
      ImGui::PopID();
      ImGui::SameLine(0, 0);
      // Fills the rest of the row beside the button, so the row is table_width wide like the
      // skipped ones and the horizontal scroll range does not change.
      ImGui::Dummy(ImVec2(table_width - widths[0], row.height));
    } else {
      ImGui::Dummy(ImVec2(table_width, row.height));
    }
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::Unindent(kArchiveFrameMargin);
  return clicked;
}

// [SECTION] PDF pages and the header's controls

std::optional<std::pair<std::size_t, std::size_t>> NativeQuillmereApp::sync_preview_pdf_page(const FileEntry& entry) {
  // Nothing is returned for entries that are not PDF files, and the header then tries its text
  // controls.
  if (entry.is_dir || !native_path_is_pdf(entry.path())) return std::nullopt;
  // Takes the version from the folder listing and not from the disk, so no file access happens in
  // the frame.
  const NativePreviewFileVersion version = native_preview_listed_version(entry);
  std::optional<std::size_t> count;
  const auto& known = preview_pane.pdf_page_count;
  if (known && known->first == version) {
    count = known->second;
  } else {
    preview_pane.reads.request({NativePreviewReadKind::PdfPageCount, version});
  }
  // Called even while the count is unknown, with an empty `count`, so the page state can follow
  // the selected entry before the count arrives. The pair holds the zero-based page and the page
  // count.
  return native_sync_preview_pdf_pages(preview_pane.pdf_pages, entry, count);
}

// Draws one set of controls at the right of the header: a copy button for archives, page buttons
// for PDF files, or the text controls. The first branch that fits wins. The cursor is moved for
// this and put back at the end, so what is drawn next starts where it would have without the
// controls.
void NativeQuillmereApp::show_preview_header_controls(const FileEntry& entry, const ImVec2& header_min,
                                                      const ImVec2& header_max) {
  if (!folder_options.folder_options_view.preview_handlers) return;
  const std::filesystem::path path = entry.path();
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto button_width = [&](const char* label) { return ImGui::CalcTextSize(label).x + 2 * style.FramePadding.x; };
  const ImVec2 saved = ImGui::GetCursorScreenPos();
  const auto place = [&](float width) {
    const float height = ImGui::GetFrameHeight();
    // Aligns to the right with 4 pixels to spare, but starts at least 80 from the left: in a
    // header from 0 to 300, controls 100 wide start at 196; in one of 150 they start at 80 instead
    // of 46.
    ImGui::SetCursorScreenPos(ImVec2(std::max(header_max.x - width - 4, header_min.x + 80),
                                     header_min.y + (header_max.y - header_min.y - height) / 2));
  };
  if (!entry.is_dir && entry.kind == FileKind::Archive && native_is_extractable_archive_path(path)) {
    place(24);
    ImGui::PushID("native_preview_header_archive_copy");
    if (ImGui::Button("##copy_list", ImVec2(24, 24))) request_archive_listing_copy(entry);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", native_text("preview.archive_copy_list").c_str());
    // The copy glyph: two overlapping sheets.
    const ImVec2 min = ImGui::GetItemRectMin();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
    draw.AddRect(ImVec2(min.x + 6, min.y + 5), ImVec2(min.x + 15, min.y + 16), ink, 1.5f, 0, 1.2f);
    // Filled with the button's colour so the front sheet hides the corner of the one behind it.
    draw.AddRectFilled(ImVec2(min.x + 9, min.y + 8), ImVec2(min.x + 18, min.y + 19), ImGui::GetColorU32(ImGuiCol_Button));
    draw.AddRect(ImVec2(min.x + 9, min.y + 8), ImVec2(min.x + 18, min.y + 19), ink, 1.5f, 0, 1.2f);
    ImGui::PopID();
  } else if (const auto pages = sync_preview_pdf_page(entry)) {
    const auto [page, count] = *pages;
    const std::string position = native_format_text(
        "preview.pdf_page_position", {{"page", std::to_string(page + 1)}, {"count", std::to_string(count)}});
    // Two arrow buttons, taken as equally wide, the position text, and the two gaps of 4 pushed as
    // item spacing below.
    place(button_width("\xE2\x97\x80") * 2 + ImGui::CalcTextSize(position.c_str()).x + 8);
    ImGui::PushID("native_preview_header_pdf_page_controls");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, style.ItemSpacing.y));
    // The page counts from zero and is unsigned, so the button has to be off on the first page,
    // where page - 1 would wrap round.
    ImGui::BeginDisabled(page == 0);
    if (ImGui::Button("\xE2\x97\x80")) preview_pane.pdf_pages->current_page = page - 1;
    ImGui::EndDisabled();
    // The flag keeps the tooltip working while the button is disabled.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      ImGui::SetTooltip("%s", native_text("preview.pdf_previous_page").c_str());
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(position.c_str());
    ImGui::SameLine();
    // Written as page + 1 rather than count - 1, which would wrap round at a count of zero. With 5
    // pages the button is off at page 4, the last.
    ImGui::BeginDisabled(page + 1 >= count);
    if (ImGui::Button("\xE2\x96\xB6")) preview_pane.pdf_pages->current_page = page + 1;
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      ImGui::SetTooltip("%s", native_text("preview.pdf_next_page").c_str());
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
  } else if (!(layout.expanded_text_preview) && native_text_preview_supported_for_entry(entry)) {
    const bool html = native_path_is_html(path);
    // The width must be known before the controls are placed, so it is added up here from the
    // labels that show_text_preview_controls draws. The branches below follow the same html and
    // source conditions as that function.
    float width = button_width("\xED\x81\xAC\xEA\xB2\x8C \xEB\xB3\xB4\xEA\xB8\xB0") + style.ItemSpacing.x * 2 +
                  ImGui::CalcTextSize("|").x;
    if (html && !preview_pane.html_show_source) {
      width += button_width(native_text("preview.html_show_source").c_str()) + style.ItemSpacing.x;
    } else {
      // Measured with a two-digit size rather than the current label, so the controls do not shift
      // as the size changes.
      width += button_width("A-") * 2 + ImGui::CalcTextSize("32 pt").x + style.ItemSpacing.x * 3;
      if (html) width += button_width(native_text("preview.html_show_rendered").c_str()) + style.ItemSpacing.x * 2;
    }
    place(width);
    ImGui::BeginGroup();
    show_text_preview_controls();
    ImGui::EndGroup();
  }
  ImGui::SetCursorScreenPos(saved);
}

}  // namespace quillmere::native
