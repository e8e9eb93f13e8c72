// Feeds arbitrary bytes to the UTF-8 copy of an HTML page made for the
// renderer, with a folder name made of the input's first bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "native/preview_details/html_utf8_copy.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says how many of the next ones name the folder.
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = std::min<std::size_t>(data[0], rest.size());
  std::string folder = "/" + std::string(rest.substr(0, split));
  for (char& c : folder) {
    if (c == '\0') c = '_';
  }
  const std::string_view page = rest.substr(split);

  const std::string href = quillmere::native::native_html_base_href(folder);
  if (!href.starts_with("file:///") || !href.ends_with('/')) std::abort();
  for (char c : href.substr(7)) {
    if (c == '"' || c == '<' || c == '>' || c == ' ' || static_cast<unsigned char>(c) >= 0x80) std::abort();
  }

  const auto copy = quillmere::native::native_html_utf8_copy_text(page, folder);
  if (!copy) return 0;
  // A copy is made only of UTF-8 pages, keeps the whole page in order and
  // stays UTF-8.
  if (!quillmere::is_valid_utf8(page) || !copy->starts_with("\xEF\xBB\xBF")) std::abort();
  if (!quillmere::is_valid_utf8(*copy)) std::abort();
  const std::string_view body = std::string_view(*copy).substr(3);
  const std::string base = "<base href=\"" + href + "\">";
  if (body == page) return 0;
  const std::size_t at = body.find(base);
  if (at == std::string_view::npos ||
      std::string(body.substr(0, at)) + std::string(body.substr(at + base.size())) != page) {
    std::abort();
  }
  return 0;
}
