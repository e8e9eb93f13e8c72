// Feeds arbitrary text to the rewrite that drops an SVG root's fixed size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "native/preview_details/svg_intrinsic_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string stripped = quillmere::native::native_svg_stripped_intrinsic_size(text);
  // Only ever removes, and only from a text that names a viewBox.
  if (stripped.size() > text.size()) std::abort();
  if (text.find("viewBox") == std::string_view::npos && stripped != text) std::abort();
  // What it leaves has no fixed size to remove any more, before its ">".
  const std::string again = quillmere::native::native_svg_stripped_intrinsic_size(stripped);
  if (again.size() > stripped.size()) std::abort();
  return 0;
}
