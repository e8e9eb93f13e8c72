/*
 * Decides whether an HTML page needs a marked UTF-8 copy and builds its text. Pages that pass the
 * early tests unchanged yield nothing; the rest get the byte order mark and, unless "<base"
 * already occurs in them, a base element whose address is the percent-encoded folder.
 */
#include "native/preview_details/html_utf8_copy.h"

#include <algorithm>

#include "text/utf8.h"

namespace quillmere::native {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Gives 0 when there is no complete doctype. For a line feed followed by "<!DOCTYPE html>" the
// closing bracket is at 15, so the result is 16.
std::size_t base_insertion_point(std::string_view page) {
  std::size_t start = 0;
  while (start < page.size() && is_ascii_space(page[start])) ++start;
  if (page.size() - start < 9 || !equals_ignoring_ascii_case(page.substr(start, 9), "<!doctype")) return 0;
  const auto close = page.find('>', start + 9);
  return close == std::string_view::npos ? 0 : close + 1;
}

}  // namespace

std::string native_html_base_href(const std::filesystem::path& folder) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string href = "file://";
  for (unsigned char byte : folder.native()) {
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '.' || byte == '/' || byte == '_' || byte == '~';
    if (kept) {
      href.push_back(static_cast<char>(byte));
    } else {
      // Works byte by byte: a space becomes %20 and a two-byte UTF-8 letter becomes two escapes.
      href.push_back('%');
      href.push_back(hex[byte >> 4]);
      href.push_back(hex[byte & 0xf]);
    }
  }
  if (!href.ends_with('/')) href.push_back('/');
  return href;
}

std::optional<std::string> native_html_utf8_copy_text(std::string_view page, const std::filesystem::path& folder) {
  if (page.starts_with(byte_order_mark) || !is_valid_utf8(page)) return std::nullopt;
  const bool ascii = std::all_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::nullopt;

  std::string copy(byte_order_mark);
  copy.reserve(page.size() + 3 + 64);
  if (ascii_lower(page).find("<base") != std::string::npos) {
    copy.append(page);
    return copy;
  }
  const std::size_t point = base_insertion_point(page);
  copy.append(page.substr(0, point));
  // The quote mark is among the encoded bytes, so a folder name cannot end the attribute early.
  copy.append("<base href=\"").append(native_html_base_href(folder)).append("\">");
  copy.append(page.substr(point));
  return copy;
}

}  // namespace quillmere::native
