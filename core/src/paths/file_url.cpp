#include "paths/file_url.h"

#include <utility>

namespace quillmere {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '/' || c == '_' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The path's own bytes are encoded, so a name that is not UTF-8 travels
// through the clipboard and comes back as the same name.
std::string file_url_from_path(const std::filesystem::path& path) {
  std::string out = "file://";
  out += percent_encode_bytes(path.native());
  return out;
}

std::string percent_encode_bytes(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out += ch;
      continue;
    }
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return out;
}

Result<std::filesystem::path> path_from_file_url(std::string_view text) {
  constexpr std::string_view scheme = "file://";
  if (text.size() <= 6 || !text.starts_with(scheme)) {
    return fail(ErrorKind::InvalidInput, "clipboard item is not a file URL");
  }
  const std::string_view rest = text.substr(scheme.size());
  if (!rest.empty() && rest.front() == '/') return percent_decode_path(rest);
  constexpr std::string_view localhost = "localhost/";
  if (rest.starts_with(localhost) && text.size() >= 17) {
    std::string with_root = "/";
    with_root.append(rest.substr(localhost.size()));
    return percent_decode_path(with_root);
  }
  return fail(ErrorKind::InvalidInput, "only local file URLs are supported");
}

std::filesystem::path percent_decode_path(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::filesystem::path(text);
  std::string bytes;
  bytes.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      bytes += text[i++];
      continue;
    }
    if (i + 3 > text.size()) {  // fewer than two bytes follow: keep them literally
      bytes.append(text.substr(i));
      break;
    }
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high >= 0 && low >= 0) {
      bytes += static_cast<char>(high * 16 + low);
    } else {
      bytes.append(text.substr(i, 3));
    }
    i += 3;
  }
  return std::filesystem::path(std::move(bytes));
}

}  // namespace quillmere
