/*
 * Pins down the rules of the preview pane with tables of inputs and expected numbers: what kind of
 * preview an entry gets, how sizes and zoom are chosen, how the pane is divided and how styled
 * text is broken into lines. Most tests call functions that depend on their arguments alone. The
 * PDF test is different: it hands one state object through a series of calls, so its steps depend
 * on their order. The flow tests pass in a measure with fixed character widths, which lets
 * positions be worked out by hand without a font.
 */
#include "native/preview_details/preview_pane_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "native/preview_details/preview_pane_state.h"
#include "native/preview_details/styled_text_flow.h"

namespace quillmere::native {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The kind is derived from the path and the folder flag, as the choice rules look at the entry as
// well as at the inputs.
FileEntry entry_at(const char* path, bool folder = false) {
  FileEntry entry;
  entry.set_path(path);
  entry.is_dir = folder;
  entry.kind = FileKind::from_path(path, folder);
  return entry;
}

TEST(PreviewChoice, FirstRuleThatAppliesWins) {
  using C = NativePreviewChoice;
  struct Case {
    const char* name;
    FileEntry entry;
    NativePreviewChoiceInputs inputs;
    NativePreviewChoice expected;
  };
  // Starts from default inputs and applies one edit, so each case states only what differs from
  // the defaults.
  const auto with = [](auto edit) {
    NativePreviewChoiceInputs inputs;
    edit(inputs);
    return inputs;
  };
  // The order of the rules shows where two could apply: with handlers off even a folder gives
  // HandlersDisabled, and an HTML file flagged as text is still a picture unless its source is
  // asked for. The sample flag has three states: unset means Waiting, true means Text and false
  // means Unavailable.
  const std::vector<Case> cases = {
      {"handlers off, folder", entry_at("/a", true), with([](auto& i) { i.preview_handlers = false; }),
       C::HandlersDisabled},
      {"text file", entry_at("/a.txt"), with([](auto& i) { i.text_by_kind_or_extension = true; }), C::Text},
      {"html as a page", entry_at("/a.html"),
       with([](auto& i) { i.text_by_kind_or_extension = i.is_html = true; }), C::HtmlPicture},
      {"html as source", entry_at("/a.html"),
       with([](auto& i) { i.text_by_kind_or_extension = i.is_html = i.html_show_source = true; }), C::Text},
      {"other, sample unread", entry_at("/README"), {}, C::Waiting},
      {"other, text sample", entry_at("/README"), with([](auto& i) { i.other_sample_is_text = true; }), C::Text},
      {"other, binary sample", entry_at("/README"), with([](auto& i) { i.other_sample_is_text = false; }),
       C::Unavailable},
      {"archive", entry_at("/a.zip"), with([](auto& i) { i.extractable_archive = true; }), C::Archive},
      {"archive not extractable", entry_at("/a.zip"), {}, C::Unavailable},
      {"picture", entry_at("/a.png"), with([](auto& i) { i.has_picture_request = true; }), C::Picture},
      {"folder", entry_at("/a", true), {}, C::Folder},
  };
  for (const auto& c : cases) EXPECT_EQ(native_preview_choice(c.entry, c.inputs), c.expected) << c.name;
}

TEST(PreviewPicture, SizeClassesFitAndZoom) {
  struct SizeCase {
    float width, height, scale;
    std::uint32_t expected;
  };
  // The longer edge times the scale is taken up to the next size. 300 at scale 2 is 600 and gives
  // 640; 600 at scale 2 is 1200 and gives 2048. Small results and NaN end at 320, the lowest size
  // here.
  for (const auto& c : std::vector<SizeCase>{{300, 200, 2, 640},
                                             {300, 200, 1, 320},
                                             {600, 100, 2, 2048},
                                             {500, 100, 2, 1024},
                                             {100, 100, 0.5f, 320},
                                             {kNaN, kNaN, 1, 320}}) {
    EXPECT_EQ(native_preview_requested_size(c.width, c.height, c.scale), c.expected) << c.width << "x" << c.scale;
  }
  // A small picture is enlarged to fit, here 300 / 10. A width of zero cannot be divided by and
  // gives 1.
  EXPECT_FLOAT_EQ(native_preview_fit_scale(10, 10, 300, 300), 30);
  EXPECT_FLOAT_EQ(native_preview_fit_scale(0, 10, 300, 300), 1);

  using B = NativePreviewZoomButton;
  // The empty optional means that no zoom was chosen yet, and the first step starts from 1 here.
  // Each step in multiplies by 1.25, so two give 1.5625; a step out divides by it, giving 0.8.
  const float twice = native_preview_zoom_after(B::ZoomIn, native_preview_zoom_after(B::ZoomIn, {}, 1, 1), 1, 1);
  EXPECT_FLOAT_EQ(twice, 1.5625f);
  EXPECT_FLOAT_EQ(native_preview_zoom_after(B::ZoomOut, {}, 1, 1), 0.8f);
  // 8 and 0.1 are the ends of the range; a step beyond either leaves the zoom where it is.
  EXPECT_FLOAT_EQ(native_preview_zoom_after(B::ZoomIn, 8.0f, 1, 1), 8);
  EXPECT_FLOAT_EQ(native_preview_zoom_after(B::ZoomOut, 0.1f, 1, 1), 0.1f);
  // The expected 1 is neither of the two arguments, so passing one of them through would fail.
  EXPECT_FLOAT_EQ(native_preview_zoom_after(B::ActualPixels, {}, 2, 0.5f), 1);
}

TEST(PreviewText, SizeStepsAndLabels) {
  struct Case {
    float size;
    int direction;
    float expected;
  };
  // Steps are one point and stay within 11 to 32. A size that is negative, infinite or not a
  // number counts as 12, which is why such sizes step up to 13 and down to 11.
  for (const auto& c : std::vector<Case>{{12, 1, 13}, {32, 1, 32}, {11, -1, 11}, {kNaN, -1, 11}, {kNaN, 1, 13},
                                         {-4, 1, 13}, {kInf, 1, 13}}) {
    EXPECT_FLOAT_EQ(native_preview_text_size_step(c.size, c.direction), c.expected) << c.size;
  }
  // A whole size is written without a decimal part.
  EXPECT_EQ(native_preview_text_size_label(12), "12 pt");
  EXPECT_EQ(native_preview_text_size_label(12.5f), "12.5 pt");
}

TEST(PreviewMarkdown, HeadingSizesAndTableHeights) {
  // At a body size of 12, level 1 is 8.4 larger and level 6 still 1.4 larger. A body of 32 leaves
  // no room to grow.
  EXPECT_FLOAT_EQ(native_markdown_heading_size(12, 1), 20.4f);
  EXPECT_FLOAT_EQ(native_markdown_heading_size(12, 6), 13.4f);
  EXPECT_FLOAT_EQ(native_markdown_heading_size(32, 3), 32);
  // Going from 3 to 40 raises the height from 126 only to 318, far below the 1000 allowed. With 50
  // as the last argument the result is 120, so there is a floor that may exceed that argument.
  EXPECT_FLOAT_EQ(native_markdown_table_max_height(12, 3, 1000), 126);
  EXPECT_FLOAT_EQ(native_markdown_table_max_height(12, 40, 1000), 318);
  EXPECT_FLOAT_EQ(native_markdown_table_max_height(12, 40, 50), 120);
}

TEST(PreviewArchiveTable, WidthBetweenLimits) {
  // The width is kept between 420 and 760; 500 lies between them and passes unchanged.
  EXPECT_FLOAT_EQ(native_archive_table_width(300), 420);
  EXPECT_FLOAT_EQ(native_archive_table_width(1000), 760);
  EXPECT_FLOAT_EQ(native_archive_table_width(500), 500);
}

using Pages = std::pair<std::size_t, std::size_t>;

TEST(PreviewPdfPages, FollowsTheSelectedPdf) {
  // Starts empty and is carried through all the calls below, each of which may keep, replace or
  // ignore it.
  std::optional<NativePreviewPdfPages> state;
  // The capital letters check that the extension is matched without regard to case.
  FileEntry pdf = entry_at("/docs/three.PDF");
  pdf.modified = FileTime(std::chrono::seconds(100));
  // The count is not known until its read ends: one picture meanwhile.
  EXPECT_FALSE(native_sync_preview_pdf_pages(state, pdf, std::nullopt));
  // The pair is the current page, counted from 0, and the number of pages.
  EXPECT_EQ(native_sync_preview_pdf_pages(state, pdf, 3), Pages(0, 3));
  state->current_page = 2;
  // Another sync of the same file keeps the page that was set from outside.
  EXPECT_EQ(native_sync_preview_pdf_pages(state, pdf, 3), Pages(2, 3));
  // Other items leave it alone; a new time starts again.
  EXPECT_FALSE(native_sync_preview_pdf_pages(state, entry_at("/docs/a.txt"), 3));
  // A text file gets no page controls, but the page remembered for the PDF survives the visit.
  EXPECT_EQ(state->current_page, 2u);
  pdf.modified = FileTime(std::chrono::seconds(200));
  // The new modification time makes it another document: page 2 is dropped for page 0, and it
  // would not exist among two pages anyway.
  EXPECT_EQ(native_sync_preview_pdf_pages(state, pdf, 2), Pages(0, 2));
  // One page, or a document that does not open: no page controls.
  FileEntry one = entry_at("/docs/one.pdf");
  EXPECT_FALSE(native_sync_preview_pdf_pages(state, one, 1));
  FileEntry other = entry_at("/docs/locked.pdf");
  EXPECT_FALSE(native_sync_preview_pdf_pages(state, other, std::nullopt));
  // A folder does not count as a PDF, even with the extension in its name.
  EXPECT_FALSE(native_sync_preview_pdf_pages(state, entry_at("/docs/folder.pdf", true), 3));
}

TEST(PreviewFolder, IconEdgeAndPlacement) {
  struct Case {
    float width, height;
    std::size_t lines;
    float edge, top;
  };
  // The edge is half the width, kept between 48 and 128: 200 gives 100, 60 gives 48 and 2000 gives
  // 128. The text takes 22 for each line and 22 more, with 12 between it and the icon. In the
  // first case that is 100 + 12 + 66 = 178, and half of the remaining 422 puts the icon at 211. In
  // the second the block is taller than the area, and the top space stops at 8.
  for (const auto& c : std::vector<Case>{{200, 600, 2, 100, (600 - (100 + 12 + 66)) / 2.0f},
                                         {60, 60, 1, 48, 8},
                                         {2000, 2000, 0, 128, std::round((2000 - (128 + 12 + 22)) / 2.0f * 32) / 32}}) {
    const auto geometry = native_folder_preview_geometry(c.width, c.height, c.lines);
    EXPECT_FLOAT_EQ(geometry.icon_edge, c.edge) << c.width;
    EXPECT_FLOAT_EQ(geometry.top_space, c.top) << c.width;
  }
}

TEST(PreviewDetailsSplit, TheStoredHeightWithin120PointsOfEitherEnd) {
  struct Case {
    float area, stored, preview, min, max;
  };
  // Thickness 8 throughout; the content is the area less the splitter.
  for (const auto& c : std::vector<Case>{{600, 300, 300, 120, 472},
                                         {600, kNaN, 260, 120, 472},
                                         {600, -1, 260, 120, 472},
                                         {600, 1000, 472, 120, 472},
                                         {600, 10, 120, 120, 472},
                                         {248, 300, 120, 120, 120},   // 240 of content: halves
                                         {100, 300, 46, 46, 46},
                                         {4, 300, 0, 0, 0}}) {       // the splitter does not fit
    const NativePreviewDetailsSplit split = native_preview_details_split(c.area, 8, c.stored);
    EXPECT_FLOAT_EQ(split.preview_height, c.preview) << c.area << " " << c.stored;
    EXPECT_FLOAT_EQ(split.min_height, c.min) << c.area;
    EXPECT_FLOAT_EQ(split.max_height, c.max) << c.area;
  }
}

TEST(ExpandedTextPreview, ListWidthsStripAndRows) {
  struct Width {
    float body;
    std::optional<float> stored;
    float max, fallback, shown;
  };
  // The width shown is the stored one, or else the fallback, and never more than the maximum. At a
  // body of 400 the fallback of 180 exceeds the maximum of 160, so 160 is shown; a stored 500 is
  // cut to 420. Negative and NaN widths count as not stored.
  for (const auto& c : std::vector<Width>{{1000, {}, 420, 220, 220},
                                          {700, {}, 380, 180, 180},
                                          {400, {}, 160, 180, 160},
                                          {1000, 500.0f, 420, 220, 420},
                                          {1500, 500.0f, 420, 220, 420},
                                          {1000, -3.0f, 420, 220, 220},
                                          {1000, kNaN, 420, 220, 220},
                                          {kNaN, {}, 360, 180, 180}}) {
    EXPECT_FLOAT_EQ(native_expanded_text_preview_max_list_width(c.body), c.max) << c.body;
    EXPECT_FLOAT_EQ(native_expanded_text_preview_default_list_width(c.body), c.fallback) << c.body;
    EXPECT_FLOAT_EQ(native_expanded_text_preview_list_width(c.stored, c.body), c.shown) << c.body;
  }
  EXPECT_FLOAT_EQ(native_expanded_text_preview_information_height(400), 56);
  EXPECT_FLOAT_EQ(native_expanded_text_preview_information_height(1000), 88);
  // An unknown body gets the smaller height.
  EXPECT_FLOAT_EQ(native_expanded_text_preview_information_height(kNaN), 56);
  // The plain row of 24 and gap of 4 grow with the scale: times 1.5 they are 36 and 6. The compact
  // form takes 3 off the row and 1 off the gap at this scale.
  const auto scaled = native_expanded_text_preview_row_metrics(1.5f, false);
  EXPECT_EQ(std::pair(scaled.height, scaled.gap), std::pair(36.0f, 6.0f));
  const auto compact = native_expanded_text_preview_row_metrics(1.5f, true);
  EXPECT_EQ(std::pair(compact.height, compact.gap), std::pair(33.0f, 5.0f));
  const auto plain = native_expanded_text_preview_row_metrics(1, false);
  EXPECT_EQ(std::pair(plain.height, plain.gap), std::pair(24.0f, 4.0f));
  // Only a positive, finite width may be kept, since it comes back as the stored width later.
  for (const float width : {0.0f, -1.0f, kNaN, kInf}) EXPECT_FALSE(native_expanded_text_preview_width_storable(width));
  EXPECT_TRUE(native_expanded_text_preview_width_storable(200));
}

TEST(StyledTextFlow, WrapsAtSpacesAndAroundCjk) {
  // Every character is 10 wide.
  const NativeFlowMeasure measure = [](NativeMarkdownInlineStyle, std::string_view text) {
    float width = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing, so a character of
    // three bytes is still 10 wide.
    for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 10;
    return width;
  };
  const std::vector<NativeStyledRun> runs = {{"ab cd", NativeMarkdownInlineStyle::Plain},
                                             {"ef", NativeMarkdownInlineStyle::Bold}};
  // "ab" ends at 20 and the space at 30; "cd" would end at 50, past 45, so it starts the second
  // line. "ef" follows at 20 because no space stands between the runs.
  auto layout = native_layout_styled_runs(runs, 45, 20, measure);
  ASSERT_EQ(layout.pieces.size(), 4u);  // "ab", " ", "cd" wraps, "ef"
  EXPECT_EQ(layout.pieces[2].y, 20);
  EXPECT_EQ(layout.pieces[2].x, 0);
  EXPECT_EQ(layout.pieces[3].x, 20);
  EXPECT_EQ(layout.height, 40);

  // A long word is cut; CJK breaks anywhere; a line feed starts a line.
  const std::vector<NativeStyledRun> long_word = {{"abcdefghij", NativeMarkdownInlineStyle::Code}};
  // Three letters fit into 35, so ten letters need four lines of 10.
  layout = native_layout_styled_runs(long_word, 35, 10, measure);
  EXPECT_EQ(layout.height, 40);
  const std::vector<NativeStyledRun> hangul = {{"\xED\x95\x9C\xEA\xB8\x80\xED\x95\x9C\xEA\xB8\x80",
                                                NativeMarkdownInlineStyle::Plain}};
  // Four syllables of three bytes each, two to a line of 25, with no space to break at.
  layout = native_layout_styled_runs(hangul, 25, 10, measure);
  EXPECT_EQ(layout.height, 20);
  const std::vector<NativeStyledRun> lines = {{"a\nb\n", NativeMarkdownInlineStyle::Plain}};
  layout = native_layout_styled_runs(lines, 100, 10, measure);
  // The closing line feed does not add a third, empty line to the height.
  EXPECT_EQ(layout.height, 20);
}

TEST(StyledTextFlow, KeepsEachLinesIndentAndSetsTabsEveryFourColumns) {
  // Every character is 10 wide, so a tab stop is 40 apart.
  const NativeFlowMeasure measure = [](NativeMarkdownInlineStyle, std::string_view text) {
    // Counts bytes, which equals characters here because the texts are plain ASCII.
    return 10.0f * static_cast<float>(text.size());
  };
  struct Case {
    std::string_view text;
    float last_x;  // where the last word starts
    float last_y;
  };
  // A tab goes to the next multiple of four columns. In "  \t b" the spaces reach column 2, the
  // tab column 4 and the last space column 5, so b starts at 50. After "abcd" column 4 is already
  // a stop, so the tab moves on to column 8. In the last case the carriage return adds no width to
  // the line that follows.
  const Case cases[] = {
      {"  ab", 20, 0},
      {"if (x)\n    return;", 40, 10},
      {"\tb", 40, 0},
      {"a\tb", 40, 0},
      {"abcd\tb", 80, 0},
      {"  \t b", 50, 0},
      {"a\n\t\tb", 80, 10},
      {"a\r\n  b", 20, 10},
  };
  for (const Case& c : cases) {
    const std::vector<NativeStyledRun> runs = {{c.text, NativeMarkdownInlineStyle::Code}};
    const NativeFlowLayout layout = native_layout_styled_runs(runs, 500, 10, measure);
    // Must stop the test here, as back() on an empty vector is undefined.
    ASSERT_FALSE(layout.pieces.empty()) << c.text;
    EXPECT_EQ(layout.pieces.back().x, c.last_x) << c.text;
    EXPECT_EQ(layout.pieces.back().y, c.last_y) << c.text;
    // No piece holds a tab, so none draws one.
    for (const NativeFlowPiece& piece : layout.pieces) {
      // begin and end are byte offsets into the text of the run, and there is just one run here.
      EXPECT_EQ(c.text.substr(piece.begin, piece.end - piece.begin).find('\t'), std::string_view::npos) << c.text;
    }
  }
  // A line that wraps does not start with the space it wrapped at.
  const std::vector<NativeStyledRun> wrapping = {{"abc   def", NativeMarkdownInlineStyle::Plain}};
  // "abc" ends at 30 and the three spaces at 60, past the limit of 50, so "def" belongs at the
  // start of the next line.
  const NativeFlowLayout wrapped = native_layout_styled_runs(wrapping, 50, 10, measure);
  EXPECT_EQ(wrapped.pieces.back().x, 0);
  EXPECT_EQ(wrapped.pieces.back().y, 10);
}

TEST(MarkdownTextHash, SipHashOneThreeOfTheTextAndItsEnd) {
  // Reference values: the same hash as Python's bytes hash with a zero seed
  // (PYTHONHASHSEED=0), over the text and the closing 0xFF byte.
  EXPECT_EQ(native_markdown_text_hash(""), 3476900567878811119ULL);
  EXPECT_EQ(native_markdown_text_hash("a"), 8186225505942432243ULL);
  EXPECT_EQ(native_markdown_text_hash("abcdefg"), 2492161047327640297ULL);  // the end byte fills a word
  // Eight letters fill the first word of eight bytes, so the end byte falls into the next one.
  EXPECT_EQ(native_markdown_text_hash("abcdefgh"), 6689927370435554326ULL);
  EXPECT_EQ(native_markdown_text_hash("hello world, this is longer"), 6527147895942538524ULL);
}

}  // namespace
}  // namespace quillmere::native
