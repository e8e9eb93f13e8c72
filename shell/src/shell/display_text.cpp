/*
 * Turns stored text into the order it is drawn in. A scan of the bytes decides whether a text
 * needs a form at all; if not, the caller's own view comes back with no copy or lookup. Other
 * texts are looked up in one process-wide map, and a miss lays the text out line by line and keeps
 * the result. The map has no lock, so calls to display_form must not overlap between threads,
 * while the DisplayFormRequired count is separate for each thread.
 */
#include "shell/display_text.h"

#include <fribidi.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/utf8.h"

namespace quillmere::shell {

namespace {

// Forms kept: the names of the rows on screen and more; past this the
// cache starts again (each form is a few dozen bytes).
constexpr std::size_t kMaxKeptForms = 16384;

bool is_right_to_left_character(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || c == 0x200F ||
         c == 0x202B || c == 0x202E || c == 0x2067 || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool is_tag_character(char32_t c) { return c >= 0xE0000 && c <= 0xE007F; }

std::string make_line_display_form(std::string_view text) {
  std::vector<FriBidiChar> characters;
  characters.reserve(text.size());
  bool right_to_left = false;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = decode_utf8_character(text, at);
    // A left-to-right text with tags comes through here too, just to lose them: it skips the
    // layout below.
    if (is_tag_character(c)) continue;
    right_to_left = right_to_left || is_right_to_left_character(c);
    characters.push_back(c);
  }
  const auto length = static_cast<FriBidiStrIndex>(characters.size());
  if (right_to_left && length > 0) {
    std::vector<FriBidiCharType> types(characters.size());
    std::vector<FriBidiBracketType> brackets(characters.size());
    std::vector<FriBidiLevel> levels(characters.size());
    fribidi_get_bidi_types(characters.data(), length, types.data());
    fribidi_get_bracket_types(characters.data(), length, types.data(), brackets.data());
    // FriBidi settles this neutral start from the text and writes the result back; the reordering
    // below needs that settled value.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) != 0) {
      // Brackets mirrored; Arabic is joined by the shaper (shaped_text.h).
      const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT;
      fribidi_shape(flags, levels.data(), length, nullptr, characters.data());
      if (fribidi_reorder_line(flags, types.data(), length, 0, direction, levels.data(), characters.data(), nullptr) ==
          0) {
        // fribidi_shape has already changed the characters in place, so after a failed reordering
        // the line is decoded afresh in its stored order.
        characters.clear();
        for (std::size_t at = 0; at < text.size();) characters.push_back(decode_utf8_character(text, at));
      }
    }
  }
  std::string form;
  form.reserve(text.size());
  for (const char32_t c : characters) append_utf8(form, c);
  return form;
}

// Each line is a paragraph of its own: a line break is never moved.
std::string make_display_form(std::string_view text) {
  std::string form;
  form.reserve(text.size());
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    // For "a\n" the second pass starts at 2, the text's size, where substr gives an empty line, so
    // the closing break is kept.
    form += make_line_display_form(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return form;
    form += '\n';
    start = end + 1;
  }
}

// Together with std::equal_to<> this lets find take a string_view without building a std::string
// for each lookup.
struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>>& kept_forms() {
  static std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>> forms;
  return forms;
}

}  // namespace

bool needs_display_form(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // U+0590, the lowest character looked for, begins with byte 0xD6 in UTF-8. Smaller bytes,
    // continuation bytes (0x80 to 0xBF) among them, cannot start a match and are passed over
    // undecoded.
    if (lead < 0xD6) continue;
    std::size_t next = at;
    const char32_t c = decode_utf8_character(text, next);
    if (is_right_to_left_character(c) || is_tag_character(c)) return true;
    at = next - 1;
  }
  return false;
}

bool contains_right_to_left(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (static_cast<unsigned char>(text[at]) < 0xD6) continue;
    std::size_t next = at;
    if (is_right_to_left_character(decode_utf8_character(text, next))) return true;
    at = next - 1;
  }
  return false;
}

std::string_view display_form(std::string_view text) {
  if (!needs_display_form(text)) return text;
  auto& forms = kept_forms();
  if (auto found = forms.find(text); found != forms.end()) return found->second;
  // Clearing ends every view handed out earlier; a plain insertion would not, since the map's
  // nodes stay in place.
  if (forms.size() >= kMaxKeptForms) forms.clear();
  return forms.emplace(std::string(text), make_display_form(text)).first->second;
}

namespace {
// A count and not a flag, so that an inner holder's end does not release an outer one.
thread_local int display_form_requests = 0;
}  // namespace

DisplayFormRequired::DisplayFormRequired() { ++display_form_requests; }
DisplayFormRequired::~DisplayFormRequired() { --display_form_requests; }
bool DisplayFormRequired::held() { return display_form_requests > 0; }

}  // namespace quillmere::shell
