#include "shell/text_field_caret.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "shell/display_text.h"
#include "shell/shaped_text.h"

namespace quillmere::shell {

namespace {

// The Brahmic blocks whose virama joins two consonants into one conjunct
// cluster (Devanagari, Bengali, Gujarati, Oriya, Telugu, Malayalam): the
// rule Unicode 15.1 added to grapheme clusters, which ICU before 74 lacks.
constexpr char32_t kConjunctBlocks[] = {0x0900, 0x0980, 0x0A80, 0x0B00, 0x0C00, 0x0D00};

std::optional<char32_t> conjunct_block_of(char32_t c) {
  for (char32_t block : kConjunctBlocks) {
    if (c >= block && c < block + 0x80) return block;
  }
  return std::nullopt;
}

bool is_consonant(char32_t c, char32_t block) {
  const char32_t at = c - block;
  return (at >= 0x15 && at <= 0x39) || (at >= 0x58 && at <= 0x5F) || (block == 0x0900 && at >= 0x78) ||
         (block == 0x0980 && (at == 0x70 || at == 0x71)) || (block == 0x0B00 && at == 0x71);
}

// Whether a stop at `at` falls between a virama (with a nukta or joiner
// after it) and the consonant it joins.
bool inside_conjunct(std::u32string_view text, std::size_t at) {
  if (at == 0 || at >= text.size()) return false;
  const std::optional<char32_t> block = conjunct_block_of(text[at]);
  if (!block || !is_consonant(text[at], *block)) return false;
  std::size_t before = at;
  while (before > 0 && (text[before - 1] == 0x200D || text[before - 1] == *block + 0x3C)) --before;
  return before > 0 && text[before - 1] == *block + 0x4D;
}

}  // namespace

std::vector<int> caret_stops(std::u32string_view text) {
  // UTF-16 for ICU, and where each of its units falls among the code points.
  icu::UnicodeString utf16;
  std::vector<int> code_point_of_unit;
  for (std::size_t at = 0; at < text.size(); ++at) {
    char32_t c = text[at];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    utf16.append(static_cast<UChar32>(c));
    code_point_of_unit.resize(static_cast<std::size_t>(utf16.length()), static_cast<int>(at));
  }
  code_point_of_unit.push_back(static_cast<int>(text.size()));

  std::vector<int> stops;
  UErrorCode status = U_ZERO_ERROR;
  static thread_local std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (iterator == nullptr || U_FAILURE(status)) {
    for (int at = 0; at <= static_cast<int>(text.size()); ++at) stops.push_back(at);
    return stops;
  }
  iterator->setText(utf16);
  for (int32_t unit = iterator->first(); unit != icu::BreakIterator::DONE; unit = iterator->next()) {
    const int stop = code_point_of_unit[static_cast<std::size_t>(unit)];
    if (!inside_conjunct(text, static_cast<std::size_t>(stop))) stops.push_back(stop);
  }
  if (stops.empty() || stops.back() != static_cast<int>(text.size())) stops.push_back(static_cast<int>(text.size()));
  return stops;
}

namespace {

std::u32string_view view_of(const ImWchar* text, int length) {
  static_assert(sizeof(ImWchar) == sizeof(char32_t), "the toolkit is built with 32-bit characters");
  return {reinterpret_cast<const char32_t*>(text), static_cast<std::size_t>(length)};
}

// The stops of the last text asked about: a key press asks a few times
// over one text, a click once for each of its characters.
const std::vector<int>& stops_of(std::u32string_view text) {
  static thread_local std::u32string kept_text;
  static thread_local std::vector<int> kept_stops{0};
  if (text != kept_text) {
    kept_text.assign(text);
    kept_stops = caret_stops(text);
  }
  return kept_stops;
}

int next_stop(const ImWchar* text, int length, int index) {
  const std::vector<int>& stops = stops_of(view_of(text, length));
  const auto after = std::upper_bound(stops.begin(), stops.end(), index);
  return after != stops.end() ? *after : length;
}

int previous_stop(const ImWchar* text, int length, int index) {
  const std::vector<int>& stops = stops_of(view_of(text, length));
  const auto at_or_after = std::lower_bound(stops.begin(), stops.end(), index);
  return at_or_after != stops.begin() ? *(at_or_after - 1) : 0;
}

// A shaped line's width for each code point at the font's size: a cluster's
// width on its first code point, nothing on the others. A glyph cluster of
// several graphemes (a ligature) is shared among them evenly.
struct LineWidths {
  std::u32string line;
  const ImFont* font = nullptr;
  const ShapedText* shaped = nullptr;
  std::vector<float> widths;
};

std::vector<float> widths_of(std::u32string_view line, const std::vector<std::uint32_t>& byte_of,
                             const ShapedText& shaped) {
  std::vector<float> widths(line.size(), 0.0f);
  const std::vector<int> stops = caret_stops(line);
  const std::size_t graphemes = stops.size() - 1;
  for (std::size_t at = 0; at < shaped.clusters.size(); ++at) {
    const std::uint32_t start = shaped.clusters[at].start;
    const std::uint32_t end = at + 1 < shaped.clusters.size() ? shaped.clusters[at + 1].start : byte_of.back();
    std::vector<std::size_t> inside;
    std::size_t holding = 0;  // the grapheme the cluster starts in
    for (std::size_t g = 0; g < graphemes; ++g) {
      const std::uint32_t grapheme_start = byte_of[static_cast<std::size_t>(stops[g])];
      if (grapheme_start <= start) holding = g;
      if (grapheme_start >= start && grapheme_start < end) inside.push_back(g);
    }
    if (inside.empty()) inside.push_back(holding);
    for (std::size_t g : inside) {
      widths[static_cast<std::size_t>(stops[g])] += shaped.clusters[at].width / static_cast<float>(inside.size());
    }
  }
  return widths;
}

bool line_width(const ImWchar* line_text, int length, int begin, int end, float* width) {
  const std::u32string_view line = view_of(line_text, length);
  std::string utf8;
  std::vector<std::uint32_t> byte_of;
  byte_of.reserve(line.size() + 1);
  for (char32_t c : line) {
    byte_of.push_back(static_cast<std::uint32_t>(utf8.size()));
    char encoded[5] = {};
    ImTextCharToUtf8(encoded, static_cast<unsigned int>(c));
    utf8 += encoded;
  }
  byte_of.push_back(static_cast<std::uint32_t>(utf8.size()));
  if (utf8.empty() || contains_right_to_left(utf8)) return false;
  const ImFont* font = ImGui::GetFont();
  const ShapedText* shaped = shaped_text(utf8, font);
  if (shaped == nullptr || shaped->clusters.empty()) return false;

  static thread_local LineWidths kept;
  if (kept.shaped != shaped || kept.font != font || kept.line != line) {
    kept.line.assign(line);
    kept.font = font;
    kept.shaped = shaped;
    kept.widths = widths_of(line, byte_of, *shaped);
  }
  float sum = 0;
  for (int at = std::max(begin, 0); at < std::min(end, length); ++at) sum += kept.widths[static_cast<std::size_t>(at)];
  *width = sum * (ImGui::GetFontSize() / font->FontSize);
  return true;
}

}  // namespace

void install_text_field_hooks() {
  GImGuiInputTextHooks.NextBoundary = next_stop;
  GImGuiInputTextHooks.PreviousBoundary = previous_stop;
  GImGuiInputTextHooks.LineWidth = line_width;
}

}  // namespace quillmere::shell
