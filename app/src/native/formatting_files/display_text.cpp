/*
 * Turns raw names and paths into text that can be drawn. Item names and titles are first made
 * valid UTF-8, then have their Hangul precomposed, and last go through native_visible_name_text,
 * which swaps out characters that would not show on one line. The two whole-path functions end at
 * the Hangul step.
 */
#include "native/formatting_files/display_text.h"

#include "native/formatting_files/share_names.h"
#include "paths/path_parts.h"
#include "paths/path_text.h"
#include "text/hangul.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

// The next code point of valid UTF-8 at `i` and its length; 0 when the
// bytes there are not one (overlong forms and surrogates included).
std::size_t decode_at(std::string_view text, std::size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t length = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before the loop could read past it.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  // An overlong form falls below the minimum for its length: C0 AF gives 0x2F, under 0x80.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string native_visible_name_text(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    char32_t c = 0;
    const std::size_t length = decode_at(name, i, c);
    if (length == 0) {
      append_utf8(out, 0xFFFD);
      // Stepping one byte, not a whole sequence, keeps a good character right after a bad byte;
      // each bad byte gets its own U+FFFD.
      ++i;
      continue;
    }
    if (c < 0x20) {
      // A tab (0x09) becomes U+2409.
      append_utf8(out, 0x2400 + c);
    } else if (c == 0x7F) {
      append_utf8(out, 0x2421);
    } else if (c >= 0x80 && c <= 0x9F) {
      append_utf8(out, 0xFFFD);
    } else if (c == 0x2028 || c == 0x2029) {
      append_utf8(out, 0x2424);
    } else {
      out.append(name.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string native_item_display_name(std::string_view name) {
  if (is_valid_utf8(name)) return native_visible_name_text(precompose_hangul_syllables(name));
  return native_visible_name_text(precompose_hangul_syllables(lossy_utf8(name)));
}

std::string native_path_title(const std::filesystem::path& path) {
  if (std::optional<std::string> share = native_share_name(path)) return native_item_display_name(*share);
  return native_item_display_name(path_title(path));
}

std::string native_path_display_text(const std::filesystem::path& path) {
  return precompose_hangul_syllables(lossy_utf8(path.native()));
}

std::string native_location_text(const std::filesystem::path& path) {
  const std::optional<NativeShareOfPath> share = native_share_of_path(path);
  if (!share) return native_path_display_text(path);
  std::string text = share->name;
  // The share's name already stands for this many leading components, so the loop drops them
  // before appending the rest.
  std::size_t skip = path_components(share->folder).size();
  for (const PathComponent& part : path_components(path)) {
    if (skip > 0) {
      --skip;
      continue;
    }
    if (part.kind != PathComponentKind::Normal) continue;
    text += '/';
    text += lossy_utf8(part.bytes);
  }
  return precompose_hangul_syllables(text);
}

}  // namespace quillmere::native
