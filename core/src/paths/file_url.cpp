#include "paths/file_url.h"

#include <array>
#include <utility>

namespace quillmere {
namespace {

constexpr bool is_unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '/' || c == '_' || c == '~';
}

// The same as a table, for the loops over every byte of a list.
constexpr auto kept_bytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = is_unreserved(static_cast<unsigned char>(c));
  return table;
}();

bool kept(char c) { return kept_bytes[static_cast<unsigned char>(c)]; }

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
  append_percent_encoded(out, path.native());
  return out;
}

std::string percent_encode_bytes(std::string_view text) {
  std::string out;
  append_percent_encoded(out, text);
  return out;
}

void append_percent_encoded(std::string& out, std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::size_t size = out.size() + text.size();
  for (char ch : text) size += kept(ch) ? 0 : 2;
  out.reserve(size);
  // Runs of bytes that stay as they are go in whole, most paths being one run between slashes.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t run = at;
    while (run < text.size() && kept(text[run])) ++run;
    out.append(text.data() + at, run - at);
    if (run == text.size()) return;
    const auto c = static_cast<unsigned char>(text[run]);
    const char escape[3] = {'%', digits[c >> 4], digits[c & 0x0F]};
    out.append(escape, 3);
    at = run + 1;
  }
}

bool is_written_file_url(std::string_view text) {
  constexpr std::string_view scheme = "file:///";
  if (!text.starts_with(scheme)) return false;
  const auto capital_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (std::size_t at = scheme.size(); at < text.size(); ++at) {
    if (kept(text[at])) continue;
    if (text[at] != '%' || at + 2 >= text.size() || !capital_hex(text[at + 1]) || !capital_hex(text[at + 2])) {
      return false;
    }
    // An escape of a byte that stands as itself is not written so, nor is a zero byte, which no path holds.
    const auto byte = static_cast<char>(hex_value(text[at + 1]) * 16 + hex_value(text[at + 2]));
    if (kept(byte) || byte == '\0') return false;
    at += 2;
  }
  return true;
}

Result<std::filesystem::path> path_from_file_url(std::string_view text) {
  std::string bytes;
  if (!path_bytes_from_file_url(text, bytes)) {
    constexpr std::string_view scheme = "file://";
    if (text.size() <= 6 || !text.starts_with(scheme)) {
      return fail(ErrorKind::InvalidInput, "clipboard item is not a file URL");
    }
    return fail(ErrorKind::InvalidInput, "only local file URLs are supported");
  }
  return std::filesystem::path(std::move(bytes));
}

bool path_bytes_from_file_url(std::string_view text, std::string& bytes) {
  constexpr std::string_view scheme = "file://";
  if (text.size() <= 6 || !text.starts_with(scheme)) return false;
  const std::string_view rest = text.substr(scheme.size());
  bytes.clear();
  if (!rest.empty() && rest.front() == '/') {
    append_percent_decoded(bytes, rest);
    return true;
  }
  constexpr std::string_view localhost = "localhost/";
  if (rest.starts_with(localhost) && text.size() >= 17) {
    bytes = "/";
    append_percent_decoded(bytes, rest.substr(localhost.size()));
    return true;
  }
  return false;
}

std::filesystem::path percent_decode_path(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::filesystem::path(text);
  std::string bytes;
  append_percent_decoded(bytes, text);
  return std::filesystem::path(std::move(bytes));
}

void append_percent_decoded(std::string& bytes, std::string_view text) {
  bytes.reserve(bytes.size() + text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t escape = text.find('%', i);
    bytes.append(text.substr(i, escape == std::string_view::npos ? escape : escape - i));
    if (escape == std::string_view::npos) return;
    i = escape;
    if (i + 3 > text.size()) {  // fewer than two bytes follow: keep them literally
      bytes.append(text.substr(i));
      return;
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
}

}  // namespace quillmere
