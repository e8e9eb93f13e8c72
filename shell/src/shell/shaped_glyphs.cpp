/*
 * Numbers glyph keys in the order they are first asked for, in one registry shared by all callers.
 * A key's index in the vector is its code point's distance from kFirstShapedGlyph, so the vector
 * only grows at its end until it is cleared whole. Glyphs from `built` on wait for the atlas
 * build, which reads the list and then marks it.
 */
#include "shell/shaped_glyphs.h"

#include <functional>
#include <tuple>
#include <unordered_map>

namespace quillmere::shell {

namespace {

struct KeyHash {
  std::size_t operator()(const ShapedGlyphKey& key) const {
    std::size_t hash = std::hash<std::string>{}(key.face_path);
    for (const std::size_t part :
         {static_cast<std::size_t>(key.font), static_cast<std::size_t>(key.face_index), std::size_t{key.glyph},
          static_cast<std::size_t>(key.x_offset), static_cast<std::size_t>(key.y_offset),
          static_cast<std::size_t>(key.advance)}) {
      hash = hash * 0x9E3779B97F4A7C15ull + part;
    }
    return hash;
  }
};

// Colour is left out here and in the hash, so keys differing only there share one code point and
// the first key is kept.
struct KeyEqual {
  bool operator()(const ShapedGlyphKey& a, const ShapedGlyphKey& b) const {
    return std::tie(a.font, a.face_path, a.face_index, a.glyph, a.x_offset, a.y_offset, a.advance) ==
           std::tie(b.font, b.face_path, b.face_index, b.glyph, b.x_offset, b.y_offset, b.advance);
  }
};

struct Registry {
  std::vector<ShapedGlyphKey> glyphs;  // by code point from kFirstShapedGlyph
  std::unordered_map<ShapedGlyphKey, char32_t, KeyHash, KeyEqual> code_points;
  std::size_t built = 0;
  std::uint64_t generation = 1;
};

Registry& registry() {
  static Registry state;
  return state;
}

}  // namespace

char32_t shaped_glyph_code_point(const ShapedGlyphKey& key) {
  Registry& state = registry();
  if (auto found = state.code_points.find(key); found != state.code_points.end()) return found->second;
  const char32_t c = kFirstShapedGlyph + static_cast<char32_t>(state.glyphs.size());
  // Indexes 0 to 0x3FFD fit, 16382 glyphs; past that the registry stays unchanged.
  if (c > kLastShapedGlyph) return 0;
  state.glyphs.push_back(key);
  state.code_points.emplace(key, c);
  return c;
}

bool shaped_glyphs_full() { return registry().glyphs.size() > kLastShapedGlyph - kFirstShapedGlyph; }

const ShapedGlyphKey* shaped_glyph(char32_t c) {
  const Registry& state = registry();
  if (!is_shaped_glyph(c) || c - kFirstShapedGlyph >= state.glyphs.size()) return nullptr;
  // Points into the vector, so a newly given glyph may invalidate it.
  return &state.glyphs[c - kFirstShapedGlyph];
}

char32_t shaped_glyphs_built_below() { return kFirstShapedGlyph + static_cast<char32_t>(registry().built); }

bool shaped_glyphs_waiting() { return registry().built < registry().glyphs.size(); }

const std::vector<ShapedGlyphKey>& shaped_glyphs_to_build() { return registry().glyphs; }

// Marks whatever has been given by now, so no glyph may be added between the build's reading and
// this call.
void mark_shaped_glyphs_built() { registry().built = registry().glyphs.size(); }

void forget_shaped_glyphs() {
  Registry& state = registry();
  state.glyphs.clear();
  state.code_points.clear();
  state.built = 0;
  // Code points are given out again from the first, so texts kept from an older generation would
  // draw other glyphs.
  ++state.generation;
}

std::uint64_t shaped_glyph_generation() { return registry().generation; }

}  // namespace quillmere::shell
