/*
 * Removes the fixed size from an SVG's opening tag by plain text search, without parsing the XML.
 */
#include "native/preview_details/svg_intrinsic_size.h"

namespace quillmere::native {

std::string native_svg_stripped_intrinsic_size(std::string_view text) {
  if (text.find("viewBox") == std::string_view::npos) return std::string(text);
  const auto open = text.find("<svg");
  if (open == std::string_view::npos) return std::string(text);
  const auto close = text.find('>', open);
  if (close == std::string_view::npos) return std::string(text);
  std::string tag(text.substr(open, close - open));
  // The leading space keeps stroke-width="2" from matching. The first double-quoted match of each
  // name is cut, from that space through the closing quote.
  for (std::string_view attribute : {" width=\"", " height=\""}) {
    const auto found = tag.find(attribute);
    if (found == std::string::npos) continue;
    const auto value_end = tag.find('"', found + attribute.size());
    if (value_end == std::string::npos) continue;
    tag.erase(found, value_end + 1 - found);
  }
  // `tag` stops before the '>', so the remainder starts at `close` to put it back.
  return std::string(text.substr(0, open)) + tag + std::string(text.substr(close));
}

}  // namespace quillmere::native
