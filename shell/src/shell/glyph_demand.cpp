#include "shell/glyph_demand.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <string>
#include <utility>

#include "shell/shaped_glyphs.h"
#include "shell/window_fonts.h"

namespace quillmere::shell {

namespace {

constexpr char32_t kCharacterLimit = 0x110000;

struct GlyphDemand {
  // Every character ever noted, built or not (136 KB, touched only where
  // characters were noted).
  std::unique_ptr<std::bitset<kCharacterLimit>> noted = std::make_unique<std::bitset<kCharacterLimit>>();
  std::vector<char32_t> waiting;
};

GlyphDemand& demand() {
  static GlyphDemand state;
  return state;
}

}  // namespace

void note_drawn_text(const ImFontAtlas* atlas, const char* begin, const char* end) {
  if (begin == nullptr) return;
  if (end == nullptr) end = begin + std::char_traits<char>::length(begin);
  const char* at = std::find_if(begin, end, [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
  if (at == end) return;
  // The fonts of an atlas the interface fonts were not built into (a test's
  // own, the toolkit's built-in one) are not looked at: the last built
  // regular face must be one of the drawing atlas's fonts.
  const ImFont* regular = interface_fonts().regular;
  if (atlas == nullptr || regular == nullptr || !atlas->Fonts.contains(const_cast<ImFont*>(regular))) return;
  GlyphDemand& state = demand();
  while (at < end) {
    if (static_cast<unsigned char>(*at) < 0x80) {
      ++at;
      continue;
    }
    unsigned int c = 0;
    at += ImTextCharFromUtf8(&c, at, end);
    // A glyph of shaped text is built by the shaping (shaped_glyphs.h).
    if (c >= kCharacterLimit || is_shaped_glyph(static_cast<char32_t>(c)) || state.noted->test(c)) continue;
    if (regular->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) continue;
    state.noted->set(c);
    state.waiting.push_back(static_cast<char32_t>(c));
  }
}

bool interface_glyphs_missing() { return !demand().waiting.empty() || shaped_glyphs_waiting(); }

std::vector<char32_t> take_missing_glyphs() { return std::exchange(demand().waiting, {}); }

void reset_glyph_demand() {
  GlyphDemand& state = demand();
  state.noted->reset();
  state.waiting.clear();
}

}  // namespace quillmere::shell
