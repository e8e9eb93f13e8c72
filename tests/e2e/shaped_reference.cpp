// A text as HarfBuzz and FreeType alone draw it, for the end-to-end checks
// that compare the window's drawing of a name with it: shaped in one face
// sized as the window's atlas sizes its faces (the pixel height from
// ascender to descender; a face of colour bitmaps from its nearest strike,
// each pixel the mean of those it covers), each glyph rendered by its index
// and laid over the background at whole pixels, one after another as the
// window's quads are, colour glyphs untinted.
// Usage: quillmere_shaped_reference FONT FACE_INDEX PIXEL_HEIGHT TEXT R,G,B R,G,B OUT.ppm
//   (the text's colour, then the background's)
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Each channel is meant to lie between 0 and 255, since main writes it out as one byte.
struct Colour {
  int r = 0, g = 0, b = 0;
};

// Succeeds only when all three numbers were read: "255,0" yields two and is refused, with colour
// already partly changed.
bool parse_colour(const char* text, Colour& colour) {
  return std::sscanf(text, "%d,%d,%d", &colour.r, &colour.g, &colour.b) == 3;
}

// Stays 0 for a scalable face. main sets it before the first glyph, because both to_pixels and
// glyph_pixels depend on it.
double bitmap_scale = 0;  // a face of bitmap strikes: from its strike to the size

int to_pixels(hb_position_t position) {
  return static_cast<int>(std::lround(position / 64.0 * (bitmap_scale > 0 ? bitmap_scale : 1.0)));
}

// Rounds 64ths up to whole pixels: 64 gives 1, 65 gives 2.
#define REFERENCE_FT_CEIL(X) ((((X) + 63) & -64) / 64)

// A glyph's pixels as straight-alpha RGBA, scaled from its strike.
struct Pixels {
  // left runs from the pen to the first column, top from the baseline up to the first row.
  int width = 0, height = 0, left = 0, top = 0;
  std::vector<unsigned char> rgba;
};

// Reads the glyph slot, so the glyph must be loaded and rendered first, and the next load replaces
// what it reads. The result is a copy of its own.
Pixels glyph_pixels(FT_Face face, const Colour& ink) {
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  Pixels out;
  const int bytes = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA ? 4 : 1;
  const int src_w = static_cast<int>(bitmap.width);
  const int src_h = static_cast<int>(bitmap.rows);
  out.width = src_w;
  out.height = src_h;
  out.left = face->glyph->bitmap_left;
  out.top = face->glyph->bitmap_top;
  // A blank glyph such as a space has no buffer; its size is 0, and the loops below do nothing.
  std::vector<unsigned char> source(bitmap.buffer == nullptr ? 0 : static_cast<std::size_t>(src_w * src_h * bytes));
  for (int y = 0; y < src_h; ++y) {
    // Rows in the bitmap lie pitch bytes apart, which can be more than their pixels take; the copy
    // has no gaps.
    for (int x = 0; x < src_w * bytes; ++x) source[static_cast<std::size_t>(y * src_w * bytes + x)] = bitmap.buffer[y * bitmap.pitch + x];
  }
  if (bitmap_scale > 0 && src_w > 0 && src_h > 0) {
    const float scale = static_cast<float>(bitmap_scale);
    // At least one pixel each way, so that a tiny glyph does not vanish.
    const int dst_w = std::max(1, static_cast<int>(src_w * scale + 0.5f));
    const int dst_h = std::max(1, static_cast<int>(src_h * scale + 0.5f));
    std::vector<unsigned char> scaled(static_cast<std::size_t>(dst_w * dst_h * bytes));
    for (int dy = 0; dy < dst_h; ++dy) {
      // The source rows under one target row: 5 rows onto 2 gives rows 0 to 1, then 2 to 4. The
      // max keeps at least one row when the glyph is enlarged, so the mean below never divides by
      // zero.
      const int sy0 = dy * src_h / dst_h, sy1 = std::max(sy0 + 1, (dy + 1) * src_h / dst_h);
      for (int dx = 0; dx < dst_w; ++dx) {
        const int sx0 = dx * src_w / dst_w, sx1 = std::max(sx0 + 1, (dx + 1) * src_w / dst_w);
        for (int c = 0; c < bytes; ++c) {
          unsigned int sum = 0;
          for (int sy = sy0; sy < sy1; ++sy)
            for (int sx = sx0; sx < sx1; ++sx) sum += source[static_cast<std::size_t>((sy * src_w + sx) * bytes + c)];
          // Colour pixels are still premultiplied here, so transparent ones do not tint the mean.
          scaled[static_cast<std::size_t>((dy * dst_w + dx) * bytes + c)] =
              static_cast<unsigned char>(sum / static_cast<unsigned int>((sy1 - sy0) * (sx1 - sx0)));
        }
      }
    }
    source = std::move(scaled);
    out.left = static_cast<int>(std::floor(face->glyph->bitmap_left * scale + 0.5f));
    // Rounded as a distance downwards, the way rows are counted: a top of 5 at scale 0.5 gives 2,
    // where rounding it upwards would give 3.
    out.top = -static_cast<int>(std::floor(-face->glyph->bitmap_top * scale + 0.5f));
    out.width = dst_w;
    out.height = dst_h;
  }
  out.rgba.resize(static_cast<std::size_t>(out.width * out.height * 4));
  for (int i = 0; i < out.width * out.height; ++i) {
    unsigned char* to = &out.rgba[static_cast<std::size_t>(i * 4)];
    if (bytes == 1) {
      to[0] = static_cast<unsigned char>(ink.r);
      to[1] = static_cast<unsigned char>(ink.g);
      to[2] = static_cast<unsigned char>(ink.b);
      // The single byte is the glyph's coverage, which serves as alpha for the text's colour.
      to[3] = source[static_cast<std::size_t>(i)];
      continue;
    }
    // Premultiplied BGRA made straight, as the atlas holds it.
    const unsigned char* from = &source[static_cast<std::size_t>(i * 4)];
    const unsigned char alpha = from[3];
    const auto straight = [&](unsigned char value) {
      // A value of 64 under alpha 128 becomes 128. Alpha 0 is taken apart to avoid dividing by
      // zero.
      return alpha == 0 ? 0 : static_cast<unsigned char>(255.0f * static_cast<float>(value) / static_cast<float>(alpha) + 0.5f);
    };
    to[0] = straight(from[2]);
    to[1] = straight(from[1]);
    to[2] = straight(from[0]);
    to[3] = alpha;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Colour ink;
  Colour paper;
  if (argc != 8 || !parse_colour(argv[5], ink) || !parse_colour(argv[6], paper)) {
    std::fprintf(stderr, "usage: %s FONT FACE_INDEX PIXEL_HEIGHT TEXT R,G,B R,G,B OUT.ppm\n", argv[0]);
    return 2;
  }
  const int pixel_height = std::atoi(argv[3]);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], std::atoi(argv[2]), &face) != 0 ||
      FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  // Outlines are drawn even where the face also carries bitmaps at this size.
  FT_Int32 load_flags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;
  if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0) {
    // The smallest strike at least as tall as the size, scaled to it.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
      const int h = face->available_sizes[i].height, best_h = face->available_sizes[best].height;
      // With strikes of 20, 40 and 109 and a size of 32, this goes from 20 to 40 and stays there.
      // If none is tall enough, the tallest wins.
      if ((best_h < pixel_height && h > best_h) || (h >= pixel_height && h < best_h)) best = i;
    }
    FT_Select_Size(face, best);
    const FT_Size_Metrics& strike = face->size->metrics;
    // A strike 128 pixels from ascender to descender, drawn at 32, gives 0.25.
    bitmap_scale = static_cast<float>(pixel_height) / static_cast<float>(REFERENCE_FT_CEIL(strike.ascender - strike.descender));
    load_flags = FT_LOAD_COLOR | FT_LOAD_TARGET_NORMAL;
  } else {
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    // In 64ths of a pixel, so 20 pixels are 1280. The width left at 0 follows the height.
    request.height = static_cast<FT_Long>(pixel_height) * 64;
    if (FT_Request_Size(face, &request) != 0) return 1;
  }
  hb_font_t* font = hb_ft_font_create_referenced(face);
  // Advances now come from the font's own tables rather than from FreeType's loaded glyphs.
  hb_ot_font_set_funcs(font);
  if (bitmap_scale > 0) {
    // Positions come out in 64ths of a pixel at the strike's size; to_pixels then brings them to
    // the wanted size.
    hb_font_set_scale(font, static_cast<int>(face->size->metrics.x_ppem) * 64,
                      static_cast<int>(face->size->metrics.y_ppem) * 64);
  }
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, argv[4], -1, 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned int count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);

  // Two heights of margin on each side, then each glyph's advance plus one more height for parts
  // that reach beyond it. At height 20, three glyphs advancing 10 make 80 + 3 * 30 = 170.
  int width = 4 * pixel_height;
  for (unsigned int i = 0; i < count; ++i) width += std::abs(to_pixels(positions[i].x_advance)) + pixel_height;
  const int height = 4 * pixel_height;
  std::vector<Colour> canvas(static_cast<std::size_t>(width * height), paper);
  const int baseline = 2 * pixel_height;
  int pen = 2 * pixel_height;
  for (unsigned int i = 0; i < count; ++i) {
    // After shaping, codepoint holds a glyph index, not a character. A glyph that fails to load or
    // render is left out, but the pen still moves past it.
    if (FT_Load_Glyph(face, infos[i].codepoint, load_flags) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const Pixels glyph = glyph_pixels(face, ink);
      const int left = pen + to_pixels(positions[i].x_offset) + glyph.left;
      // Offsets and top count upwards while canvas rows count downwards, hence the subtractions.
      const int top = baseline - to_pixels(positions[i].y_offset) - glyph.top;
      for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
          const int cx = left + x;
          const int cy = top + y;
          if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
          const unsigned char* from = &glyph.rgba[static_cast<std::size_t>((y * glyph.width + x) * 4)];
          const double alpha = from[3] / 255.0;
          Colour& at = canvas[static_cast<std::size_t>(cy * width + cx)];
          // Black at alpha 128 over white leaves 127. Later glyphs blend over this rounded result,
          // so their order matters where they overlap.
          at.r = static_cast<int>(std::lround(from[0] * alpha + at.r * (1 - alpha)));
          at.g = static_cast<int>(std::lround(from[1] * alpha + at.g * (1 - alpha)));
          at.b = static_cast<int>(std::lround(from[2] * alpha + at.b * (1 - alpha)));
        }
      }
    }
    // Each advance is rounded by itself: three of 10.4 pixels move the pen by 30, not 31.
    pen += to_pixels(positions[i].x_advance);
  }
  FILE* out = std::fopen(argv[7], "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "P6\n%d %d\n255\n", width, height);
  for (const Colour& colour : canvas) {
    const unsigned char pixel[3] = {static_cast<unsigned char>(colour.r), static_cast<unsigned char>(colour.g),
                                    static_cast<unsigned char>(colour.b)};
    std::fwrite(pixel, 1, 3, out);
  }
  std::fclose(out);
  hb_buffer_destroy(buffer);
  // The font holds a reference to the face, so it is released before the library, which then frees
  // the face.
  hb_font_destroy(font);
  FT_Done_FreeType(library);
  return 0;
}
