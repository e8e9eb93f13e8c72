#pragma once
// The text a rendered frame shows, read back from its draw data: every glyph
// quad is matched to the atlas glyph it samples, glyphs of one line are joined
// into runs, and a run is "cut" when a clip rectangle (or the toolkit's own
// fine clipping) hides part of one of its glyphs. So a test can ask where a
// label was drawn and whether it is whole, as a person looking at the window
// would.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::testing {

struct DrawnGlyph {
  unsigned codepoint = 0;
  ImRect rect;     // the whole glyph as placed
  ImRect visible;  // the part left inside its clip rectangle
  bool cut = false;
};

struct DrawnRun {
  std::string text;  // UTF-8; a space stands for a gap wider than a third of the line
  ImRect rect;       // the glyphs as placed, whole
  ImRect visible;    // what of them the clip rectangles leave
  bool cut = false;  // some glyph is partly or wholly hidden
  float height = 0;  // the line's glyph height (the text size, near enough)
  std::vector<DrawnGlyph> glyphs;
};

namespace drawn_text_detail {

inline void append_utf8(std::string& out, unsigned c) {
  char buffer[5] = {};
  ImTextCharToUtf8(buffer, c);
  out += buffer;
}

struct GlyphSource {
  const ImFontGlyph* glyph;
};

// The atlas glyph whose texture rectangle holds `uv_min`..`uv_max`.
inline const ImFontGlyph* glyph_for_uv(const ImFontAtlas& atlas, ImVec2 uv_min, ImVec2 uv_max) {
  constexpr float kSlack = 1e-6f;
  for (const ImFont* font : atlas.Fonts) {
    for (const ImFontGlyph& g : font->Glyphs) {
      if (!g.Visible) continue;
      if (uv_min.x + kSlack >= g.U0 && uv_max.x <= g.U1 + kSlack && uv_min.y + kSlack >= g.V0 &&
          uv_max.y <= g.V1 + kSlack) {
        return &g;
      }
    }
  }
  return nullptr;
}

}  // namespace drawn_text_detail

// Every glyph the last rendered frame drew, in drawing order per list, as
// runs of one line each.
inline std::vector<DrawnRun> drawn_text_runs(const ImDrawData& data, const ImFontAtlas& atlas) {
  using namespace drawn_text_detail;
  std::vector<DrawnRun> runs;
  const ImVec2 white = atlas.TexUvWhitePixel;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    DrawnRun* open = nullptr;
    float open_right = 0;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr) continue;
      const ImRect clip(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
      const unsigned end = cmd.IdxOffset + cmd.ElemCount;
      for (unsigned i = cmd.IdxOffset; i + 6 <= end;) {
        const ImDrawIdx* ix = &list.IdxBuffer[static_cast<int>(i)];
        const unsigned a = cmd.VtxOffset + ix[0];
        const bool quad =
            ix[1] == ix[0] + 1 && ix[2] == ix[0] + 2 && ix[3] == ix[0] && ix[4] == ix[0] + 2 && ix[5] == ix[0] + 3;
        if (!quad) {
          i += 3;
          continue;
        }
        const ImDrawVert& v0 = list.VtxBuffer[static_cast<int>(a)];
        const ImDrawVert& v2 = list.VtxBuffer[static_cast<int>(a + 2)];
        if ((v0.uv.x == white.x && v0.uv.y == white.y) || v0.uv.x >= v2.uv.x || v0.uv.y >= v2.uv.y) {
          i += 6;
          continue;
        }
        const ImFontGlyph* g = glyph_for_uv(atlas, v0.uv, v2.uv);
        i += 6;
        if (g == nullptr) continue;  // a picture that happens to be a quad
        DrawnGlyph glyph;
        glyph.codepoint = g->Codepoint;
        // Fine clipping moved the corners and their texture coordinates
        // together: the whole glyph is found from the part drawn.
        const float sx = (v2.pos.x - v0.pos.x) / (v2.uv.x - v0.uv.x);
        const float sy = (v2.pos.y - v0.pos.y) / (v2.uv.y - v0.uv.y);
        glyph.rect = ImRect(v0.pos.x - (v0.uv.x - g->U0) * sx, v0.pos.y - (v0.uv.y - g->V0) * sy,
                            v2.pos.x + (g->U1 - v2.uv.x) * sx, v2.pos.y + (g->V1 - v2.uv.y) * sy);
        glyph.visible = ImRect(v0.pos, v2.pos);
        glyph.visible.ClipWithFull(clip);
        constexpr float kPixel = 0.5f;
        glyph.cut = glyph.visible.GetWidth() <= 0 || glyph.visible.GetHeight() <= 0 ||
                    glyph.visible.Min.x > glyph.rect.Min.x + kPixel ||
                    glyph.visible.Min.y > glyph.rect.Min.y + kPixel ||
                    glyph.visible.Max.x < glyph.rect.Max.x - kPixel || glyph.visible.Max.y < glyph.rect.Max.y - kPixel;
        if (glyph.visible.GetWidth() < 0 || glyph.visible.GetHeight() < 0) glyph.visible = ImRect(v0.pos, v0.pos);

        // One run per line: the same baseline band, and no step back.
        const float line = g->Y1 - g->Y0 > 0 ? (glyph.rect.GetHeight() / (g->Y1 - g->Y0)) : 1;
        (void)line;
        const bool continues = open != nullptr && glyph.rect.Min.x >= open_right - 1 &&
                               glyph.rect.Min.x - open_right < open->height * 1.5f &&
                               std::abs(glyph.rect.GetCenter().y - open->rect.GetCenter().y) < open->height * 0.6f;
        if (!continues) {
          runs.emplace_back();
          open = &runs.back();
          open->rect = glyph.rect;
          open->visible = glyph.visible;
        } else if (glyph.rect.Min.x - open_right > open->height / 3) {
          open->text += ' ';
        }
        append_utf8(open->text, glyph.codepoint);
        open->rect.Add(glyph.rect);
        open->visible.Add(glyph.visible);
        open->cut = open->cut || glyph.cut;
        open->height = std::max(open->height, glyph.rect.GetHeight());
        open_right = glyph.rect.Max.x;
        open->glyphs.push_back(glyph);
      }
    }
  }
  return runs;
}

// The runs whose text holds `text` (spaces ignored on both sides, as the
// gaps between words are only guessed).
inline std::vector<const DrawnRun*> runs_with(const std::vector<DrawnRun>& runs, std::string_view text) {
  auto squeeze = [](std::string_view s) {
    std::string out;
    for (char c : s) {
      if (c != ' ') out += c;
    }
    return out;
  };
  const std::string wanted = squeeze(text);
  std::vector<const DrawnRun*> found;
  for (const DrawnRun& run : runs) {
    if (squeeze(run.text).find(wanted) != std::string::npos) found.push_back(&run);
  }
  return found;
}

}  // namespace quillmere::testing
